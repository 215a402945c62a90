#include "platform/jpeg.h"

#include <QPainter>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace wolan::jpeg {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
// We jump back to the call site instead of letting it call exit(). Every
// object that lives across the jump is reached through a pointer fixed
// before setjmp, so nothing is left in an indeterminate register.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onFatalError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(manager->jump, 1);
}

// Warnings (a truncated or slightly corrupt file) are not worth a line on
// stderr: the picture is still shown as far as it could be read.
void onMessage(j_common_ptr) {}

// Memory libjpeg may use for its own whole-picture buffers (progressive
// files keep every coefficient). A picture needing more is refused.
constexpr long kMaxLibjpegMemory = 256L * 1024 * 1024;

struct Decoder {
    jpeg_decompress_struct cinfo {};
    ErrorManager error {};
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    bool created = false;

    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

struct Encoder {
    jpeg_compress_struct cinfo {};
    ErrorManager error {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;

    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(buffer); // jpeg_mem_dest allocates with malloc
    }
};

qint64 outputPixels(jpeg_decompress_struct& cinfo, unsigned int scaleNum)
{
    cinfo.scale_num = scaleNum;
    cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&cinfo);
    return qint64(cinfo.output_width) * qint64(cinfo.output_height);
}

// The largest of the eighths libjpeg can decode at (8/8 down to 1/8) that
// keeps the picture within kMaxDecodedPixels; 0 when even 1/8 is too big.
unsigned int chooseScale(jpeg_decompress_struct& cinfo)
{
    for (unsigned int num = 8; num >= 1; --num) {
        if (outputPixels(cinfo, num) <= kMaxDecodedPixels)
            return num;
    }
    return 0;
}

// Adobe writes CMYK inverted (0 = full ink); libjpeg hands the bytes over
// as stored, so the marker tells which way round they are.
void cmykToRgb(const JSAMPLE* in, uchar* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = uchar(c * k / 255);
        out[1] = uchar(m * k / 255);
        out[2] = uchar(y * k / 255);
    }
}

bool runDecode(Decoder& d, const QByteArray& bytes)
{
    jpeg_decompress_struct& cinfo = d.cinfo;
    cinfo.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = onFatalError;
    d.error.pub.output_message = onMessage;
    if (setjmp(d.error.jump))
        return false;

    jpeg_create_decompress(&cinfo);
    d.created = true;
    cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    const unsigned int scale = chooseScale(cinfo);
    if (scale == 0)
        return false;
    cinfo.scale_num = scale;
    cinfo.scale_denom = 8;

    jpeg_start_decompress(&cinfo);
    d.image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    if (d.image.isNull())
        return false;
    if (cmyk)
        d.cmykRow.resize(size_t(cinfo.output_width) * 4);

    while (cinfo.output_scanline < cinfo.output_height) {
        uchar* line = d.image.scanLine(int(cinfo.output_scanline));
        JSAMPROW row = cmyk ? d.cmykRow.data() : line;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            return false; // cannot happen with a memory source; never loop forever
        if (cmyk)
            cmykToRgb(d.cmykRow.data(), line, int(cinfo.output_width), cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool runEncode(Encoder& e, const QImage& rgb, int quality)
{
    jpeg_compress_struct& cinfo = e.cinfo;
    cinfo.err = jpeg_std_error(&e.error.pub);
    e.error.pub.error_exit = onFatalError;
    e.error.pub.output_message = onMessage;
    if (setjmp(e.error.jump))
        return false;

    jpeg_create_compress(&cinfo);
    e.created = true;
    jpeg_mem_dest(&cinfo, &e.buffer, &e.size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE); // TRUE: baseline tables only
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// JPEG has no transparency: see-through parts are laid on white, as they
// look on paper, rather than on whatever colour hides under zero alpha.
QImage opaqueRgb(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

} // namespace

QByteArray encode(const QImage& image, int quality)
{
    if (image.isNull())
        return {};
    const QImage rgb = opaqueRgb(image);
    if (rgb.isNull())
        return {};
    auto encoder = std::make_unique<Encoder>();
    if (!runEncode(*encoder, rgb, qBound(1, quality, 100)))
        return {};
    return QByteArray(reinterpret_cast<const char*>(encoder->buffer), qsizetype(encoder->size));
}

QImage decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    auto decoder = std::make_unique<Decoder>();
    if (!runDecode(*decoder, bytes))
        return {};
    return decoder->image;
}

} // namespace wolan::jpeg
