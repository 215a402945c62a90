/*
 * Turns a stored examination into DICOM files, places them in the send queue for the PACS and
 * shows the state of the study on the record page. Both the automatic path after saving and the
 * manual one end in queueExamination(): it reads the row, lets a worker thread draw the report and
 * build the files in a staging folder, and returns to the application's thread to enqueue them.
 * The study UID links the row, the queue entry and the status line, so it has to come out the same
 * in all three places. Without a usable archive in the settings nothing is queued.
 */
#include "app/pacs_sending.h"

#include "app/hint_line.h"
#include "dicom/dicom_uid.h"
#include "dicom/study_files.h"
#include "records/schema.h"
#include "records/widgets/record_page.h"
#include "report/report_layout.h"
#include "report/report_pdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <QUuid>

namespace wolan {

namespace {

const QString kQueueFolder = QStringLiteral("DICOM发送队列");
// Wiped whenever a PacsSending is constructed, so nothing lasting may be kept here and the name
// must differ from the queue's.
const QString kStagingFolder = QStringLiteral("DICOM待发");

// Settings that are incomplete or have a problem yield a default-constructed value, so the queue
// is not given half-valid ones.
dicom::ArchiveSettings archiveOf(const DicomSettings& s)
{
    dicom::ArchiveSettings archive;
    if (s.archiveSet() && s.problem().isEmpty()) {
        archive.ownAeTitle = s.ownAeTitle;
        archive.archive = s.archive();
    }
    return archive;
}

} // namespace

PacsSending::PacsSending(Workstation& workstation, RecordPage& recordPage, HintLine& hints,
                         std::function<report::ReportPreferences()> preferences, QObject* parent)
    : QObject(parent), m_ws(workstation), m_recordPage(recordPage), m_hints(hints),
      m_preferences(std::move(preferences)), m_settings(DicomSettings::read(workstation.settings->file())),
      m_queue(std::make_unique<dicom::SendQueue>(workstation.paths.attachedDir + QLatin1Char('/') + kQueueFolder))
{
    // What a crash left half-built is never sent: the queue holds only
    // whole studies.
    QDir(m_ws.paths.attachedDir + QLatin1Char('/') + kStagingFolder).removeRecursively();
    m_queue->setArchive(archiveOf(m_settings));
    // The queue reports on every study it holds; a change to one that is not on the record page
    // leaves the status line alone.
    connect(m_queue.get(), &dicom::SendQueue::stateChanged, this, [this](const QString& uid) {
        if (uid == shownStudyUid())
            showStatus();
    });
    connect(&m_recordPage, &RecordPage::examinationShown, this, &PacsSending::showStatus);
}

PacsSending::~PacsSending() = default;

void PacsSending::useSettings(const DicomSettings& settings)
{
    m_settings = settings;
    m_queue->setArchive(archiveOf(settings));
    showStatus();
}

// A UID already present is kept, so saving again stays within the same study. The caller has to
// store the filled examination: queueExamination() takes the UID from the row, not from this
// object.
void PacsSending::identify(Examination& exam) const
{
    if (exam.studyUid.isEmpty() && m_settings.archiveSet() && m_settings.problem().isEmpty())
        exam.studyUid = dicom::newUid(m_settings.uidRoot);
}

// Without a usable archive this returns silently, so saving shows no complaint; sendStored(),
// asked for explicitly, gives a hint instead.
void PacsSending::examinationSaved(int itemIndex, const QList<QImage>& pictures)
{
    if (!m_settings.archiveSet() || !m_settings.problem().isEmpty())
        return;
    queueExamination(itemIndex, pictures);
}

bool PacsSending::sendStored(int itemIndex)
{
    if (!m_settings.archiveSet() || !m_settings.problem().isEmpty()) {
        m_hints.setHint(kNoArchive);
        return false;
    }
    return queueExamination(itemIndex, {});
}

// True means that the worker was started, not that the study is in the queue; that outcome follows
// in the queued signal. All checks that return false come before m_pending is raised.
bool PacsSending::queueExamination(int itemIndex, const QList<QImage>& pictures)
{
    const ExamTable* table = m_ws.examinationDatabase.get();
    if (!table)
        return false;
    const std::optional<TableRow> row = table->row(itemIndex);
    // The preferences are fetched anew for each sending, so a change applies from the next report
    // on.
    const std::optional<report::ReportValues> values =
        row ? report::ReportValues::fromStoredRow(*table, itemIndex, m_preferences()) : std::nullopt;
    if (!row || !values || !schema::isPatientImage(row->image)) {
        m_hints.setHint(QStringLiteral("读取数据库失败，未能发送此记录。"));
        return false;
    }
    dicom::StudyInput input;
    input.exam = row->exam;
    // An examination stored before an archive was set has no study UID: one
    // made from its row stays the same however often it is sent.
    input.studyUid = studyUidOf(row->exam, row->key);
    input.exam.studyUid = input.studyUid;
    for (const QImage& picture : pictures) {
        if (!picture.isNull())
            input.pictures << dicom::StudyPicture {picture, {}};
    }
    // Falls back to the stored picture when none was passed, as from sendStored(), or when all
    // were null. Having neither does not stop the sending here.
    if (input.pictures.isEmpty() && !row->exam.picture.isEmpty())
        input.pictures << dicom::StudyPicture {{}, row->exam.picture};
    dicom::StudyOptions options;
    options.charset = m_settings.nameCharset();
    options.uidRoot = m_settings.uidRoot;
    const report::PaperFormat paper = report::paperFormat(m_ws.settings->a4Paper());
    // A random subfolder for each call keeps studies prepared at the same time apart and lets each
    // be removed on its own.
    const QString staging = m_ws.paths.attachedDir + QLatin1Char('/') + kStagingFolder + QLatin1Char('/')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);

    ++m_pending;
    m_hints.setHint(QStringLiteral("正在准备发送到PACS…"));
    // Drawing the report and coding the pictures take a moment: a worker
    // does it, and the files go into the queue back here.
    QPointer<PacsSending> self(this);
    // The worker works on copies and merely carries self along without dereferencing it, since the
    // object may be destroyed meanwhile.
    QThread* worker = QThread::create([self, input, options, paper, staging, report = *values]() mutable {
        QString error;
        input.reportPdf = report::reportPdf(report, paper);
        std::optional<QList<dicom::StudyFile>> files;
        if (input.reportPdf.isEmpty())
            error = QStringLiteral("报告未能生成");
        else if (QDir().mkpath(staging))
            files = dicom::buildStudyFiles(input, options, staging, &error);
        else
            error = QStringLiteral("无法写入附属文件夹");
        // Posted to qApp rather than to this object, so it still runs, and clears the staging
        // folder, when the object is gone. self is tested and m_pending lowered on the
        // application's thread, hence no lock.
        QMetaObject::invokeMethod(qApp, [self, files, error, staging, uid = input.studyUid]() mutable {
            if (self) {
                --self->m_pending;
                // A refusal by the queue resets files, so that one value decides both the hint and
                // the signal. The files lie in the staging folder, which therefore must not be
                // removed before this call.
                if (files && !self->m_queue->enqueue(uid, *files, &error))
                    files.reset();
                if (files) {
                    self->m_hints.setHint(QStringLiteral("检查已放入PACS发送队列。"));
                } else {
                    self->m_hints.setHint(QStringLiteral("未能放入PACS发送队列：") + error);
                }
                if (uid == self->shownStudyUid())
                    self->showStatus();
                emit self->queued(uid, files ? QString() : error);
            }
            QDir(staging).removeRecursively();
        }, Qt::QueuedConnection);
    });
    // The thread has no parent, so this is what frees it; it is connected before start() so that a
    // quick finish is not missed.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return true;
}

// Two of five files confirmed reads “等待发送（已确认2/5）”, with any detail after a comma. The empty text
// for NotQueued matters to showStatus(), which tests for it.
QString PacsSending::statusText(const dicom::SendState& state)
{
    switch (state.kind) {
    case dicom::SendState::NotQueued:
        return QString();
    case dicom::SendState::Waiting:
        return QStringLiteral("PACS：等待发送（已确认%1/%2）").arg(state.acknowledged).arg(state.total)
            + (state.detail.isEmpty() ? QString() : QStringLiteral("，") + state.detail);
    case dicom::SendState::Sent:
        return QStringLiteral("PACS：已发送");
    case dicom::SendState::Failed:
        return QStringLiteral("PACS：发送失败（%1）").arg(state.detail);
    }
    return QString();
}

// Prefers the stored UID, else derives one from text such as "/data/a.db#17", path and row key.
// Changing that format or the UID root would give the same row another UID, and its queue entry
// would no longer be found. A key of 0 or less gives an empty result.
QString PacsSending::studyUidOf(const Examination& exam, qint64 key) const
{
    if (!exam.studyUid.isEmpty())
        return exam.studyUid;
    const ExamTable* table = m_ws.examinationDatabase.get();
    if (!table || key <= 0)
        return {};
    return dicom::derivedStudyUid(m_settings.uidRoot,
                                  (table->path() + QLatin1Char('#') + QString::number(key)).toUtf8());
}

QString PacsSending::shownStudyUid() const
{
    const Examination& exam = m_recordPage.shownExamination();
    // A record without name, UID and valid time counts as no examination shown.
    if (exam.name.isEmpty() && exam.studyUid.isEmpty() && !exam.time.isValid())
        return {};
    return studyUidOf(exam, m_ws.shownRecord.rowKey);
}

void PacsSending::showStatus()
{
    const QString uid = shownStudyUid();
    QString text;
    if (!uid.isEmpty()) {
        text = statusText(m_queue->state(uid));
        // “未发送” appears only for an examination carrying its own UID; one with a derived UID that
        // is not queued leaves the line empty.
        if (text.isEmpty() && m_settings.archiveSet() && !m_recordPage.shownExamination().studyUid.isEmpty())
            text = QStringLiteral("PACS：未发送");
    }
    m_recordPage.setSendStatus(text);
}

} // namespace wolan
