#include "dicom/widgets/pacs_sending.h"

#include "window/widgets/hint_line.h"
#include "dicom/dicom_uid.h"
#include "dicom/exam_study.h"
#include "dicom/study_files.h"
#include "dicom/study_identity.h"
#include "dicom/widgets/send_queue_dialog.h"
#include "records/widgets/record_tree_view.h"
#include "window/window_layout.h"
#include "records/exam_table.h"
#include "records/schema.h"
#include "records/table_job.h"
#include "records/widgets/record_page.h"
#include "report/report_layout.h"
#include "report/report_pdf.h"

#include <QCoreApplication>
#include <QTimer>
#include <QPointer>
#include <QThread>

namespace wolan {

namespace {

const QString kQueueFolder = QStringLiteral("DICOM发送队列");
// The trail's "sent" waits for a job holding the table at most this often.
constexpr int kSentEventAttempts = 20;
constexpr int kSentEventRetryMs = 500;

dicom::ArchiveSettings archiveOf(const DicomSettings& s)
{
    dicom::ArchiveSettings archive;
    if (s.archiveSet() && s.problem().isEmpty()) {
        archive.ownAeTitle = s.ownAeTitle;
        archive.archive = s.archive();
        archive.commitment = s.storageCommitment;
        archive.commitmentPort = s.commitmentPort;
    }
    return archive;
}

// The same UID each time for the same bytes, so that sending a signature's
// report again is the same instance.
QString derivedUid(const QString& root, const QString& what)
{
    return dicom::derivedStudyUid(root, what.toUtf8());
}

// The report instance of one signature: a new one, in the report series,
// for each signature of the examination (an amended report signed again is
// a new document), the same one when that signature's report goes again.
QString signedReportInstanceUid(const QString& root, const QString& studyUid, const SignOff& signOff)
{
    return derivedUid(root, QStringLiteral("wolan-signed-report\n%1\n%2\n%3\n%4")
                                .arg(studyUid)
                                .arg(signOff.revision)
                                .arg(signOff.signer, signOff.at.toUTC().toString(Qt::ISODateWithMs)));
}

// The report as the record page prints it, with the reviewer's line once
// the current revision is signed.
report::ReportValues signedReportValues(const Examination& exam, const SignOff& signOff,
                                        const report::ReportPreferences& preferences)
{
    report::ReportValues values = report::ReportValues::fromRecord(exam, preferences);
    values.signOff = signOff;
    return values;
}

} // namespace

PacsSending::PacsSending(Workstation& workstation, RecordPage& recordPage, HintLine& hints,
                         std::function<report::ReportPreferences()> preferences, QObject* parent)
    : QObject(parent), m_ws(workstation), m_recordPage(recordPage), m_hints(hints),
      m_preferences(std::move(preferences)), m_settings(DicomSettings::read(workstation.settings->file())),
      m_queue(std::make_unique<dicom::SendQueue>(workstation.paths.attachedDir + QLatin1Char('/') + kQueueFolder))
{
    m_queue->setArchive(archiveOf(m_settings));
    connect(m_queue.get(), &dicom::SendQueue::stateChanged, this, [this](const QString& uid) {
        if (uid == shownStudyUid())
            showStatus();
    });
    connect(m_queue.get(), &dicom::SendQueue::stateChanged, this, &PacsSending::studyStateChanged);
    connect(&m_recordPage, &RecordPage::examinationShown, this, &PacsSending::showStatus);
    // What waits and what failed, with retry and remove; offered with an
    // archive set, as "发送PACS" is.
    QAction* list = m_recordPage.tree()->addPatientAction(QStringLiteral("PACS发送队列"),
                                                          [this] { return m_settings.archiveSet(); });
    list->setObjectName(prefixedName(workstation.layout, QStringLiteral("PACS发送队列菜单项")));
    connect(list, &QAction::triggered, this, &PacsSending::showQueue);
}

void PacsSending::showQueue()
{
    if (m_queueDialog) {
        m_queueDialog->refresh();
        m_queueDialog->raise();
        return;
    }
    m_queueDialog = new SendQueueDialog(*m_queue, m_recordPage.tree()->window());
    m_queueDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_queueDialog->show();
}

PacsSending::~PacsSending()
{
    // A study being built goes into the queue before the queue goes.
    for (const QPointer<QThread>& worker : std::as_const(m_workers)) {
        if (worker)
            worker->wait(30000);
    }
}

void PacsSending::useSettings(const DicomSettings& settings)
{
    m_settings = settings;
    m_queue->setArchive(archiveOf(settings));
    showStatus();
}

void PacsSending::identify(Examination& exam) const
{
    // The date box gives the day; the examination is the save's moment, so
    // the archive shows when it was made.
    if (exam.time.isValid() && exam.time.hour == 0 && exam.time.minute == 0 && exam.time.second == 0) {
        const QTime now = QTime::currentTime();
        exam.time = ExamTime(exam.time.year, exam.time.month, exam.time.day, now.hour(), now.minute(), now.second());
    }
    if (!m_settings.archiveSet() || !m_settings.problem().isEmpty())
        return;
    if (exam.studyUid.isEmpty())
        exam.studyUid = dicom::newUid(m_settings.uidRoot);
    // Made once and stored by the save: every send of it names this patient.
    exam.patientId = dicom::patientIdFor(exam, m_settings.effectivePatientIdPrefix());
}

void PacsSending::examinationSaved(int itemIndex, const QList<QImage>& pictures)
{
    if (!m_settings.archiveSet() || !m_settings.problem().isEmpty())
        return;
    // On a department database the report waits for its signature.
    const ExamTable* table = m_ws.examinationDatabase.get();
    queueExamination(itemIndex, pictures, table && table->shared() ? Parts::PicturesOnly : Parts::PicturesAndReport);
}

bool PacsSending::examinationSigned(int itemIndex)
{
    if (!m_settings.archiveSet() || !m_settings.problem().isEmpty())
        return false;
    return queueExamination(itemIndex, {}, Parts::SignedReportOnly);
}

bool PacsSending::sendStored(int itemIndex)
{
    if (!m_settings.archiveSet() || !m_settings.problem().isEmpty()) {
        m_hints.setHint(kNoArchive);
        return false;
    }
    // The doctor asks again: what the archive refused for good is tried
    // once more too.
    m_queue->sendNow();
    return queueExamination(itemIndex, {});
}

bool PacsSending::queueExamination(int itemIndex, const QList<QImage>& pictures, Parts parts)
{
    const ExamTable* table = m_ws.examinationDatabase.get();
    const std::optional<TableRow> row = table ? table->row(itemIndex) : std::nullopt;
    if (!row || !schema::isPatientImage(row->image)) {
        m_hints.setHint(QStringLiteral("读取数据库失败，未能发送此记录。"));
        return false;
    }
    // The signature the report carries: the last one, of the current
    // revision, on a department database.
    SignOff signOff;
    if (table->shared()) {
        const ExamHistory history = table->history(row->key);
        if (history.ok && history.signOff.state == SignState::Signed)
            signOff = history.signOff;
    }
    if (parts == Parts::SignedReportOnly && signOff.state != SignState::Signed) {
        m_hints.setHint(QStringLiteral("此检查尚未审核签名，报告未发送。"));
        return false;
    }
    // The pictures that go: the grabs after a save, else the stored report
    // picture unless it is blank; none is the report alone.
    QList<dicom::StudyPicture> studyPictures;
    if (parts != Parts::SignedReportOnly) {
        for (const QImage& picture : pictures) {
            if (!picture.isNull())
                studyPictures << dicom::StudyPicture {picture, {}};
        }
        if (studyPictures.isEmpty())
            studyPictures = dicom::storedPictures(row->exam);
    }
    // On a department database only a signed report goes to the archive:
    // "发送PACS" of one not signed (again) sends its pictures alone.
    const bool withReport = parts == Parts::SignedReportOnly
                            || (parts == Parts::PicturesAndReport
                                && (!table->shared() || signOff.state == SignState::Signed));
    if (!withReport && studyPictures.isEmpty()) {
        // Pictures only, and there are none: nothing goes until the signature.
        if (parts == Parts::PicturesAndReport)
            m_hints.setHint(QStringLiteral("此检查尚未审核签名，报告未发送。"));
        return parts == Parts::PicturesOnly;
    }
    // The Patient ID and the UIDs are kept with the examination before the
    // study goes, so that a resend is the same instances. A signed
    // examination is not written to: what it lacks is derived from it, the
    // same each time.
    Examination exam = row->exam;
    if (parts == Parts::SignedReportOnly) {
        if (exam.patientId.trimmed().isEmpty())
            exam.patientId = dicom::patientIdFor(exam, m_settings.effectivePatientIdPrefix());
    } else {
        exam = dicom::settledForSend(row->exam, studyPictures, m_settings.effectivePatientIdPrefix(),
                                     m_settings.uidRoot);
    }
    if (parts != Parts::SignedReportOnly && dicom::sentFieldsDiffer(exam, row->exam)) {
        if (!m_ws.examinationDatabase->writeSent(row->key, exam)) {
            m_hints.setHint(QStringLiteral("未能在数据库中记下此检查的DICOM标识，未发送。"));
            return false;
        }
        // The record page shows the Patient ID it now has.
        if (m_recordPage.tree()->currentItem() == itemIndex)
            m_recordPage.showRecord(itemIndex);
    }
    const report::ReportPreferences preferences = m_preferences();
    const report::PaperFormat paper = report::paperFormat(m_ws.settings->a4Paper());
    const dicom::StudyOptions options = m_settings.studyOptions();

    // The printed report: with the line of the signature once signed.
    const report::ReportValues reportValues = signedReportValues(exam, signOff, preferences);

    ++m_pending;
    m_hints.setHint(QStringLiteral("正在准备发送到PACS…"));
    // Drawing the report and coding the pictures take a moment: a worker
    // does it and puts the study into the queue, which is safe from any
    // thread; the window hears back here.
    QPointer<PacsSending> self(this);
    dicom::SendQueue* queue = m_queue.get();
    const qint64 key = row->key;
    QThread* worker = QThread::create([self, queue, exam, studyPictures, reportValues, paper, options, withReport,
                                       signOff, key] {
        // After a save the grabs go at their own size in place of the
        // stored report picture.
        Examination header = exam;
        header.studyUid = dicom::studyUidFor(exam, options.uidRoot, dicom::examinationIdentity(exam));
        const QByteArray pdf = withReport ? report::reportPdf(reportValues, paper) : QByteArray();
        dicom::StudyInput input = dicom::savedExamStudy(header, studyPictures, pdf, options.uidRoot);
        if (signOff.state == SignState::Signed && withReport) {
            // Each signature's report is a document of its own in the
            // report series.
            if (!dicom::isValidUid(input.reportSeriesUid))
                input.reportSeriesUid = derivedUid(options.uidRoot, QStringLiteral("wolan-report-series\n") + input.studyUid());
            input.reportInstanceUid = signedReportInstanceUid(options.uidRoot, input.studyUid(), signOff);
        }
        QString error;
        bool queued = false;
        if (withReport && input.reportPdf.isEmpty())
            error = QStringLiteral("报告未能生成");
        else
            queued = queue->enqueueStudy(input, options, &error);
        QMetaObject::invokeMethod(qApp, [self, queued, error, key, uid = input.studyUid()] {
            if (!self)
                return;
            --self->m_pending;
            if (queued)
                self->m_awaitingSent.insert(uid, key);
            self->m_hints.setHint(queued ? QStringLiteral("检查已放入PACS发送队列。")
                                         : QStringLiteral("未能放入PACS发送队列：") + error);
            if (uid == self->shownStudyUid())
                self->showStatus();
        }, Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_workers.removeAll(nullptr);
    m_workers << worker;
    worker->start();
    return true;
}

void PacsSending::studyStateChanged(const QString& uid)
{
    const auto awaiting = m_awaitingSent.constFind(uid);
    if (awaiting == m_awaitingSent.constEnd() || m_queue->state(uid).kind != dicom::SendState::Sent)
        return;
    const qint64 key = *awaiting;
    m_awaitingSent.erase(awaiting);
    recordSent(key, kSentEventAttempts);
}

void PacsSending::recordSent(qint64 key, int attemptsLeft)
{
    const std::shared_ptr<ExamTable> table = m_ws.examinationDatabase;
    if (!table || attemptsLeft <= 0)
        return;
    if (!table->shared()) {
        table->recordEvent(key, ExamEventKind::Sent);
        return;
    }
    // The server is written from a worker; while another job holds the
    // table the event waits a moment. A trail that cannot be written
    // changes nothing of the send.
    if (TableJob::running()) {
        QTimer::singleShot(kSentEventRetryMs, this, [this, key, attemptsLeft] { recordSent(key, attemptsLeft - 1); });
        return;
    }
    TableJob::run(table, [key](ExamTable& worked) { worked.recordEvent(key, ExamEventKind::Sent); });
}

QString PacsSending::statusText(const dicom::SendState& state)
{
    switch (state.kind) {
    case dicom::SendState::NotQueued:
        return QString();
    case dicom::SendState::Waiting:
        return QStringLiteral("PACS：等待发送（已确认%1/%2）").arg(state.acknowledged).arg(state.total)
            + (state.detail.isEmpty() ? QString() : QStringLiteral("，") + state.detail);
    case dicom::SendState::Sent:
        if (state.commitment == dicom::SendState::Committed)
            return QStringLiteral("PACS：已确认归档");
        if (state.commitment == dicom::SendState::SomeFailed)
            return QStringLiteral("PACS：已发送，%1个图像未确认归档").arg(state.commitFailed);
        return QStringLiteral("PACS：已发送");
    case dicom::SendState::Failed:
        return state.permanent ? QStringLiteral("PACS：发送失败（%1），不再自动重试").arg(state.detail)
                               : QStringLiteral("PACS：发送失败（%1）").arg(state.detail);
    }
    return QString();
}

QString PacsSending::shownStudyUid() const
{
    const Examination& exam = m_recordPage.shownExamination();
    if (exam.name.isEmpty() && exam.studyUid.isEmpty() && !exam.time.isValid())
        return {};
    return dicom::studyUidFor(exam, m_settings.uidRoot, dicom::examinationIdentity(exam));
}

void PacsSending::showStatus()
{
    const QString uid = shownStudyUid();
    QString text;
    if (!uid.isEmpty()) {
        text = statusText(m_queue->state(uid));
        if (text.isEmpty() && m_settings.archiveSet() && !m_recordPage.shownExamination().studyUid.isEmpty())
            text = QStringLiteral("PACS：未发送");
    }
    m_recordPage.setSendStatus(text);
}

} // namespace wolan
