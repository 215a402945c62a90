// The Modality Worklist C-FIND and the reading of its answers.
#include "dicom/worklist.h"

#include "dicom/association.h"
#include "dicom/dicom_text.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrobow.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

#include <sys/mman.h>
#include <unistd.h>

namespace wolan::dicom {

namespace {

// Counts pending answers, whether or not they could be read. Answer 5000 is still taken; answer
// 5001 fails the whole query, and the entries collected by then are not handed out.
constexpr int kMostAnswers = 5000;
// 4 MiB, or 4194304 bytes, checked by entriesFromBytes() before anything is written or parsed.
// Answers that arrive over an association do not pass through this check.
constexpr qsizetype kLargestDatasetBytes = 4 * 1024 * 1024;
// The longest text kept from a value; DICOM allows 64 characters for these.
constexpr qsizetype kLongestText = 1024;
// The longest value read (bytes); DICOM allows 64 characters (PN: 64 per
// group), so anything longer is broken.
constexpr Uint32 kLongestValueBytes = 64 * 1024;

// The prefix for a query that failed as a whole. checkQuery() returns its reason bare, so that
// queryWorklist() can add the prefix and saveWorklistQuery() can do without it.
QString failedQuery(const QString& reason)
{
    return QStringLiteral("工作列表查询失败：") + reason;
}

// The raw bytes of a string element, whole (every value, backslashes and
// all): a byte-wise split would cut GB18030 characters. Absent or empty:
// an empty array. False, with `why`, when the element is there but holds no
// text or far too much.
bool rawText(DcmItem& item, const DcmTagKey& key, QByteArray* bytes, QString* why = nullptr)
{
    // Cleared before anything else, so an array reused for several keys, as in isForQuery(), never
    // keeps the value of the key before.
    bytes->clear();
    // Set in advance for the refusals below that give no reason of their own. It is also left
    // behind on success, so `why` means something only when false is returned.
    if (why)
        *why = QStringLiteral("不是文字");
    DcmElement* element = nullptr;
    // OFFalse keeps the search on this level: a key that stands only inside a nested sequence
    // counts as absent here.
    if (item.findAndGetElement(key, element, OFFalse).bad() || !element)
        return true;
    // Tested before the element's type, so a zero-length element counts as empty even if its type
    // is not text.
    if (element->getLength() == 0)
        return true;
    // Longer than any of these values may be: not loaded at all.
    if (element->getLength() > kLongestValueBytes) {
        if (why)
            *why = QStringLiteral("值过长（%1 字节）").arg(element->getLength());
        return false;
    }
    const DcmEVR vr = element->ident();
    // An element of unknown type (UN) may still hold text, so its bytes are taken as they stand
    // and judged later by the decoder. The length comes from the element because such data has no
    // terminating NUL to rely on.
    if (vr == EVR_UN || vr == EVR_OB) {
        Uint8* data = nullptr;
        if (element->getUint8Array(data).bad() || !data)
            return false;
        *bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(element->getLength()));
        return true;
    }
    if (!element->isaString())
        return false;
    // The variant with a length is used so that the text does not end at the first NUL inside it.
    // `data` may stay null on success, which leaves the array empty.
    char* data = nullptr;
    Uint32 length = 0;
    if (element->getString(data, length).bad())
        return false;
    if (data)
        *bytes = QByteArray(data, qsizetype(length));
    return true;
}

// Control characters (none belongs in these values) become spaces; spaces
// and NUL padding go.
QString cleanLine(QString text)
{
    // An ISO 2022 escape sequence left in a value (a provider that declared
    // no code extensions but wrote them, "\x1b$)A王") is no part of the
    // text: ESC, its intermediate bytes and its final byte go.
    static const QRegularExpression escape(QStringLiteral("\x1b[\x20-\x2f]*[\x30-\x7e]?"));
    text.remove(escape);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    text = text.trimmed();
    if (text.size() > kLongestText)
        text.truncate(kLongestText);
    return text;
}

// Reads fields' texts ("" when absent). False with `error` naming the
// field when one cannot be read.
class FieldReader {
public:
    // Keeps references to the item and the decoder, so both must outlive the reader. One reader
    // serves one item; the procedure step gets its own because its character set may differ.
    FieldReader(DcmItem& item, const TextDecoder& decoder, QString* error)
        : m_item(item), m_decoder(decoder), m_error(error)
    {
    }

    // Fetches the whole value, decodes it and only then cleans it. On failure `*text` is left as
    // it was and the error names the field; callers are expected to give up on the entry.
    bool read(const DcmTagKey& key, const QString& field, QString* text, TextKind kind = TextKind::Plain)
    {
        QByteArray bytes;
        QString why;
        if (!rawText(m_item, key, &bytes, &why))
            return refuse(field, why);
        const auto decoded = m_decoder.decode(bytes, kind, &why);
        if (!decoded)
            return refuse(field, why);
        *text = cleanLine(*decoded);
        return true;
    }

    // The first value of a value that may hold several.
    bool readFirst(const DcmTagKey& key, const QString& field, QString* text)
    {
        // The split has to follow the decoding, since the second byte of a GB18030 character can
        // equal a backslash. "M\F" gives "M", and "\F" gives an empty text because the first value
        // is empty.
        if (!read(key, field, text))
            return false;
        *text = text->section(QLatin1Char('\\'), 0, 0).trimmed();
        return true;
    }

    // Returns false in every case, so a caller can return its result directly. readEntry() also
    // uses it for values that could be read but make no sense, which gives both kinds of error the
    // same form.
    bool refuse(const QString& field, const QString& why)
    {
        if (m_error)
            *m_error = QStringLiteral("%1：%2").arg(field, why);
        return false;
    }

private:
    DcmItem& m_item;
    const TextDecoder& m_decoder;
    QString* m_error;
};

// DA: YYYYMMDD, or the older YYYY.MM.DD. Empty: an invalid date and true.
bool parseDate(const QString& text, QDate* date)
{
    *date = QDate();
    // True here means "nothing wrong", not "there is a date". A caller that needs a date must also
    // test isValid(), as readEntry() does for the scheduled day but not for the birth date.
    if (text.isEmpty())
        return true;
    // Each dot is optional on its own. The pattern checks only the number of digits; whether the
    // day exists is left to QDate.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})\\.?(\\d{2})\\.?(\\d{2})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return false;
    *date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // 20230230 fits the pattern but is no day, so it is refused. A real day before the year 1800
    // is refused too, although `*date` then holds a valid date: look at the result before using
    // it.
    return date->isValid() && date->year() >= 1800;
}

// TM: HH, HHMM, HHMMSS, HHMMSS.FFFFFF, or the older HH:MM:SS. Empty: an
// invalid time and true. A leap second (60) reads as 59.
bool parseTime(const QString& text, QTime* time)
{
    *time = QTime();
    if (text.isEmpty())
        return true;
    // The groups are nested, so minutes need hours, seconds need minutes and a fraction needs
    // seconds. "09" and "0930" match; "093" does not.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:\\.(\\d{1,6}))?)?)?$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return false;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    if (hours > 23 || minutes > 59 || seconds > 60)
        return false;
    // QTime accepts no second 60, so 235960 becomes 23:59:59 instead of an invalid time.
    seconds = qMin(seconds, 59);
    int ms = 0;
    // The digits are a fraction, not a count of milliseconds. "5" is padded to "500000" and cut to
    // "500", which is 500 ms; unpadded it would read as 5 ms. "123456" gives 123 ms, cut and not
    // rounded.
    if (!match.captured(4).isEmpty())
        ms = (match.captured(4) + QStringLiteral("00000")).left(3).toInt();
    *time = QTime(hours, minutes, seconds, ms);
    return time->isValid();
}

// Digits in groups separated by single dots, with no leading zero in a group of several digits:
// "1.2.840" passes, while "1.02", "1..2" and "1.2." do not. The length is tested first, so the
// pattern never runs over more than 64 characters.
bool isUid(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*))*$"));
    return text.size() <= 64 && form.match(text).hasMatch();
}

// (0008,0005) of `item`, or `inherited` when the item has none.
std::optional<TextDecoder> decoderFor(DcmItem& item, const std::optional<TextDecoder>& inherited, QString* error)
{
    DcmElement* element = nullptr;
    // Only an absent element falls back to `inherited`. An element that is there but empty goes on
    // to forCharacterSet() with an empty value, so an empty one in the step overrides the
    // character set of the identifier.
    if (item.findAndGetElement(DCM_SpecificCharacterSet, element, OFFalse).bad() || !element) {
        if (inherited)
            return inherited;
        return TextDecoder::forCharacterSet(QByteArray(), error);
    }
    QByteArray value;
    if (!rawText(item, DCM_SpecificCharacterSet, &value)) {
        if (error)
            *error = QStringLiteral("字符集（0008,0005）不是文字");
        return std::nullopt;
    }
    return TextDecoder::forCharacterSet(value, error);
}

std::optional<WorklistEntry> readEntry(DcmItem& identifier, QString* error)
{
    const auto decoder = decoderFor(identifier, std::nullopt, error);
    if (!decoder)
        return std::nullopt;
    FieldReader fields(identifier, *decoder, error);
    WorklistEntry entry;
    QString sex, birth, uid, referrer;
    if (!fields.read(DCM_PatientName, QStringLiteral("患者姓名"), &entry.personName, TextKind::PersonName)
        || !fields.readFirst(DCM_PatientSex, QStringLiteral("性别"), &sex)
        || !fields.readFirst(DCM_PatientBirthDate, QStringLiteral("出生日期"), &birth)
        || !fields.read(DCM_PatientID, QStringLiteral("患者 ID"), &entry.patientId)
        || !fields.read(DCM_AccessionNumber, QStringLiteral("检查号"), &entry.accessionNumber)
        || !fields.readFirst(DCM_StudyInstanceUID, QStringLiteral("检查实例 UID"), &uid)
        || !fields.read(DCM_RequestedProcedureDescription, QStringLiteral("检查项目"), &entry.requestedProcedure)
        || !fields.read(DCM_ReferringPhysicianName, QStringLiteral("申请医生"), &referrer, TextKind::PersonName)
        || !fields.read(DCM_RequestingService, QStringLiteral("申请科室"), &entry.department))
        return std::nullopt;
    entry.name = shownPersonName(entry.personName);
    entry.referringPhysician = shownPersonName(referrer);
    sex = sex.toUpper();
    entry.sex = sex == QLatin1String("M") ? 1 : sex == QLatin1String("F") ? 2 : 0;
    // A birth date that is no date is as none: the entry is shown, its age
    // empty.
    if (!parseDate(birth, &entry.birthDate))
        entry.birthDate = QDate();
    if (!uid.isEmpty() && !isUid(uid)) {
        fields.refuse(QStringLiteral("检查实例 UID"), QStringLiteral("“%1”不是 UID").arg(uid.left(80)));
        return std::nullopt;
    }
    entry.studyInstanceUid = uid;

    // The scheduled procedure step: its first item, which may name a
    // character set of its own.
    DcmItem* step = nullptr;
    if (identifier.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).bad() || !step) {
        fields.refuse(QStringLiteral("预约检查步骤（0040,0100）"), QStringLiteral("缺少或不是序列"));
        return std::nullopt;
    }
    const auto stepDecoder = decoderFor(*step, decoder, error);
    if (!stepDecoder)
        return std::nullopt;
    FieldReader stepFields(*step, *stepDecoder, error);
    QString startDate, startTime, stepDescription;
    if (!stepFields.readFirst(DCM_ScheduledProcedureStepStartDate, QStringLiteral("预约日期"), &startDate)
        || !stepFields.readFirst(DCM_ScheduledProcedureStepStartTime, QStringLiteral("预约时间"), &startTime)
        || !stepFields.read(DCM_ScheduledProcedureStepDescription, QStringLiteral("检查步骤描述"), &stepDescription))
        return std::nullopt;
    QDate date;
    QTime time;
    if (!parseDate(startDate, &date) || !date.isValid()) {
        stepFields.refuse(QStringLiteral("预约日期"), startDate.isEmpty() ? QStringLiteral("没有给出")
                                                                      : QStringLiteral("“%1”不是日期").arg(startDate.left(40)));
        return std::nullopt;
    }
    if (!parseTime(startTime, &time)) {
        stepFields.refuse(QStringLiteral("预约时间"), QStringLiteral("“%1”不是时间").arg(startTime.left(40)));
        return std::nullopt;
    }
    entry.scheduledStart = QDateTime(date, time.isValid() ? time : QTime(0, 0));
    if (entry.requestedProcedure.isEmpty())
        entry.requestedProcedure = stepDescription;
    return entry;
}

// What the step says about itself, to leave out answers for another day or
// modality. Unreadable or absent values do not count against the answer.
bool isForQuery(DcmItem& identifier, const WorklistEntry& entry, const WorklistQuery& query, const QString& modality)
{
    // readEntry() has already made sure that this date is valid, so it can be compared directly.
    if (entry.scheduledStart.date() != query.date)
        return false;
    DcmItem* step = nullptr;
    if (identifier.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).bad() || !step)
        return true;
    QByteArray bytes;
    if (rawText(*step, DCM_Modality, &bytes)) {
        // `modality` comes trimmed and in upper case from checkQuery(), so only the answer's side
        // is brought into that form here: "us " matches "US".
        const QString given = QString::fromLatin1(bytes).trimmed().toUpper();
        if (!given.isEmpty() && given != modality)
            return false;
    }
    if (rawText(*step, DCM_ScheduledStationAETitle, &bytes)) {
        const QStringList titles = QString::fromLatin1(bytes).split(QLatin1Char('\\'));
        // `any` tells whether a station is named at all, `ours` whether this one is among them.
        // For the station US2, "US1\US2" is kept, "CT1" is left out, and a list of blanks is kept
        // because it names nobody.
        bool any = false, ours = false;
        for (const QString& title : titles) {
            const QString trimmed = title.trimmed();
            any = any || !trimmed.isEmpty();
            ours = ours || trimmed.compare(query.ownAeTitle.trimmed(), Qt::CaseInsensitive) == 0;
        }
        if (any && !ours)
            return false;
    }
    return true;
}

QString statusReason(Uint16 status)
{
    // Padded to four digits after the conversion: 0x0122 gives "122", then "0122", then "0x0122".
    // Only the digits are put in upper case, so the "x" stays small.
    const QString code = QStringLiteral("0x") + QString::number(status, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (status == 0xFE00)
        return QStringLiteral("对方取消了查询");
    if (status == 0xA700)
        return QStringLiteral("对方资源不足（状态 %1）").arg(code);
    if (status == 0xA900)
        return QStringLiteral("对方认为查询条件与工作列表服务不符（状态 %1）").arg(code);
    if (status == 0x0122)
        return QStringLiteral("对方不支持工作列表查询（状态 %1）").arg(code);
    // Compares the top four bits only, so C000 to CFFF share this text; the code in brackets still
    // tells them apart.
    if ((status & 0xF000) == 0xC000)
        return QStringLiteral("对方无法处理查询（状态 %1）").arg(code);
    return QStringLiteral("对方报告查询失败（状态 %1）").arg(code);
}

// The C-FIND SCU: each answer is read as it comes, so that a long list is
// never held twice and the count and time stay bounded.
class WorklistScu : public Scu {
public:
    // queryWorklist() must fill in `query`, `modality` and `end` before it sends the request,
    // since the handler below reads them with the first pending answer.
    WorklistQuery query;
    QString modality;
    // On the steady clock, so a change of the system time neither shortens nor extends the query.
    std::chrono::steady_clock::time_point end;

    QList<WorklistEntry> entries;
    int answers = 0;
    int unreadable = 0;
    int assumedCharset = 0; // answers read in the query's character set, having declared none
    QString firstProblem;
    QString failure; // the query as a whole failed (status, too many answers)

    OFCondition handleFINDResponse(const T_ASC_PresentationContextID, QRResponse* response,
                                   OFBool& waitForNextResponse) override
    {
        waitForNextResponse = OFFalse;
        if (!response)
            return EC_IllegalParameter;
        const Uint16 status = response->m_status;
        if (status == 0x0000)
            return EC_Normal; // the last answer: success
        if (status != 0xFF00 && status != 0xFF01) {
            failure = statusReason(status);
            if (response->m_statusDetail) {
                const char* comment = nullptr;
                if (response->m_statusDetail->findAndGetString(DCM_ErrorComment, comment).good() && comment) {
                    const QString text = cleanLine(QString::fromLatin1(comment)).left(200);
                    if (!text.isEmpty())
                        failure += QStringLiteral("：") + text;
                }
            }
            return EC_Normal;
        }
        if (++answers > kMostAnswers) {
            failure = QStringLiteral("对方返回了超过 %1 条预约，已中断").arg(kMostAnswers);
            return EC_Normal;
        }
        if (std::chrono::steady_clock::now() > end) {
            failure = QStringLiteral("查询用时过长，已中断");
            return EC_Normal;
        }
        waitForNextResponse = OFTrue;
        QString why;
        std::optional<WorklistEntry> entry;
        if (response->m_dataset) {
            entry = entryFromDataset(*response->m_dataset, &why);
            // An answer without (0008,0005) whose texts are not ASCII: the
            // provider dropped the set the query asked in, which is what it
            // most likely answered in.
            DcmElement* declared = nullptr;
            if (!entry && response->m_dataset->findAndGetElement(DCM_SpecificCharacterSet, declared, OFFalse).bad()) {
                response->m_dataset->putAndInsertString(DCM_SpecificCharacterSet,
                                                        specificCharacterSet(query.charset).toLatin1().constData());
                QString again;
                entry = entryFromDataset(*response->m_dataset, &again);
                if (entry)
                    ++assumedCharset;
            }
        } else {
            why = QStringLiteral("应答没有数据");
        }
        if (!entry) {
            if (unreadable++ == 0)
                firstProblem = why;
            return EC_Normal;
        }
        if (isForQuery(*response->m_dataset, *entry, query, modality))
            entries.append(std::move(*entry));
        return EC_Normal;
    }
};

// Expects upper case, which checkQuery() has applied. An empty text fails, and so does a
// backslash, which would turn the one value into a list.
bool validModality(const QString& modality)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z0-9_ ]{1,16}$"));
    return form.match(modality).hasMatch();
}

// The identifier: keys to match (date, modality, station) and every key to
// return, empty.
void buildQuery(const WorklistQuery& query, const QString& modality, DcmDataset& dataset)
{
    dataset.putAndInsertString(DCM_SpecificCharacterSet, specificCharacterSet(query.charset).toLatin1().constData());
    // An empty key matches everything and asks for the value to be returned. A provider returns
    // what was asked for, so a field newly read in readEntry() must be listed here too, or below
    // if it belongs to the step.
    for (const DcmTagKey& key :
         {DCM_AccessionNumber, DCM_ReferringPhysicianName, DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate,
          DCM_PatientSex, DCM_StudyInstanceUID, DCM_RequestingService, DCM_RequestedProcedureDescription,
          DCM_RequestedProcedureID})
        dataset.insertEmptyElement(key);
    DcmItem* step = nullptr;
    if (dataset.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() && step) {
        step->putAndInsertString(DCM_Modality, modality.toLatin1().constData());
        step->putAndInsertString(DCM_ScheduledStationAETitle, query.ownAeTitle.toLatin1().constData());
        // A single day in DA form and no range, so the provider matches exactly this day;
        // isForQuery() checks the answers against it again.
        step->putAndInsertString(DCM_ScheduledProcedureStepStartDate,
                                 query.date.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData());
        for (const DcmTagKey& key :
             {DCM_ScheduledProcedureStepStartTime, DCM_ScheduledProcedureStepDescription, DCM_ScheduledProcedureStepID})
            step->insertEmptyElement(key);
    }
}

// Returns the problem, so an empty optional means that the query may go out. `*modality` receives
// the trimmed upper-case form that the request and the filter both use; the message quotes what
// was entered.
std::optional<QString> checkQuery(const WorklistQuery& query, QString* modality)
{
    *modality = query.modality.trimmed().toUpper();
    if (!query.date.isValid())
        return QStringLiteral("没有给出查询日期");
    if (!validModality(*modality))
        return QStringLiteral("检查类型“%1”无效").arg(query.modality);
    if (!isValidAeTitle(query.ownAeTitle))
        return QStringLiteral("本机 AE 名称“%1”无效（1 到 16 个可打印 ASCII 字符，不含反斜杠）").arg(query.ownAeTitle);
    return std::nullopt;
}

} // namespace

// The common way in for answers from an association and for stored bytes, so both follow the same
// reading rules.
std::optional<WorklistEntry> entryFromDataset(DcmItem& identifier, QString* error)
{
    return readEntry(identifier, error);
}

// Reads a single dataset, so the result holds one entry at most. There is no query to compare it
// with, so isForQuery() plays no part.
WorklistResult entriesFromBytes(const QByteArray& datasetBytes)
{
    WorklistResult result;
    QString why;
    if (!prepareDcmtk(&why)) {
        result.error = why;
        return result;
    }
    if (datasetBytes.isEmpty() || datasetBytes.size() > kLargestDatasetBytes) {
        result.error = QStringLiteral("应答数据为空或过大");
        return result;
    }
    // Read from a file, not a buffer: from a buffer DCMTK allocates every
    // value at the length the bytes claim (4 GB, say) before it finds the
    // end; from a file it leaves values longer than 4 kB unread until asked
    // for, and rawText() asks for none longer than kLongestValueBytes. The
    // file lives in memory (memfd).
    const int fd = memfd_create("wolan-worklist-answer", MFD_CLOEXEC);
    // A write that stores only part of the data counts as failed too, since a cut-off dataset
    // could otherwise be parsed as if it were whole.
    if (fd < 0 || ::write(fd, datasetBytes.constData(), size_t(datasetBytes.size())) != datasetBytes.size()) {
        if (fd >= 0)
            ::close(fd);
        result.error = QStringLiteral("应答数据无法暂存");
        return result;
    }
    DcmFileFormat file;
    // DCMTK opens files by name, and this path names the memory file. Opening it anew starts at
    // the beginning, although the write left `fd` at the end.
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    // EXS_Unknown and ERM_autoDetect leave it to DCMTK to work out the encoding and whether a file
    // header comes first, so a bare dataset is read as well as a complete file.
    const OFCondition condition = file.loadFile(OFFilename(path.constData()), EXS_Unknown, EGL_noChange,
                                                DCM_MaxReadLength, ERM_autoDetect);
    if (condition.bad()) {
        ::close(fd);
        result.error = QStringLiteral("应答不是有效的 DICOM 数据：") + QString::fromLocal8Bit(condition.text()).simplified();
        return result;
    }
    DcmDataset* dataset = file.getDataset();
    // The descriptor has to stay open until the entry is read: values left in the file are fetched
    // through the same path only when rawText() asks for them.
    std::optional<WorklistEntry> entry;
    if (dataset)
        entry = entryFromDataset(*dataset, &result.error);
    else
        result.error = QStringLiteral("应答没有数据");
    ::close(fd);
    if (!entry)
        return result;
    result.ok = true;
    result.error.clear();
    result.entries.append(std::move(*entry));
    return result;
}

WorklistResult queryWorklist(const WorklistQuery& query)
{
    WorklistResult result;
    QString modality;
    if (const auto wrong = checkQuery(query, &modality)) {
        result.error = failedQuery(*wrong);
        return result;
    }
    auto owned = std::make_unique<WorklistScu>();
    WorklistScu* scu = owned.get();
    Association association(std::move(owned), query.ownAeTitle, query.provider, query.timeoutSeconds);
    const int limit = qMax(60, 6 * association.timeoutSeconds());
    association.setTotalTimeLimit(limit);
    scu->query = query;
    scu->modality = modality;
    scu->end = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    association.offer({QByteArray(uid::kWorklistFind), {}});
    if (!association.open()) {
        result.error = failedQuery(association.error());
        return result;
    }
    const T_ASC_PresentationContextID context = association.acceptedContext(uid::kWorklistFind);
    if (context == 0) {
        result.error = failedQuery(association.failure(QStringLiteral("%1 不提供工作列表查询服务").arg(query.provider.aeTitle)));
        return result;
    }
    DcmDataset identifier;
    buildQuery(query, modality, identifier);
    const OFCondition condition = scu->sendFINDRequest(context, &identifier, nullptr);
    if (condition.bad()) {
        result.error = failedQuery(association.failure(condition));
        return result;
    }
    if (!scu->failure.isEmpty()) {
        result.error = failedQuery(association.failure(scu->failure));
        return result;
    }
    association.release();

    if (scu->unreadable > 0 && scu->answers == scu->unreadable) {
        result.error = failedQuery(QStringLiteral("对方返回的 %1 条预约都无法读取（%2）").arg(scu->unreadable).arg(scu->firstProblem));
        return result;
    }
    result.ok = true;
    QStringList warnings;
    if (scu->assumedCharset > 0)
        warnings << QStringLiteral("有 %1 条预约未声明字符集，已按查询的字符集 %2 读取")
                        .arg(scu->assumedCharset)
                        .arg(specificCharacterSet(query.charset));
    if (scu->unreadable > 0)
        warnings << QStringLiteral("有 %1 条预约无法读取，未列出（%2）").arg(scu->unreadable).arg(scu->firstProblem);
    result.error = warnings.join(QStringLiteral("；"));
    result.entries = std::move(scu->entries);
    std::stable_sort(result.entries.begin(), result.entries.end(), [](const WorklistEntry& a, const WorklistEntry& b) {
        return a.scheduledStart < b.scheduledStart;
    });
    return result;
}

// Uses the same check and the same builder as queryWorklist(), so the file holds the identifier
// that a real query would send. Nothing is sent, and the error carries no query prefix.
bool saveWorklistQuery(const WorklistQuery& query, const QString& path, QString* error)
{
    QString modality;
    if (const auto wrong = checkQuery(query, &modality)) {
        if (error)
            *error = *wrong;
        return false;
    }
    prepareDcmtk();
    DcmFileFormat file;
    // The dataset belongs to `file`, so it is filled in place and needs no release of its own.
    buildQuery(query, modality, *file.getDataset());
    const OFCondition condition =
        file.saveFile(OFFilename(QFile::encodeName(path).constData()), EXS_LittleEndianExplicit);
    if (condition.bad()) {
        if (error)
            *error = QString::fromLocal8Bit(condition.text());
        return false;
    }
    return true;
}

} // namespace wolan::dicom
