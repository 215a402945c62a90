#pragma once
// JPEG through libjpeg, called directly. Decoding never trusts its input:
// damaged, truncated or foreign bytes give a null image, and a picture whose
// pixel count is beyond what a report can use is refused, not allocated.
#include <QByteArray>
#include <QImage>

namespace wolan::jpeg {

// Quality 1..100. Empty result when the image is null or encoding fails.
QByteArray encode(const QImage& image, int quality);
// Null image for anything that is not a decodable JPEG.
QImage decode(const QByteArray& bytes);

// Largest picture decoded, in pixels (width x height); larger ones are
// scaled down by libjpeg while decoding so memory stays bounded.
constexpr qint64 kMaxDecodedPixels = 40'000'000;

} // namespace wolan::jpeg
