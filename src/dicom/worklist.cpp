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

constexpr int kMostAnswers = 5000;
constexpr qsizetype kLargestDatasetBytes = 4 * 1024 * 1024;
// The longest text kept from a value; DICOM allows 64 characters for these.
constexpr qsizetype kLongestText = 1024;
// The longest value read (bytes); DICOM allows 64 characters (PN: 64 per
// group), so anything longer is broken.
constexpr Uint32 kLongestValueBytes = 64 * 1024;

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
    bytes->clear();
    if (why)
        *why = QStringLiteral("不是文字");
    DcmElement* element = nullptr;
    if (item.findAndGetElement(key, element, OFFalse).bad() || !element)
        return true;
    if (element->getLength() == 0)
        return true;
    // Longer than any of these values may be: not loaded at all.
    if (element->getLength() > kLongestValueBytes) {
        if (why)
            *why = QStringLiteral("值过长（%1 字节）").arg(element->getLength());
        return false;
    }
    const DcmEVR vr = element->ident();
    if (vr == EVR_UN || vr == EVR_OB) {
        Uint8* data = nullptr;
        if (element->getUint8Array(data).bad() || !data)
            return false;
        *bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(element->getLength()));
        return true;
    }
    if (!element->isaString())
        return false;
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
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    text = text.trimmed();
    if (text.size() > kLongestText)
        text.truncate(kLongestText);
    return text;
}

// Reads a field's text; "" when absent. nullopt with `error` naming the
// field when it cannot be read.
class FieldReader {
public:
    FieldReader(DcmItem& item, const TextDecoder& decoder, QString* error)
        : m_item(item), m_decoder(decoder), m_error(error)
    {
    }

    std::optional<QString> text(const DcmTagKey& key, const QString& field, TextKind kind = TextKind::Plain)
    {
        QByteArray bytes;
        QString why;
        if (!rawText(m_item, key, &bytes, &why))
            return fail(field, why);
        const auto decoded = m_decoder.decode(bytes, kind, &why);
        if (!decoded)
            return fail(field, why);
        return cleanLine(*decoded);
    }

    // The first value of a value that may hold several.
    std::optional<QString> firstValue(const DcmTagKey& key, const QString& field)
    {
        const auto all = text(key, field);
        if (!all)
            return std::nullopt;
        return all->section(QLatin1Char('\\'), 0, 0).trimmed();
    }

    std::optional<QString> fail(const QString& field, const QString& why)
    {
        if (m_error)
            *m_error = QStringLiteral("%1：%2").arg(field, why);
        return std::nullopt;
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
    if (text.isEmpty())
        return true;
    static const QRegularExpression form(QStringLiteral("^(\\d{4})\\.?(\\d{2})\\.?(\\d{2})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return false;
    *date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return date->isValid() && date->year() >= 1800;
}

// TM: HH, HHMM, HHMMSS, HHMMSS.FFFFFF, or the older HH:MM:SS. Empty: an
// invalid time and true. A leap second (60) reads as 59.
bool parseTime(const QString& text, QTime* time)
{
    *time = QTime();
    if (text.isEmpty())
        return true;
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
    seconds = qMin(seconds, 59);
    int ms = 0;
    if (!match.captured(4).isEmpty())
        ms = (match.captured(4) + QStringLiteral("00000")).left(3).toInt();
    *time = QTime(hours, minutes, seconds, ms);
    return time->isValid();
}

bool isUid(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*))*$"));
    return text.size() <= 64 && form.match(text).hasMatch();
}

// (0008,0005) of `item`, or `inherited` when the item has none.
std::optional<TextDecoder> decoderFor(DcmItem& item, const std::optional<TextDecoder>& inherited, QString* error)
{
    DcmElement* element = nullptr;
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

    const auto personName = fields.text(DCM_PatientName, QStringLiteral("患者姓名"), TextKind::PersonName);
    if (!personName)
        return std::nullopt;
    entry.personName = *personName;
    entry.name = shownPersonName(*personName);

    const auto sex = fields.firstValue(DCM_PatientSex, QStringLiteral("性别"));
    if (!sex)
        return std::nullopt;
    const QString sexCode = sex->toUpper();
    entry.sex = sexCode == QLatin1String("M") ? 1 : sexCode == QLatin1String("F") ? 2 : 0;

    const auto birth = fields.firstValue(DCM_PatientBirthDate, QStringLiteral("出生日期"));
    if (!birth)
        return std::nullopt;
    if (!parseDate(*birth, &entry.birthDate))
        return fields.fail(QStringLiteral("出生日期"), QStringLiteral("“%1”不是日期").arg(*birth)), std::nullopt;

    const auto patientId = fields.text(DCM_PatientID, QStringLiteral("患者 ID"));
    const auto accession = patientId ? fields.text(DCM_AccessionNumber, QStringLiteral("检查号")) : std::nullopt;
    const auto study = accession ? fields.firstValue(DCM_StudyInstanceUID, QStringLiteral("检查实例 UID")) : std::nullopt;
    if (!study)
        return std::nullopt;
    entry.patientId = *patientId;
    entry.accessionNumber = *accession;
    QString uid = *study;
    while (uid.endsWith(QChar(0)))
        uid.chop(1);
    if (!uid.isEmpty() && !isUid(uid))
        return fields.fail(QStringLiteral("检查实例 UID"), QStringLiteral("“%1”不是 UID").arg(uid.left(80))), std::nullopt;
    entry.studyInstanceUid = uid;

    const auto procedure = fields.text(DCM_RequestedProcedureDescription, QStringLiteral("检查项目"));
    const auto referrer =
        procedure ? fields.text(DCM_ReferringPhysicianName, QStringLiteral("申请医生"), TextKind::PersonName) : std::nullopt;
    const auto department = referrer ? fields.text(DCM_RequestingService, QStringLiteral("申请科室")) : std::nullopt;
    if (!department)
        return std::nullopt;
    entry.requestedProcedure = *procedure;
    entry.referringPhysician = shownPersonName(*referrer);
    entry.department = *department;

    // The scheduled procedure step: its first item.
    DcmItem* step = nullptr;
    if (identifier.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).bad() || !step)
        return fields.fail(QStringLiteral("预约检查步骤（0040,0100）"), QStringLiteral("缺少或不是序列")), std::nullopt;
    const auto stepDecoder = decoderFor(*step, decoder, error);
    if (!stepDecoder)
        return std::nullopt;
    FieldReader stepFields(*step, *stepDecoder, error);
    const auto startDate = stepFields.firstValue(DCM_ScheduledProcedureStepStartDate, QStringLiteral("预约日期"));
    const auto startTime =
        startDate ? stepFields.firstValue(DCM_ScheduledProcedureStepStartTime, QStringLiteral("预约时间")) : std::nullopt;
    const auto stepDescription =
        startTime ? stepFields.text(DCM_ScheduledProcedureStepDescription, QStringLiteral("检查步骤描述")) : std::nullopt;
    if (!stepDescription)
        return std::nullopt;
    QDate date;
    QTime time;
    if (!parseDate(*startDate, &date))
        return stepFields.fail(QStringLiteral("预约日期"), QStringLiteral("“%1”不是日期").arg(*startDate)), std::nullopt;
    if (!date.isValid())
        return stepFields.fail(QStringLiteral("预约日期"), QStringLiteral("没有给出")), std::nullopt;
    if (!parseTime(*startTime, &time))
        return stepFields.fail(QStringLiteral("预约时间"), QStringLiteral("“%1”不是时间").arg(*startTime)), std::nullopt;
    entry.scheduledStart = QDateTime(date, time.isValid() ? time : QTime(0, 0));
    if (entry.requestedProcedure.isEmpty())
        entry.requestedProcedure = *stepDescription;
    return entry;
}

// What the step says about itself, to leave out answers for another day or
// modality. Unreadable or absent values do not count against the answer.
bool isForQuery(DcmItem& identifier, const WorklistEntry& entry, const WorklistQuery& query, const QString& modality)
{
    if (entry.scheduledStart.date() != query.date)
        return false;
    DcmItem* step = nullptr;
    if (identifier.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).bad() || !step)
        return true;
    QByteArray bytes;
    if (rawText(*step, DCM_Modality, &bytes)) {
        const QString given = QString::fromLatin1(bytes).trimmed().toUpper();
        if (!given.isEmpty() && given != modality)
            return false;
    }
    if (rawText(*step, DCM_ScheduledStationAETitle, &bytes)) {
        const QStringList titles = QString::fromLatin1(bytes).split(QLatin1Char('\\'));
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
    const QString code = QStringLiteral("0x%1").arg(status, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
    if (status == 0xFE00)
        return QStringLiteral("对方取消了查询");
    if (status == 0xA700)
        return QStringLiteral("对方资源不足（状态 %1）").arg(code);
    if (status == 0xA900)
        return QStringLiteral("对方认为查询条件与工作列表服务不符（状态 %1）").arg(code);
    if (status == 0x0122)
        return QStringLiteral("对方不支持工作列表查询（状态 %1）").arg(code);
    if ((status & 0xF000) == 0xC000)
        return QStringLiteral("对方无法处理查询（状态 %1）").arg(code);
    return QStringLiteral("对方报告查询失败（状态 %1）").arg(code);
}

// The C-FIND SCU: each answer is read as it comes, so that a long list is
// never held twice and the count and time stay bounded.
class WorklistScu : public Scu {
public:
    WorklistQuery query;
    QString modality;
    std::chrono::steady_clock::time_point end;

    QList<WorklistEntry> entries;
    int answers = 0;
    int unreadable = 0;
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
        if (response->m_dataset)
            entry = entryFromDataset(*response->m_dataset, &why);
        else
            why = QStringLiteral("应答没有数据");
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
    for (const DcmTagKey& key :
         {DCM_AccessionNumber, DCM_ReferringPhysicianName, DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate,
          DCM_PatientSex, DCM_StudyInstanceUID, DCM_RequestingService, DCM_RequestedProcedureDescription,
          DCM_RequestedProcedureID})
        dataset.insertEmptyElement(key);
    DcmItem* step = nullptr;
    if (dataset.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good() && step) {
        step->putAndInsertString(DCM_Modality, modality.toLatin1().constData());
        step->putAndInsertString(DCM_ScheduledStationAETitle, query.ownAeTitle.toLatin1().constData());
        step->putAndInsertString(DCM_ScheduledProcedureStepStartDate,
                                 query.date.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData());
        for (const DcmTagKey& key :
             {DCM_ScheduledProcedureStepStartTime, DCM_ScheduledProcedureStepDescription, DCM_ScheduledProcedureStepID})
            step->insertEmptyElement(key);
    }
}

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

std::optional<WorklistEntry> entryFromDataset(DcmItem& identifier, QString* error)
{
    return readEntry(identifier, error);
}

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
    if (fd < 0 || ::write(fd, datasetBytes.constData(), size_t(datasetBytes.size())) != datasetBytes.size()) {
        if (fd >= 0)
            ::close(fd);
        result.error = QStringLiteral("应答数据无法暂存");
        return result;
    }
    DcmFileFormat file;
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    const OFCondition condition = file.loadFile(OFFilename(path.constData()), EXS_Unknown, EGL_noChange,
                                                DCM_MaxReadLength, ERM_autoDetect);
    if (condition.bad()) {
        ::close(fd);
        result.error = QStringLiteral("应答不是有效的 DICOM 数据：") + QString::fromLocal8Bit(condition.text()).simplified();
        return result;
    }
    DcmDataset* dataset = file.getDataset();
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
    if (scu->unreadable > 0)
        result.error = QStringLiteral("有 %1 条预约无法读取，未列出（%2）").arg(scu->unreadable).arg(scu->firstProblem);
    result.entries = std::move(scu->entries);
    std::stable_sort(result.entries.begin(), result.entries.end(), [](const WorklistEntry& a, const WorklistEntry& b) {
        return a.scheduledStart < b.scheduledStart;
    });
    return result;
}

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
