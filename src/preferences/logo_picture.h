#pragma once
// The medical logo picture that reports carry, by the `bztp` choice: the
// built-in logo, the logo picture file "标志图片.bmp", or none.
#include <QImage>
#include <QString>

namespace wolan {

// The logo picture for the `bztp` value: the built-in one for "默认", the
// logo file for "自选", none otherwise or when it cannot be decoded.
QImage loadLogo(const QString& logoChoice, const QString& logoFile);

} // namespace wolan
