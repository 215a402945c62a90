#include "capture/picture_decode.h"

#include "platform/jpeg.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cmath>

namespace wolan::capture {

QImage decodePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    // JPEG goes through our own decoder, which bounds its memory itself.
    if (bytes.startsWith("\xFF\xD8"))
        return jpeg::decode(bytes);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kMaxPicturePixels) {
        // Only formats that can scale while reading are read at all; the
        // others would need the whole picture in memory first.
        if (!reader.supportsOption(QImageIOHandler::ScaledSize))
            return {};
        const double factor = std::sqrt(double(kMaxPicturePixels) / double(pixels));
        reader.setScaledSize(QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor))));
    }
    QImage image = reader.read();
    return image;
}

QByteArray readPictureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureFileBytes)
        return {};
    return file.readAll();
}

} // namespace wolan::capture
