/*
 * Checks the JPEG encoder and decoder by sending pictures through both, by reading the output with
 * Qt's own decoder, and by decoding files that are foreign, cut short, corrupted or falsely
 * labelled. Pictures are drawn in memory, encoded, and then often edited at byte level with
 * helpers that find a header segment by its marker. Claims of huge sizes are decoded in a forked
 * child with limited address space, which reports its verdict through its exit code. Random input
 * comes from fixed seeds, so a failure can be repeated.
 */
#include "platform/jpeg.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

using namespace wolan;

namespace {

// Four flat quadrants: red, green, blue, white.
QImage quadrants(int w, int h)
{
    // A new QImage is uninitialised, so the four rectangles must cover it all. The right and lower
    // ones take the remainder: a width of 5 splits into 2 and 3.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(220, 30, 30));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 40));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(20, 40, 210));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return image;
}

// Fine detail that a lower quality visibly gives up.
QImage noisy(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Red and blue are ramps and only green is random; the fixed seed gives the same picture, and
    // so the same file sizes, on each run.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 5) % 256, int(rng.bounded(256)), (y * 3) % 256));
    return image;
}

// Compares channel by channel and ignores alpha; the tolerance absorbs JPEG's losses.
bool near(QRgb actual, QColor expected, int tolerance = 12)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance
        && qAbs(qGreen(actual) - expected.green()) <= tolerance
        && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Position just after the segment that starts with marker 0xFF `code`, or
// -1 when it is not there.
qsizetype segmentEnd(const QByteArray& jpeg, uchar code)
{
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF") + char(code));
    if (at < 0)
        return -1;
    // The big-endian length counts its own two bytes but not the marker's two. A three-component
    // frame header has length 17, so its segment ends at at + 19.
    const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
    return at + 2 + length;
}

// A file whose frame header claims `width` x `height` and whose picture
// data ends right after the first scan header.
QByteArray claimingSize(QByteArray jpeg, uchar sofCode, int width, int height)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF") + char(sofCode));
    if (sof < 0)
        return {};
    // After the marker (2 bytes), length (2) and precision (1) come height and then width, each
    // big-endian. 20000 is 0x4E20 and is written as 0x4E, 0x20.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    // With the picture data cut off, the file stays tiny however large a size it claims.
    return jpeg.left(segmentEnd(jpeg, 0xDA));
}

// Written with libjpeg directly, since the workstation itself only writes
// baseline RGB files.
QByteArray encodeWith(const QImage& source, bool progressive, bool cmyk)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr err {};
    // libjpeg's standard handler ends the process on an error, so no failure has to be handled
    // below.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates and grows the memory itself; the caller has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on the input colour space, so that must be set before this call, while
    // quality and progression adjust the defaults and must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(rgb.width()) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* in = rgb.constScanLine(int(cinfo.next_scanline));
        // libjpeg's interface wants a non-const pointer but only reads the row.
        JSAMPROW out = const_cast<uchar*>(in);
        if (cmyk) {
            // Adobe's inverted form, as Photoshop writes it: 255 is no ink.
            for (int x = 0; x < rgb.width(); ++x) {
                // The brightest channel becomes K and the others are scaled against it. (220, 30,
                // 30) gives K 220, C 255, and M and Y 255 * 30 / 220 = 34; multiplying back, 34 *
                // 220 / 255 is 29, close to the original 30. Black has k 0 and would divide by
                // zero, hence the special case.
                const int k = qMax(in[3 * x], qMax(in[3 * x + 1], in[3 * x + 2]));
                row[4 * x + 0] = JSAMPLE(k == 0 ? 255 : 255 * in[3 * x] / k);
                row[4 * x + 1] = JSAMPLE(k == 0 ? 255 : 255 * in[3 * x + 1] / k);
                row[4 * x + 2] = JSAMPLE(k == 0 ? 255 : 255 * in[3 * x + 2] / k);
                row[4 * x + 3] = JSAMPLE(k);
            }
            out = row.data();
        }
        jpeg_write_scanlines(&cinfo, &out, 1);
    }
    // Buffer and size are final only after this call. The bytes are then copied, so the buffer can
    // be freed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// Reads the current address space from Linux's proc file system, which reports it in kB; gives 0
// when the file cannot be opened or has no such line.
qint64 virtualMemorySize()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmSize: %lld kB", &kb) == 1)
            break;
    }
    std::fclose(status);
    return kb * 1024;
}

// Runs `body` in a child process whose address space may grow by at most
// `headroom` bytes, so that a decoder that tried to allocate gigabytes fails
// there instead of burdening the machine. Returns the child's exit code, or
// -1 when it died of a signal.
int inChildWithMemoryCap(qint64 headroom, const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // RLIMIT_AS counts everything already mapped, so the headroom is added to the present
        // size. The limit is set in the child only and leaves the test runner alone.
        const rlim_t cap = rlim_t(virtualMemorySize() + headroom);
        const rlimit limit {cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        // An exit code carries only eight bits, so bodies must return small non-negative numbers.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Half a gigabyte holds a picture of 40 million pixels at 4 bytes each (160 MB), but not 20000 x
// 20000 at full size (1.6 GB).
constexpr qint64 kHeadroom = 512LL * 1024 * 1024;

} // namespace

TEST(Jpeg, RoundTripKeepsSizeAndColours)
{
    const QImage source = quadrants(64, 48);
    const QByteArray bytes = jpeg::encode(source, 90);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));

    const QImage decoded = jpeg::decode(bytes);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), source.size());
    // The sample points lie well inside their quadrants, away from edges where compression mixes
    // neighbouring colours.
    EXPECT_TRUE(near(decoded.pixel(8, 8), QColor(220, 30, 30)));
    EXPECT_TRUE(near(decoded.pixel(56, 8), QColor(30, 200, 40)));
    EXPECT_TRUE(near(decoded.pixel(8, 40), QColor(20, 40, 210)));
    EXPECT_TRUE(near(decoded.pixel(56, 40), Qt::white));
}

TEST(Jpeg, OutputIsBaselineAndReadableByAnotherDecoder)
{
    const QByteArray bytes = jpeg::encode(quadrants(40, 30), 75);
    // Only the presence of the markers matters here: 0xC0 starts a baseline frame, 0xC2 a
    // progressive one.
    EXPECT_GE(segmentEnd(bytes, 0xC0), 0) << "baseline frame header expected";
    EXPECT_LT(segmentEnd(bytes, 0xC2), 0) << "no progressive frame";

    QImage other;
    ASSERT_TRUE(other.loadFromData(bytes, "JPG"));
    EXPECT_EQ(other.size(), QSize(40, 30));
    EXPECT_TRUE(near(other.pixel(5, 5), QColor(220, 30, 30)));
}

TEST(Jpeg, HigherQualityGivesLargerFiles)
{
    const QImage source = noisy(128, 96);
    const qsizetype low = jpeg::encode(source, 10).size();
    const qsizetype mid = jpeg::encode(source, 75).size();
    const qsizetype high = jpeg::encode(source, 100).size();
    // A failed encode gives no bytes and would otherwise pass as the smallest file.
    EXPECT_GT(low, 0);
    EXPECT_LT(low, mid);
    EXPECT_LT(mid, high);
    // Out-of-range qualities are clamped, not refused.
    EXPECT_EQ(jpeg::encode(source, 0).size(), jpeg::encode(source, 1).size());
    EXPECT_EQ(jpeg::encode(source, 250).size(), high);
}

TEST(Jpeg, TransparentPartsBecomeWhite)
{
    QImage source(16, 16, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    // Qt::transparent has all colour channels at 0, so simply dropping alpha would give black, not
    // white.
    const QImage decoded = jpeg::decode(jpeg::encode(source, 90));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(near(decoded.pixel(8, 8), Qt::white, 3));
}

TEST(Jpeg, NullImageEncodesToNothing)
{
    EXPECT_TRUE(jpeg::encode(QImage(), 90).isEmpty());
}

TEST(Jpeg, GreyProgressiveAndCmykFilesDecode)
{
    const QImage grey = quadrants(32, 32).convertToFormat(QImage::Format_Grayscale8);
    const QImage fromGrey = jpeg::decode(jpeg::encode(grey, 90));
    ASSERT_FALSE(fromGrey.isNull());
    EXPECT_EQ(qRed(fromGrey.pixel(3, 3)), qBlue(fromGrey.pixel(3, 3)));

    const QImage fromProgressive = jpeg::decode(encodeWith(quadrants(32, 32), true, false));
    ASSERT_FALSE(fromProgressive.isNull());
    EXPECT_TRUE(near(fromProgressive.pixel(3, 3), QColor(220, 30, 30)));

    const QImage fromCmyk = jpeg::decode(encodeWith(quadrants(32, 32), false, true));
    ASSERT_FALSE(fromCmyk.isNull());
    // The tolerance is wider because the ink conversion rounds as well as the compression.
    EXPECT_TRUE(near(fromCmyk.pixel(3, 3), QColor(220, 30, 30), 16));
    EXPECT_TRUE(near(fromCmyk.pixel(28, 28), Qt::white, 16));
}

TEST(Jpeg, ForeignOrBrokenBytesGiveNullImage)
{
    const QByteArray good = jpeg::encode(quadrants(32, 32), 90);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    quadrants(8, 8).save(&pngBuffer, "PNG");
    QByteArray random(4096, '\0');
    QRandomGenerator rng(11);
    for (char& c : random)
        c = char(rng.bounded(256));
    QByteArray badFrame = good;
    badFrame[segmentEnd(good, 0xC0) - 9] = 7; // component count 7 in the frame header

    // The cases fail at different depths: some lack the JPEG signature, some pass it and then hold
    // noise, and some have plausible headers with nothing usable behind them. The text is printed
    // when a case fails.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"start marker only", QByteArray("\xFF\xD8")},
        {"headers without a scan", good.left(segmentEnd(good, 0xC4))},
        {"random bytes", random},
        {"random after a start marker", QByteArray("\xFF\xD8\xFF") + random},
        {"png", png},
        {"text", QByteArray("not a picture at all")},
        {"bad frame header", badFrame},
        {"zero width", claimingSize(good, 0xC0, 0, 32)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(jpeg::decode(c.bytes).isNull()) << c.what;
}

TEST(Jpeg, TruncatedFileDecodesWhatIsThere)
{
    // Viewers show the part that arrived; libjpeg fills the rest with grey.
    QImage source = noisy(128, 128);
    // The temporary painter is destroyed at the end of this statement, so painting is finished
    // before the picture is encoded. The flat band takes few bytes, so half of the data reaches
    // well past it.
    QPainter(&source).fillRect(0, 0, 128, 16, QColor(220, 30, 30));
    const QByteArray good = jpeg::encode(source, 90);
    const qsizetype dataStart = segmentEnd(good, 0xDA);
    // Keeps all headers and the first half of what follows the scan header. The top band must
    // decode, while the last rows have no data left.
    const QImage partial = jpeg::decode(good.left(dataStart + (good.size() - dataStart) / 2));
    ASSERT_FALSE(partial.isNull());
    EXPECT_EQ(partial.size(), source.size());
    EXPECT_TRUE(near(partial.pixel(8, 4), QColor(220, 30, 30)));
    EXPECT_TRUE(near(partial.pixel(100, 124), QColor(128, 128, 128), 2));
}

TEST(Jpeg, CorruptPictureDataNeverCrashes)
{
    const QByteArray good = jpeg::encode(noisy(96, 64), 80);
    const qsizetype dataStart = segmentEnd(good, 0xDA);
    QRandomGenerator rng(3);
    for (int round = 0; round < 200; ++round) {
        QByteArray bad = good;
        for (int i = 0; i < 8; ++i) {
            // Odd rounds damage the picture data, even rounds the headers.
            const qsizetype at = round % 2 ? dataStart + rng.bounded(bad.size() - dataStart)
                                           : rng.bounded(dataStart);
            bad[at] = char(rng.bounded(256));
        }
        const QImage decoded = jpeg::decode(bad);
        // Refusing a damaged file is fine. One that still decodes must respect the limit, since a
        // changed header byte can also change the claimed size.
        if (!decoded.isNull())
            EXPECT_LE(qint64(decoded.width()) * decoded.height(), jpeg::kMaxDecodedPixels);
    }
}

TEST(Jpeg, HugeClaimedPictureIsScaledDownWithinTheLimit)
{
    const QByteArray huge = claimingSize(jpeg::encode(quadrants(16, 16), 90), 0xC0, 20000, 20000);
    // Exit codes tell the failures apart: 1 refused, 2 over the limit, 3 wrong scale, and -1 when
    // the child died of a signal.
    const int outcome = inChildWithMemoryCap(kHeadroom, [&] {
        const QImage decoded = jpeg::decode(huge);
        if (decoded.isNull())
            return 1;
        if (qint64(decoded.width()) * decoded.height() > jpeg::kMaxDecodedPixels)
            return 2;
        // 1/4 is the largest eighth that fits 40 million pixels.
        return decoded.size() == QSize(5000, 5000) ? 0 : 3;
    });
    EXPECT_EQ(outcome, 0);
}

TEST(Jpeg, PictureTooLargeEvenAtOneEighthIsRefused)
{
    // One eighth of 65500 rounds up to 8188, and 8188 x 8188 is about 67 million pixels, still
    // over the limit of 40 million.
    const QByteArray huge = claimingSize(jpeg::encode(quadrants(16, 16), 90), 0xC0, 65500, 65500);
    // An empty array would also decode to a null image, and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(huge.isEmpty());
    EXPECT_EQ(inChildWithMemoryCap(kHeadroom, [&] { return jpeg::decode(huge).isNull() ? 0 : 1; }),
              0);
}

TEST(Jpeg, ProgressivePictureNeedingGigabytesIsRefused)
{
    // Progressive files keep every coefficient of the full-size picture
    // whatever the output scale: 20000 x 20000 needs over a gigabyte, which
    // the cap lets through, so only the decoder's own limit refuses it.
    const QByteArray huge =
        claimingSize(encodeWith(quadrants(16, 16), true, false), 0xC2, 20000, 20000);
    ASSERT_FALSE(huge.isEmpty());
    // With libjpeg's default halved colour planes the coefficients take 20000 * 20000 * 1.5 * 2
    // bytes, 1.2 GB, which fits under this cap of 2 GiB.
    EXPECT_EQ(inChildWithMemoryCap(4 * kHeadroom, [&] { return jpeg::decode(huge).isNull() ? 0 : 1; }),
              0);
}
