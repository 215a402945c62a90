// The study's DICOM files read back with DCMTK's own tools: complete files
// (dcmftest, preamble and meta header), the attributes the archive files
// the study by (dcmdump), names in UTF-8 and GB18030 decoding back to the
// text typed (dcmdump +U8), the pictures' pixels (dcmj2pnm) and the
// report's bytes (dcm2pdf); stored JPEG kept or coded again; bad input.
#include "pacs_support.h"

#include "dicom/dicom_uid.h"
#include "dicom/exam_study.h"
#include "platform/gbk.h"
#include "support/files.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Fixture for the tests that write study files. GoogleTest makes a new instance for each test, so
// each test has its own temporary folder, which goes away with the fixture. build() writes into
// the one subfolder "out", so a test that calls it in a loop removes that folder between passes.
class StudyFiles : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT cannot return from a function that has a result. On failure the
    // test goes on with an empty list, so callers check the size before they index.
    QList<dicom::StudyFile> build(const dicom::StudyInput& input,
                                  dicom::NameCharset charset = dicom::NameCharset::Utf8)
    {
        QString error;
        // Only two settings are given here. The third, which lets a GB18030 study change to UTF-8,
        // keeps its default; the test that needs it calls buildStudyFiles itself.
        const auto files = dicom::buildStudyFiles(input, {charset, QString()}, m_dir.filePath(QStringLiteral("out")), &error);
        EXPECT_TRUE(files) << error.toStdString();
        return files ? *files : QList<dicom::StudyFile>();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(StudyFiles, EachFileIsACompleteFileWithTheStudysAttributes)
{
    const QString studyUid = dicom::newUid(QString());
    const QList<dicom::StudyFile> files = build(sampleStudy(studyUid));
    // The loop relies on this count and on the order: indexes 0 and 1 are the pictures, index 2 is
    // the report.
    ASSERT_EQ(files.size(), 3);
    // Collects the series UID of both images; a set that ends with one entry shows that they share
    // a series.
    QSet<QString> imageSeries;
    QString reportSeries;
    for (int i = 0; i < files.size(); ++i) {
        const dicom::StudyFile& file = files[i];
        const bool image = i < 2;
        SCOPED_TRACE(file.path.toStdString());
        EXPECT_EQ(runProgram(QStringLiteral("dcmftest"), {file.path}).exitCode, 0);
        const QByteArray bytes = readFile(file.path);
        // left() returns fewer bytes when the file is short, so a truncated file fails here too.
        EXPECT_EQ(bytes.left(128), QByteArray(128, '\0'));
        EXPECT_EQ(bytes.mid(128, 4), QByteArray("DICM"));
        EXPECT_TRUE(QFileInfo(file.path).fileName() == file.sopInstanceUid + QStringLiteral(".dcm"));

        const auto a = dumpAttributes(file.path);
        EXPECT_FALSE(a.value("0002,0000").isEmpty());
        // The class and instance UIDs exist three times: in the returned StudyFile, in the meta
        // header (group 0002) and in the data set (group 0008). They are compared separately so
        // that no copy can drift from the others.
        EXPECT_EQ(a.value("0002,0002"), file.sopClassUid.toLatin1());
        EXPECT_EQ(a.value("0002,0003"), file.sopInstanceUid.toLatin1());
        EXPECT_FALSE(a.value("0002,0012").isEmpty());
        EXPECT_FALSE(a.value("0002,0013").isEmpty());
        EXPECT_EQ(a.value("0008,0016"), file.sopClassUid.toLatin1());
        EXPECT_EQ(a.value("0008,0018"), file.sopInstanceUid.toLatin1());
        EXPECT_TRUE(dicom::isValidUid(file.sopInstanceUid));
        // DICOM's term for UTF-8, the character set build() uses when none is named.
        EXPECT_EQ(a.value("0008,0005"), "ISO_IR 192");
        EXPECT_EQ(a.value("0010,0010"), QStringLiteral("张三").toUtf8());
        EXPECT_EQ(a.value("0010,0020"), "P0001");
        EXPECT_EQ(a.value("0010,0030"), "19790203");
        EXPECT_EQ(a.value("0010,0040"), "M");
        // Three digits, padded with zeros, then the unit letter: 45 years becomes 045Y.
        // StudyPatientAge below covers the limits.
        EXPECT_EQ(a.value("0010,1010"), "045Y");
        // The study UID is the caller's, unchanged, and the same in all three files.
        EXPECT_EQ(a.value("0020,000d"), studyUid.toLatin1());
        EXPECT_EQ(a.value("0008,0020"), "20240506");
        EXPECT_EQ(a.value("0008,0030"), "091011");
        EXPECT_EQ(a.value("0008,0050"), "A20240506");
        EXPECT_EQ(a.value("0008,0090"), QStringLiteral("李四").toUtf8());
        EXPECT_EQ(a.value("0020,0010"), "A20240506");
        EXPECT_EQ(a.value("0008,0070"), QStringLiteral("沃岚").toUtf8());
        EXPECT_FALSE(a.value("0008,1090").isEmpty());
        EXPECT_FALSE(a.value("0008,1030").isEmpty());
        EXPECT_EQ(a.value("0008,0023"), "20240506");
        if (image) {
            EXPECT_EQ(file.sopClassUid, dicom::kUltrasoundImageStorage);
            // JPEG baseline as the transfer syntax: the pixels are stored compressed.
            EXPECT_EQ(a.value("0002,0010"), "1.2.840.10008.1.2.4.50");
            EXPECT_EQ(a.value("0008,0060"), "US");
            EXPECT_EQ(a.value("0020,0011"), "1");
            // Instance numbers count from 1, so the picture at index 0 has number 1.
            EXPECT_EQ(a.value("0020,0013"), QByteArray::number(i + 1));
            EXPECT_EQ(a.value("0028,0002"), "3");
            EXPECT_EQ(a.value("0028,0004"), "YBR_FULL_422");
            EXPECT_EQ(a.value("0028,0100"), "8");
            EXPECT_EQ(a.value("0028,0101"), "8");
            EXPECT_EQ(a.value("0028,0006"), "0");
            // These three go together: the image is marked as lossy, with its method and its
            // compression ratio.
            EXPECT_EQ(a.value("0028,2110"), "01");
            EXPECT_EQ(a.value("0028,2114"), "ISO_10918_1");
            EXPECT_GT(a.value("0028,2112").toDouble(), 1.0);
            // Columns first, then rows. Neither picture is square, so swapped dimensions would
            // show.
            EXPECT_EQ(a.value("0028,0011"), i == 0 ? "320" : "200");
            EXPECT_EQ(a.value("0028,0010"), i == 0 ? "240" : "150");
            imageSeries.insert(QString::fromLatin1(a.value("0020,000e")));
        } else {
            EXPECT_EQ(file.sopClassUid, dicom::kEncapsulatedPdfStorage);
            // Explicit VR little endian, as the PDF is not a compressed image.
            EXPECT_EQ(a.value("0002,0010"), "1.2.840.10008.1.2.1");
            EXPECT_EQ(a.value("0008,0060"), "DOC");
            EXPECT_EQ(a.value("0020,0011"), "2");
            EXPECT_EQ(a.value("0042,0012"), "application/pdf");
            EXPECT_EQ(a.value("0042,0010"), QStringLiteral("超声检查报告").toUtf8());
            EXPECT_EQ(a.value("0028,0301"), "YES");
            EXPECT_EQ(a.value("0008,0064"), "WSD");
            reportSeries = QString::fromLatin1(a.value("0020,000e"));
        }
    }
    // Must stop the test when it fails: begin() of an empty set may not be dereferenced below.
    ASSERT_EQ(imageSeries.size(), 1);
    EXPECT_TRUE(dicom::isValidUid(*imageSeries.begin()));
    EXPECT_TRUE(dicom::isValidUid(reportSeries));
    // The images and the report differ in modality, so they may not share a series.
    EXPECT_NE(*imageSeries.begin(), reportSeries);
}

// Each name written in the chosen set and read back by DCMTK's own
// conversion; the GB18030 names carry characters whose second byte is "\"
// or "]", and one of four bytes.
TEST_F(StudyFiles, NamesInEitherCharacterSetReadBackAsTyped)
{
    // The term is the value expected in (0008,0005), which tells a reader how to decode the names.
    struct Case {
        dicom::NameCharset charset;
        QString name;
        QByteArray term;
    };
    // U+20000 lies beyond the 16-bit range: QString holds it as a surrogate pair, and it takes
    // four bytes in UTF-8 and in GB18030 alike.
    const QString rareName = QStringLiteral("欧阳揮") + QString::fromUcs4(U"\U00020000");
    const QList<Case> cases {
        {dicom::NameCharset::Utf8, QStringLiteral("张三"), "ISO_IR 192"},
        {dicom::NameCharset::Utf8, rareName, "ISO_IR 192"},
        {dicom::NameCharset::Gb18030, QStringLiteral("司马琝"), "GB18030"},
        {dicom::NameCharset::Gb18030, rareName, "GB18030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + c.term.toStdString());
        // Removes the files of the previous case, which have other instance UIDs and so other file
        // names.
        QDir(path(QStringLiteral("out"))).removeRecursively();
        dicom::StudyInput input = sampleStudy(dicom::newUid(QString()), c.name);
        input.exam.referrer = c.name;
        input.documentTitle = c.name + QStringLiteral("的报告");
        const QList<dicom::StudyFile> files = build(input, c.charset);
        ASSERT_EQ(files.size(), 3);
        // The bytes expected in the file before any conversion, compared below with the dump made
        // without the second argument.
        const QByteArray encoded = c.charset == dicom::NameCharset::Gb18030 ? gbk::fromUnicode(c.name) : c.name.toUtf8();
        for (const dicom::StudyFile& file : files) {
            const auto raw = dumpAttributes(file.path);
            EXPECT_EQ(raw.value("0008,0005"), c.term);
            EXPECT_EQ(raw.value("0010,0010"), encoded);
            EXPECT_EQ(raw.value("0008,0090"), encoded);
            // With true, DCMTK converts the values to UTF-8 itself, so this decoding does not
            // depend on the gbk helper that made the expected bytes.
            const auto converted = dumpAttributes(file.path, true);
            EXPECT_EQ(QString::fromUtf8(converted.value("0010,0010")), c.name);
            EXPECT_EQ(QString::fromUtf8(converted.value("0008,0090")), c.name);
            // This name does not come from the case, yet it has to be coded in the same character
            // set as the rest of the file.
            EXPECT_EQ(QString::fromUtf8(converted.value("0008,0070")), QStringLiteral("沃岚"));
            // The document title is checked in the report alone, since the images have no
            // encapsulated document.
            if (file.sopClassUid == dicom::kEncapsulatedPdfStorage)
                EXPECT_EQ(QString::fromUtf8(converted.value("0042,0010")), c.name + QStringLiteral("的报告"));
        }
    }
}

// A name with a character whose second GB18030 byte is 0x5C (the value
// separator) is cut in two by a reader that splits before it decodes: when
// the settings allow, the study is written in UTF-8 instead, and the name
// reads back whole (without, it stays whole GB18030, as the test above
// reads it).
TEST_F(StudyFiles, ANameThatGb18030WouldSplitIsWrittenInUtf8)
{
    QString splitting;
    // Searches U+4E00 to U+9FA5 for the first character that fits, so that no particular one has
    // to be written into the test.
    for (char32_t c = 0x4E00; c < 0x9FA6 && splitting.isEmpty(); ++c) {
        const QString one = QString::fromUcs4(&c, 1);
        const QByteArray bytes = gbk::fromUnicode(one);
        // The size is checked first, which keeps bytes[1] within range and passes over characters
        // that are not coded in two bytes.
        if (bytes.size() == 2 && bytes[1] == '\\')
            splitting = one;
    }
    ASSERT_FALSE(splitting.isEmpty());
    const QString name = QStringLiteral("王") + splitting;
    dicom::StudyInput input = sampleStudy(dicom::newUid(QString()), name);
    QString error;
    // The third setting, true, allows the change to UTF-8. GB18030 is still what is asked for.
    const auto files = dicom::buildStudyFiles(input, {dicom::NameCharset::Gb18030, QString(), true},
                                              path(QStringLiteral("split")), &error);
    ASSERT_TRUE(files) << error.toStdString();
    ASSERT_EQ(files->size(), 3);
    for (const dicom::StudyFile& file : *files) {
        EXPECT_EQ(dumpAttributes(file.path).value("0008,0005"), "ISO_IR 192");
        EXPECT_EQ(QString::fromUtf8(dumpAttributes(file.path, true).value("0010,0010")), name);
    }
    // Any other name stays in GB18030.
    const auto plain = dicom::buildStudyFiles(sampleStudy(dicom::newUid(QString()), QStringLiteral("张三")),
                                              {dicom::NameCharset::Gb18030, QString(), true}, path(QStringLiteral("plain")), &error);
    // The optional is tested before it is dereferenced, and the list before first() is called on
    // it.
    ASSERT_TRUE(plain && !plain->isEmpty());
    EXPECT_EQ(dumpAttributes(plain->first().path).value("0008,0005"), "GB18030");
}

// dcmj2pnm decodes each image; the pixels are the picture's within JPEG
// tolerance. Stored baseline bytes travel unchanged; a progressive JPEG is
// coded again as baseline.
TEST_F(StudyFiles, PicturesDecodeToTheirPixels)
{
    const QImage grab = gradientPicture(320, 240);
    const QImage stored = gradientPicture(200, 150, 3);
    const QByteArray baseline = jpeg::encode(stored, 90);
    QByteArray progressive;
    {
        // The inner block ends the writer and the buffer before the bytes they wrote are used.
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(stored));
    }
    // FF C2 marks a progressive JPEG frame. Without this check, a writer that ignored the
    // progressive setting would make the recoding test pass with nothing to recode.
    ASSERT_TRUE(progressive.contains("\xFF\xC2"));

    dicom::StudyInput input = sampleStudy(dicom::newUid(QString()));
    // One picture for each way in: pixels alone, baseline bytes alone and progressive bytes alone.
    input.pictures = {{grab, QByteArray()}, {QImage(), baseline}, {QImage(), progressive}};
    // Without a report, the three files are exactly the three pictures, and their indexes match
    // the expected list.
    input.reportPdf.clear();
    const QList<dicom::StudyFile> files = build(input);
    ASSERT_EQ(files.size(), 3);
    const QList<QImage> expected {grab, stored, stored};
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        const QString png = path(QStringLiteral("%1.png").arg(i));
        const ProgramRun run = runProgram(QStringLiteral("dcmj2pnm"), {QStringLiteral("+on"), files[i].path, png});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage decoded(png);
        ASSERT_EQ(decoded.size(), expected[i].size());
        // A mean over the picture, not a limit for each pixel. The progressive picture has been
        // through lossy coding twice by now.
        EXPECT_LT(meanDifference(decoded, expected[i]), 4.0);
        const QByteArray bytes = readFile(files[i].path);
        // Within JPEG scan data, FF is followed by 00 or a restart marker, so coded pixels cannot
        // match this by chance.
        EXPECT_FALSE(bytes.contains("\xFF\xC2")) << "a progressive frame in the file";
    }
    // Finding the whole stream in one piece proves that the stored bytes were neither decoded nor
    // altered.
    EXPECT_TRUE(readFile(files[1].path).contains(baseline));
    EXPECT_FALSE(readFile(files[2].path).contains(progressive));
}

// dcm2pdf gives back the PDF exactly, whether its length is odd or even
// (the element is padded to even); its text is the printed report's.
TEST_F(StudyFiles, TheReportComesBackByteForByte)
{
    const QByteArray pdf = samplePdf();
    // The two documents differ by one byte, so one length is odd and the other even, whatever the
    // sample's length is.
    for (const QByteArray& document : {pdf, pdf + QByteArray("\n")}) {
        SCOPED_TRACE(document.size());
        QDir(path(QStringLiteral("out"))).removeRecursively();
        dicom::StudyInput input = sampleStudy(dicom::newUid(QString()));
        input.pictures.clear();
        input.reportPdf = document;
        const QList<dicom::StudyFile> files = build(input);
        ASSERT_EQ(files.size(), 1);
        const QString out = path(QStringLiteral("back.pdf"));
        // Otherwise the output of the first pass could stand in for a second one that was never
        // written.
        QFile::remove(out);
        const ProgramRun run = runProgram(QStringLiteral("dcm2pdf"), {files[0].path, out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(readFile(out), document);
        // The true length is kept apart from the padded element: a document of 1001 bytes fills
        // 1002, and this value says 1001, which lets a reader drop the padding.
        EXPECT_EQ(dumpAttributes(files[0].path).value("0042,0015"), QByteArray::number(document.size()));
    }
    // Reads the file left by the last pass, the one with the added newline; "-" sends the text to
    // standard output.
    const ProgramRun text = runProgram(QStringLiteral("pdftotext"), {path(QStringLiteral("back.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("肝脏未见明显异常")));
}

// A picture that cannot be read is left out as the printed report leaves it
// out; a study with nothing to send, or with no valid study UID, gives a
// reason and leaves no file; a folder that cannot be made neither.
TEST_F(StudyFiles, BadInputGivesAReasonAndNoHalfFiles)
{
    dicom::StudyInput damaged = sampleStudy(dicom::newUid(QString()));
    // The first picture begins like a JPEG but cannot be decoded, the second has neither pixels
    // nor bytes, and the third is good.
    damaged.pictures = {{QImage(), QByteArray("\xFF\xD8\xFF\xE0 not a picture")}, {QImage(), QByteArray()},
                        {gradientPicture(64, 48), QByteArray()}};
    const QList<dicom::StudyFile> files = build(damaged);
    EXPECT_EQ(files.size(), 2); // the good picture and the report

    struct Case {
        const char* what;
        dicom::StudyInput input;
        QString folder;
    };
    // Its only picture is unreadable and it has no report, so nothing remains once the picture is
    // left out.
    dicom::StudyInput nothing = sampleStudy(dicom::newUid(QString()));
    nothing.pictures = {{QImage(), QByteArray("garbage")}};
    nothing.reportPdf.clear();
    // The component "03" has a leading zero, which a DICOM UID may not have.
    dicom::StudyInput badUid = sampleStudy(QStringLiteral("1.2.03.4"));
    // A plain file stands where a parent folder is needed, so "a-file/sub" cannot be made,
    // whatever rights the test runs with.
    ASSERT_TRUE(writeFile(path(QStringLiteral("a-file")), "x"));
    const QList<Case> cases {
        {"nothing to send", nothing, path(QStringLiteral("bad1"))},
        {"invalid study UID", badUid, path(QStringLiteral("bad2"))},
        {"folder under a file", sampleStudy(dicom::newUid(QString())), path(QStringLiteral("a-file/sub"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(dicom::buildStudyFiles(c.input, {}, c.folder, &error));
        EXPECT_FALSE(error.isEmpty());
        // A folder that does not exist lists as empty too, so this holds whether or not it was
        // made. Hidden files are included so that a leftover with a leading dot is also found.
        EXPECT_TRUE(QDir(c.folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Units 0, 1 and 2 give Y, M and D. An age that does not fit three digits, is negative or is not a
// number gives an empty text, as does an unknown unit: 999 becomes 999Y, but 1000 gives nothing.
TEST(StudyPatientAge, NumberAndUnitAsDicomWritesThem)
{
    struct Case {
        QString age;
        int unit;
        QString expected;
    };
    const QList<Case> cases {
        {QStringLiteral("45"), 0, QStringLiteral("045Y")}, {QStringLiteral("6"), 1, QStringLiteral("006M")},
        {QStringLiteral("12"), 2, QStringLiteral("012D")}, {QStringLiteral("0"), 2, QStringLiteral("000D")},
        {QStringLiteral("999"), 0, QStringLiteral("999Y")}, {QStringLiteral("1000"), 0, QString()},
        {QStringLiteral("-1"), 0, QString()},               {QStringLiteral("四十"), 0, QString()},
        {QString(), 0, QString()},                           {QStringLiteral("45"), -1, QString()},
    };
    // QString compares null and empty as equal, so a case that expects QString() accepts either.
    for (const Case& c : cases)
        EXPECT_EQ(dicom::patientAgeText(c.age, c.unit), c.expected) << c.age.toStdString() << " " << c.unit;
}

} // namespace

namespace {

// A save on the diagnosis page: grabs as files (a BMP read as pixels, a
// JPEG kept as bytes), the header's study UID kept or a new one made for
// the caller to store.
TEST(SavedExamStudy, GrabFilesAndTheStudyUid)
{
    QTemporaryDir dir;
    // The Chinese file names also check that such paths can be read.
    const QString bmp = dir.filePath(QStringLiteral("图1.bmp"));
    const QString jpg = dir.filePath(QStringLiteral("图2.jpg"));
    ASSERT_TRUE(gradientPicture(64, 48).save(bmp, "BMP"));
    const QByteArray jpegBytes = jpeg::encode(gradientPicture(32, 24), 90);
    ASSERT_TRUE(writeFile(jpg, jpegBytes));
    const dicom::StudyPicture fromBmp = dicom::studyPictureFromFile(bmp);
    const dicom::StudyPicture fromJpg = dicom::studyPictureFromFile(jpg);
    EXPECT_EQ(fromBmp.image.size(), QSize(64, 48));
    EXPECT_TRUE(fromBmp.jpeg.isEmpty());
    EXPECT_EQ(fromJpg.jpeg, jpegBytes);
    // A file that is not there gives an empty picture, the kind that savedExamStudy leaves out
    // below.
    EXPECT_TRUE(dicom::studyPictureFromFile(dir.filePath(QStringLiteral("无.bmp"))).isEmpty());

    Examination header = sampleExamination();
    const dicom::StudyInput fresh =
        dicom::savedExamStudy(header, {fromBmp, {}, fromJpg}, samplePdf(), QStringLiteral("1.2.826.0.1.3680043.9.7433"));
    // The prefix ends with a dot, so the new UID must lie below the given root and not merely
    // equal it.
    EXPECT_TRUE(fresh.studyUid().startsWith(QStringLiteral("1.2.826.0.1.3680043.9.7433.")));
    // The new UID is also set in the study's examination, where the caller can pick it up.
    EXPECT_EQ(fresh.exam.studyUid, fresh.studyUid());
    // Three pictures go in and the empty one in the middle is dropped.
    EXPECT_EQ(fresh.pictures.size(), 2);
    header.studyUid = QStringLiteral("1.2.3.4.5");
    // A UID already in the header wins, and no root is needed for it.
    EXPECT_EQ(dicom::savedExamStudy(header, {fromBmp}, samplePdf(), QString()).studyUid(), QStringLiteral("1.2.3.4.5"));

    // A stored examination without a study UID: the same UID every time.
    Examination stored = sampleExamination();
    stored.picture = jpegBytes;
    report::ReportPreferences preferences;
    // Both calls below get the same identity and no root; their UIDs must agree although the
    // examination has none stored.
    const auto identity = dicom::examinationIdentity(stored);
    const dicom::StudyInput first = dicom::storedExamStudy(stored, preferences, report::PaperFormat::A4, QString(), identity);
    EXPECT_EQ(dicom::storedExamStudy(stored, preferences, report::PaperFormat::A4, QString(), identity).studyUid(),
              first.studyUid());
    EXPECT_TRUE(dicom::isValidUid(first.studyUid()));
    EXPECT_EQ(first.pictures.size(), 1);
    // No PDF was passed in: the report is made from the stored examination itself.
    EXPECT_TRUE(first.reportPdf.startsWith("%PDF"));
}

} // namespace
