// Builds the DICOM files of one study with DCMTK: the patient, study, series
// and equipment attributes they share, the pictures as JPEG baseline
// ultrasound images and the report as an encapsulated PDF.
#include "dicom/study_files.h"

#include "dicom/dicom_uid.h"
#include "platform/atomic_file.h"
#include "platform/gbk.h"
#include "platform/jpeg.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcsequen.h"

#include <memory>

namespace wolan::dicom {

namespace {

// Chinese text, so it has to go through Attributes::text(); plain() converts to Latin-1 and would
// lose the characters.
const QString kManufacturer = QStringLiteral("沃岚");
const QString kModelName = QStringLiteral("超声工作站");
// What the JPEG quality of a picture given as pixels is: high enough that
// a grab looks the same in the archive's viewer.
constexpr int kJpegQuality = 95;
// Rows and Columns are 16-bit numbers, and so are a baseline JPEG's sides.
constexpr int kMaxSide = 65535;

// ---- JPEG header

// What the frame header of a JPEG says, read without decoding it.
struct JpegFrame {
    bool baseline = false; // SOF0
    // Bits per sample; preparePicture keeps stored bytes only when this is 8.
    int precision = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    bool rgbCoded = false; // colour stored as RGB, not YCbCr
};

// Reads two bytes, high byte first: 04 38 gives 1080. The uchar casts keep bytes from 0x80 up from
// turning negative. The caller must know that at + 1 lies inside the array.
int bigEndian16(const QByteArray& b, qsizetype at)
{
    return (uchar(b[at]) << 8) | uchar(b[at + 1]);
}

// The frame header, read through the segments before it; nullopt when the
// bytes are no JPEG or end before a frame header.
std::optional<JpegFrame> readJpegFrame(const QByteArray& b)
{
    // Every JPEG starts with the marker FF D8; four bytes are the least that can hold it and one
    // more marker.
    if (b.size() < 4 || uchar(b[0]) != 0xFF || uchar(b[1]) != 0xD8)
        return std::nullopt;
    // Set by an Adobe segment, which comes before the frame header, and used once the frame header
    // is reached.
    bool adobeRgb = false;
    qsizetype at = 2;
    // The bound guarantees that the marker and the two length bytes behind it can be read.
    while (at + 4 <= b.size()) {
        if (uchar(b[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            // Steps one byte only, so that in FF FF C0 the second FF is read again as the start of
            // the real marker.
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        // Entropy-coded data follows a scan header and cannot be walked by segment lengths, so the
        // search ends here.
        if (marker == 0xD9 || marker == 0xDA) // end of image or scan before any frame
            return std::nullopt;
        // The length counts its own two bytes but not the marker. A value of 17 therefore means 15
        // bytes of content starting at offset 4, and the next marker lies 2 + 17 bytes on.
        const int length = bigEndian16(b, at + 2);
        if (length < 2 || at + 2 + length > b.size())
            return std::nullopt;
        const qsizetype data = at + 4;
        const int dataLength = length - 2;
        // In the Adobe segment the name (5 bytes), the version and two flag fields (2 bytes each)
        // come first, so the colour transform is byte 11. Zero means no transform: three
        // components are then plain RGB.
        if (marker == 0xEE && dataLength >= 12 && b.mid(data, 5) == "Adobe")
            adobeRgb = uchar(b[data + 11]) == 0;
        // C0 to CF are frame headers except three: C4 holds Huffman tables, C8 is reserved and CC
        // holds arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (dataLength < 6)
                return std::nullopt;
            JpegFrame f;
            f.baseline = marker == 0xC0;
            f.precision = uchar(b[data]);
            f.height = bigEndian16(b, data + 1);
            f.width = bigEndian16(b, data + 3);
            f.components = uchar(b[data + 5]);
            // Each component takes three bytes after the first six. With three components this
            // demands 15 bytes, which also covers the component ids read below at offsets 6, 9 and
            // 12.
            if (dataLength < 6 + 3 * f.components)
                return std::nullopt;
            // Some encoders write no Adobe segment and mark RGB by naming the components with the
            // letters R, G and B.
            const bool rgbIds = f.components == 3 && b[data + 6] == 'R' && b[data + 9] == 'G' && b[data + 12] == 'B';
            f.rgbCoded = f.components == 3 && (adobeRgb || rgbIds);
            return f;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// ---- Pictures ready for the data set

struct EncodedPicture {
    // The four fields must describe the same bytes: putImage writes Rows, Columns and the sample
    // count from them without looking into the JPEG again.
    QByteArray jpeg;
    int width = 0;
    int height = 0;
    int components = 3;
};

// Shrinks a picture only when a side exceeds the limit, keeping its proportions: 70000 x 1000
// becomes 65535 wide and about 936 high. Other pictures come back unchanged.
QImage withinSideLimit(const QImage& image)
{
    if (image.width() <= kMaxSide && image.height() <= kMaxSide)
        return image;
    return image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Records the sides after fitting, not those of the original image, because they have to match the
// encoded bytes. An encoder that returns nothing yields nullopt, and buildStudyFiles then leaves
// the picture out.
std::optional<EncodedPicture> encodePixels(const QImage& image)
{
    const QImage fitted = withinSideLimit(image);
    EncodedPicture picture {jpeg::encode(fitted, kJpegQuality), fitted.width(), fitted.height(), 3};
    if (picture.jpeg.isEmpty())
        return std::nullopt;
    return picture;
}

// Stored bytes that are baseline 8-bit JPEG in YCbCr or grey and decode
// are kept as they are; any other JPEG is decoded and encoded again; bytes
// that do not decode are no picture.
std::optional<EncodedPicture> preparePicture(const StudyPicture& picture)
{
    if (picture.jpeg.isEmpty())
        return picture.image.isNull() ? std::nullopt : encodePixels(picture.image);
    // Decoding comes first even when the stored bytes end up being kept: a header can look right
    // in a file whose picture data is damaged.
    const QImage decoded = jpeg::decode(picture.jpeg);
    if (decoded.isNull())
        return std::nullopt;
    const std::optional<JpegFrame> frame = readJpegFrame(picture.jpeg);
    // The header must also agree with the decoded sides, since Rows and Columns are taken from it.
    // Keeping the bytes spares the picture a second lossy compression; if a single condition
    // fails, the decoded pixels are encoded anew.
    const bool keep = frame && frame->baseline && frame->precision == 8 && !frame->rgbCoded
                      && (frame->components == 3 || frame->components == 1) && frame->width == decoded.width()
                      && frame->height == decoded.height();
    if (!keep)
        return encodePixels(decoded);
    return EncodedPicture {picture.jpeg, frame->width, frame->height, frame->components};
}

// ---- Values

QString dicomDate(const QDate& date)
{
    // An invalid date becomes an empty value, so the attribute is still written but without
    // content; 5 March 2024 becomes 20240305.
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString dicomTime(const QTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("HHmmss")) : QString();
}

// One line of text as a string value holds it: control characters become
// blanks, a backslash (the value separator) its full-width form, and the
// text is cut to `maxChars` without splitting a character.
QString oneLineValue(const QString& text, int maxChars)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QLatin1Char(' ');
        else if (c == QLatin1Char('\\'))
            out += QChar(0xFF3C);
        else
            out += c;
    }
    // Trimming comes before the length check, so blanks at the ends do not use up room.
    out = out.trimmed();
    if (out.size() > maxChars) {
        // Lengths count UTF-16 units. With a limit of 64, a high surrogate at index 63 would lose
        // its partner, so the text is cut to 63 instead.
        qsizetype cut = maxChars;
        if (out[cut - 1].isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    return out;
}

// Any number other than 1 and 2 gives an empty string, which is written as an attribute without a
// value.
QString sexCode(int sex)
{
    switch (sex) {
    case 1:
        return QStringLiteral("M");
    case 2:
        return QStringLiteral("F");
    default:
        return QString();
    }
}

// Whether a text of the study would hold the byte 0x5C in GB18030: the
// second byte of some characters, which every reader takes for the value
// separator "\" and so splits the name. Such a study is written in UTF-8.
bool splitsInGb18030(const StudyInput& input)
{
    const Examination& exam = input.exam;
    for (const QString& text : {exam.name, exam.patientId, exam.referrer, exam.examiner, exam.accessionNumber,
                                input.studyId, input.studyDescription, input.documentTitle}) {
        if (gbk::fromUnicode(oneLineValue(text, 1024)).contains('\\'))
            return true;
    }
    return false;
}

// Writes attributes into a data set, texts encoded in the study's
// character set; remembers the first failure.
class Attributes {
public:
    // Keeps a reference to the data set, so the DcmFileFormat that owns it must outlive this
    // object.
    Attributes(DcmItem& item, NameCharset charset) : m_item(item), m_charset(charset) {}

    // Codes, dates, times, numbers and UIDs: ASCII as they are.
    void plain(const DcmTagKey& tag, const QString& value)
    {
        // Characters outside Latin-1 would be replaced here, so names and descriptions belong in
        // text().
        const QByteArray bytes = value.toLatin1();
        keep(m_item.putAndInsertString(DcmTag(tag), bytes.constData(), Uint32(bytes.size())));
    }
    // A text in the character set, one line, at most `maxChars` characters.
    void text(const DcmTagKey& tag, const QString& value, int maxChars)
    {
        const QString line = oneLineValue(value, maxChars);
        // The cut was made in characters, before encoding: 64 Chinese characters stay whole
        // although they take 192 bytes in UTF-8.
        const QByteArray bytes = m_charset == NameCharset::Gb18030 ? gbk::fromUnicode(line) : line.toUtf8();
        keep(m_item.putAndInsertString(DcmTag(tag), bytes.constData(), Uint32(bytes.size())));
    }
    void number(const DcmTagKey& tag, Uint16 value) { keep(m_item.putAndInsertUint16(DcmTag(tag), value)); }
    void emptySequence(const DcmTagKey& tag) { keep(m_item.insertEmptyElement(DcmTag(tag))); }
    void bytes(const DcmTagKey& tag, const QByteArray& value)
    {
        keep(m_item.putAndInsertUint8Array(DcmTag(tag), reinterpret_cast<const Uint8*>(value.constData()),
                                           (unsigned long)value.size()));
    }
    // Replaces an element with the same tag; once inserted, the element belongs to the data set,
    // which frees it.
    void insert(DcmElement* element) { keep(m_item.insert(element, true)); }

    bool ok() const { return m_status.good(); }
    QString reason() const { return QString::fromLatin1(m_status.text()); }

private:
    // Later writes still run after a failure but cannot overwrite its reason, so callers may write
    // a whole group of attributes and ask ok() once at the end.
    void keep(const OFCondition& status)
    {
        if (m_status.good() && status.bad())
            m_status = status;
    }

    DcmItem& m_item;
    NameCharset m_charset;
    OFCondition m_status = EC_Normal;
};

// What every file of the study carries.
struct Shared {
    // References, not copies: a Shared may only live as long as the arguments of buildStudyFiles.
    const StudyInput& input;
    const StudyOptions& options;
    QDateTime created;
};

void putPatientAndStudy(Attributes& a, const Shared& s)
{
    const Examination& exam = s.input.exam;
    const QDateTime time = exam.time.toDateTime();
    a.plain(DCM_SpecificCharacterSet, specificCharacterSet(s.options.charset));
    // The worklist's whole name with its groups ("Zhang^San=张^三") when it
    // gave one; each of the three groups holds up to 64 characters.
    a.text(DCM_PatientName, exam.personName.trimmed().isEmpty() ? exam.name : exam.personName, 3 * 64 + 2);
    a.text(DCM_PatientID, exam.patientId, 64);
    const QDate birth = s.input.birthDate.isValid()
        ? s.input.birthDate
        : QDate::fromString(exam.birthDate.trimmed(), QStringLiteral("yyyyMMdd"));
    a.plain(DCM_PatientBirthDate, dicomDate(birth));
    a.plain(DCM_PatientSex, sexCode(exam.sex));
    const QString age = patientAgeText(exam.age, exam.ageUnit);
    if (!age.isEmpty())
        a.plain(DCM_PatientAge, age);

    a.plain(DCM_StudyInstanceUID, s.input.studyUid());
    a.plain(DCM_StudyDate, dicomDate(time.date()));
    a.plain(DCM_StudyTime, dicomTime(time.time()));
    a.text(DCM_ReferringPhysicianName, exam.referrer, 64);
    a.text(DCM_StudyID, s.input.studyId, 16);
    a.text(DCM_AccessionNumber, exam.accessionNumber, 16);
    a.text(DCM_StudyDescription,
           exam.requestedProcedure.trimmed().isEmpty() ? s.input.studyDescription : exam.requestedProcedure, 64);

    a.text(DCM_Manufacturer, kManufacturer, 64);
    a.text(DCM_ManufacturerModelName, kModelName, 64);
    a.plain(DCM_InstanceCreationDate, dicomDate(s.created.date()));
    a.plain(DCM_InstanceCreationTime, dicomTime(s.created.time()));
}

void putSeries(Attributes& a, const Shared& s, const QString& modality, const QString& seriesUid, int number,
               const QString& description)
{
    const QDateTime time = s.input.exam.time.toDateTime();
    a.plain(DCM_Modality, modality);
    a.plain(DCM_SeriesInstanceUID, seriesUid);
    a.plain(DCM_SeriesNumber, QString::number(number));
    a.plain(DCM_SeriesDate, dicomDate(time.date()));
    a.plain(DCM_SeriesTime, dicomTime(time.time()));
    a.text(DCM_SeriesDescription, description, 64);
    if (modality == QLatin1String("US")) {
        // Only the image series has these: the encapsulated document's
        // series holds no performing physician, and Laterality is present
        // (empty: the picture names no side) wherever the series may show
        // a paired body part.
        a.text(DCM_PerformingPhysicianName, s.input.exam.examiner, 64);
        a.plain(DCM_Laterality, QString());
    }
}

// The class and instance UID written here must equal those in the returned StudyFile, and
// saveDataset has the meta header made from them.
void putInstance(Attributes& a, const Shared& s, const QString& sopClass, const QString& sopInstance, int number)
{
    const QDateTime time = s.input.exam.time.toDateTime();
    a.plain(DCM_SOPClassUID, sopClass);
    a.plain(DCM_SOPInstanceUID, sopInstance);
    a.plain(DCM_InstanceNumber, QString::number(number));
    a.plain(DCM_ContentDate, dicomDate(time.date()));
    a.plain(DCM_ContentTime, dicomTime(time.time()));
}

// The JPEG bytes as the single fragment of encapsulated pixel data, after
// an empty offset table; a fragment has an even length.
DcmPixelData* encapsulatedJpeg(const QByteArray& jpegBytes)
{
    // Works on a copy, so the padding byte does not reach the picture whose size putImage uses for
    // the compression ratio.
    QByteArray even = jpegBytes;
    if (even.size() % 2 != 0)
        even.append('\0');
    auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    // The offset table must be the first item of the sequence, even when empty; a reader would
    // otherwise take the JPEG fragment for it.
    sequence->insert(new DcmPixelItem(DCM_PixelItemTag));
    auto* fragment = new DcmPixelItem(DCM_PixelItemTag);
    fragment->putUint8Array(reinterpret_cast<const Uint8*>(even.constData()), (unsigned long)even.size());
    sequence->insert(fragment);
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    // The pixel data takes over the sequence and its items. The syntax named here has to match the
    // one buildStudyFiles passes to saveDataset, as the bytes are written without recoding.
    pixelData->putOriginalRepresentation(EXS_JPEGProcess1, nullptr, sequence);
    return pixelData;
}

bool putImage(Attributes& a, const EncodedPicture& picture)
{
    const bool colour = picture.components == 3;
    // Two values separated by a backslash. This needs plain(), because text() would turn the
    // separator into a full-width character.
    a.plain(DCM_ImageType, QStringLiteral("DERIVED\\PRIMARY"));
    a.plain(DCM_PatientOrientation, QString());
    a.number(DCM_SamplesPerPixel, Uint16(picture.components));
    a.plain(DCM_PhotometricInterpretation, colour ? QStringLiteral("YBR_FULL_422") : QStringLiteral("MONOCHROME2"));
    // Planar configuration has a meaning only with more than one sample per pixel, so grey images
    // go without it.
    if (colour)
        a.number(DCM_PlanarConfiguration, 0);
    // The casts lose nothing: encoded pictures were fitted to the side limit, and kept ones have
    // sides read from 16-bit header fields.
    a.number(DCM_Rows, Uint16(picture.height));
    a.number(DCM_Columns, Uint16(picture.width));
    a.number(DCM_BitsAllocated, 8);
    a.number(DCM_BitsStored, 8);
    a.number(DCM_HighBit, 7);
    a.number(DCM_PixelRepresentation, 0);
    // Computed as double, since 65535 x 65535 x 3 does not fit an int. A picture of 800 x 600 in
    // colour has 1440000 bytes; stored in 144000 bytes its ratio is written as 10.00. The divisor
    // is not zero, as pictures without bytes never get here.
    const double pixelBytes = double(picture.width) * picture.height * picture.components;
    a.plain(DCM_LossyImageCompression, QStringLiteral("01"));
    a.plain(DCM_LossyImageCompressionRatio, QString::number(pixelBytes / double(picture.jpeg.size()), 'f', 2));
    a.plain(DCM_LossyImageCompressionMethod, QStringLiteral("ISO_10918_1"));
    a.insert(encapsulatedJpeg(picture.jpeg));
    return a.ok();
}

// Returns nothing; the caller has to check ok() before saving.
void putReport(Attributes& a, const StudyInput& input)
{
    // The document is padded to an even length; its length says where
    // the PDF itself ends.
    QByteArray even = input.reportPdf;
    if (even.size() % 2 != 0)
        even.append('\0');
    a.plain(DCM_ConversionType, QStringLiteral("WSD"));
    a.plain(DCM_BurnedInAnnotation, QStringLiteral("YES"));
    a.plain(DCM_AcquisitionDateTime, QString());
    a.text(DCM_DocumentTitle, input.documentTitle, 1024);
    a.emptySequence(DCM_ConceptNameCodeSequence);
    a.plain(DCM_MIMETypeOfEncapsulatedDocument, QStringLiteral("application/pdf"));
    a.bytes(DCM_EncapsulatedDocument, even);
    // Takes the size of the original, not of the padded copy: a PDF of 1001 bytes is stored as
    // 1002 with the length 1001.
    a.plain(DCM_EncapsulatedDocumentLength, QString::number(input.reportPdf.size()));
}

bool saveDataset(DcmFileFormat& file, E_TransferSyntax syntax, const QString& path, QString* error)
{
    QString dcmtkReason;
    const bool written = atomicfile::writeWith(path, [&](const QString& part) {
        const OFCondition status = file.saveFile(OFFilename(QFile::encodeName(part).constData()), syntax,
                                                 EET_ExplicitLength, EGL_recalcGL, EPD_noChange, 0, 0,
                                                 EWM_createNewMeta);
        if (status.bad())
            dcmtkReason = QString::fromLatin1(status.text());
        return status.good();
    }, error);
    if (!written && error && !dcmtkReason.isEmpty())
        *error += QStringLiteral(": ") + dcmtkReason;
    return written;
}

} // namespace

QString patientAgeText(const QString& age, int ageUnit)
{
    static const char units[] = {'Y', 'M', 'D'};
    if (ageUnit < 0 || ageUnit > 2)
        return QString();
    bool ok = false;
    // Blanks around the number are accepted: " 6 " with unit 1 gives 006M. The upper limit is 999
    // because a DICOM age has exactly three digits before its unit letter.
    const int value = age.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 999)
        return QString();
    return QStringLiteral("%1%2").arg(value, 3, 10, QLatin1Char('0')).arg(QLatin1Char(units[ageUnit]));
}

std::optional<QList<StudyFile>> buildStudyFiles(const StudyInput& input, const StudyOptions& options,
                                                const QString& folder, QString* error)
{
    auto fail = [&](const QString& reason, const QList<StudyFile>& written) -> std::optional<QList<StudyFile>> {
        for (const StudyFile& file : written)
            QFile::remove(file.path);
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!isValidUid(input.studyUid()))
        return fail(QStringLiteral("“%1”不是有效的检查实例号").arg(input.studyUid()), {});
    QList<EncodedPicture> pictures;
    QStringList pictureUids; // beside `pictures`
    qsizetype given = 0;
    for (const StudyPicture& picture : input.pictures) {
        if (picture.isEmpty())
            continue;
        const QString kept = input.imageInstanceUids.value(given++);
        if (auto encoded = preparePicture(picture)) {
            pictures.append(*encoded);
            pictureUids << (isValidUid(kept) ? kept : newUid(options.uidRoot));
        }
    }
    if (pictures.isEmpty() && input.reportPdf.isEmpty())
        return fail(QStringLiteral("没有可发送的图像或报告"), {});
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("无法建立文件夹 %1").arg(folder), {});

    StudyOptions written = options;
    if (written.charset == NameCharset::Gb18030 && written.utf8ForSplitNames && splitsInGb18030(input))
        written.charset = NameCharset::Utf8;
    const Shared shared {input, written, QDateTime::currentDateTime()};
    QList<StudyFile> files;
    const auto keptOrNew = [&](const QString& uid) { return isValidUid(uid) ? uid : newUid(options.uidRoot); };
    const QString imageSeries = keptOrNew(input.imageSeriesUid);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QString& instance = pictureUids[i];
        DcmFileFormat file;
        Attributes a(*file.getDataset(), written.charset);
        putPatientAndStudy(a, shared);
        putSeries(a, shared, QStringLiteral("US"), imageSeries, 1, QStringLiteral("超声图像"));
        putInstance(a, shared, kUltrasoundImageStorage, instance, int(i) + 1);
        if (!putImage(a, pictures[i]))
            return fail(QStringLiteral("无法生成图像文件：") + a.reason(), files);
        const QString path = QDir(folder).filePath(instance + QStringLiteral(".dcm"));
        QString reason;
        if (!saveDataset(file, EXS_JPEGProcess1, path, &reason))
            return fail(reason, files);
        files.append({path, kUltrasoundImageStorage, instance});
    }
    if (!input.reportPdf.isEmpty()) {
        const QString instance = keptOrNew(input.reportInstanceUid);
        DcmFileFormat file;
        Attributes a(*file.getDataset(), written.charset);
        putPatientAndStudy(a, shared);
        putSeries(a, shared, QStringLiteral("DOC"), keptOrNew(input.reportSeriesUid), 2, QStringLiteral("超声报告"));
        putInstance(a, shared, kEncapsulatedPdfStorage, instance, 1);
        putReport(a, input);
        if (!a.ok())
            return fail(QStringLiteral("无法生成报告文件：") + a.reason(), files);
        const QString path = QDir(folder).filePath(instance + QStringLiteral(".dcm"));
        QString reason;
        if (!saveDataset(file, EXS_LittleEndianExplicit, path, &reason))
            return fail(reason, files);
        files.append({path, kEncapsulatedPdfStorage, instance});
    }
    return files;
}

} // namespace wolan::dicom
