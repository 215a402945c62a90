// The stored picture 图象 as the record page, the report and printing
// decode it: any bytes through the JPEG decoder. A decoded picture stays
// within the pixel bound, and a small one survives the save's own trip
// (quality-75 JPEG and back) with its size.
#include "fuzz_support.h"
#include "platform/jpeg.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QImage image = wolan::jpeg::decode(fuzz::bytesOf(data, size));
    if (image.isNull())
        return 0;
    const qint64 pixels = qint64(image.width()) * image.height();
    fuzz::check(pixels > 0 && pixels <= wolan::jpeg::kMaxDecodedPixels, "a picture beyond the pixel bound");
    if (pixels <= 256 * 256) {
        const QByteArray again = wolan::jpeg::encode(image, 75);
        fuzz::check(!again.isEmpty(), "a decoded picture could not be encoded");
        fuzz::check(wolan::jpeg::decode(again).size() == image.size(), "the JPEG trip changed the size");
    }
    return 0;
}
