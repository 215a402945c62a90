// Files dropped on the diagnosis picture (and dragged thumbnails): any bytes
// through the decoder the program uses. A picture comes back null or within
// the pixel bound, never crashing or allocating without limit.
#include "capture/picture_decode.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QImage image = wolan::capture::decodePicture(bytes);
    if (!image.isNull()) {
        const qint64 pixels = qint64(image.width()) * image.height();
        fuzz::check(pixels > 0 && pixels <= wolan::capture::kMaxPicturePixels, "a picture beyond the pixel bound",
                    QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
    }
    // The same bytes as a dropped file.
    const QString path = fuzz::scratchPath(QStringLiteral("拖入图片"));
    fuzz::writeFile(path, bytes);
    fuzz::check(wolan::capture::readPictureFile(path) == bytes, "a small picture file did not read whole");
    return 0;
}
