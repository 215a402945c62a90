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

// A picture file's bytes; empty when it cannot be read or is larger than
// any picture this system would use (a huge file is not read into memory).
QByteArray readPictureFile(const QString& path);
inline constexpr qint64 kMaxPictureFileBytes = 4 * kMaxPicturePixels + 1024 * 1024;

} // namespace wolan::capture
