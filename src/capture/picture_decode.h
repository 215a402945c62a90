#pragma once
// Pictures that arrive from outside (dragged thumbnails, files dropped on the
// diagnosis picture) are decoded without trusting them: damaged or foreign
// bytes give a null image, and a huge picture is scaled down while reading or
// refused, so neither memory nor time runs away.
#include <QByteArray>
#include <QImage>

namespace wolan::capture {

// Pictures beyond this many pixels are read scaled down (where the format
// allows it) or not at all.
inline constexpr qint64 kMaxPicturePixels = 40'000'000;

QImage decodePicture(const QByteArray& bytes);

} // namespace wolan::capture
