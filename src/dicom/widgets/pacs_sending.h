#pragma once
// The study of an examination to the hospital's archive: after "记录备案"
// its diagnosis pictures and its printed report, and on "发送PACS" (the
// record tree's menu) a stored examination's report picture and printed
// report. The files are built on a worker and handed to the queue on disk
// in the attached-files folder, whose own thread sends them; the record
// page says where the shown examination's study stands. Without an archive
// in the settings nothing is built or queued.
//
// On a department database the report is a signed document: a save sends
// the pictures alone, and the report goes when a reviewer signs it (and
// again, as a new instance of the same series, each time an amended report
// is signed), carrying the line of the signature. Once the archive has
// confirmed a study queued here, the examination's trail records it sent.
#include "window/widgets/workstation.h"
#include "dicom/send_queue.h"
#include "dicom/widgets/send_queue_dialog.h"
#include "dicom/dicom_settings.h"
#include "report/report_values.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

namespace wolan {

class HintLine;
class RecordPage;

class PacsSending : public QObject {
    Q_OBJECT
public:
    static inline const QString kNoArchive =
        QStringLiteral("未设置PACS，请在<设置>页的DICOM分组中填写本机AE和PACS。");

    PacsSending(Workstation& workstation, RecordPage& recordPage, HintLine& hints,
                std::function<report::ReportPreferences()> preferences, QObject* parent = nullptr);
    ~PacsSending() override;

    dicom::SendQueue& queue() { return *m_queue; }
    const DicomSettings& settings() const { return m_settings; }
    // New settings from the settings page: the queue sends to the new archive.
    void useSettings(const DicomSettings& settings);

    // An examination about to be stored: its time of day the save's (the
    // date box gives the day alone); with an archive set, a study UID of
    // its own and a Patient ID (patientIdFor) when the worklist gave none.
    void identify(Examination& exam) const;
    // After a save: the examination at `itemIndex` goes with these
    // pictures (the stored report picture, unless blank, when there are
    // none; no picture at all sends the report alone).
    void examinationSaved(int itemIndex, const QList<QImage>& pictures);
    // A reviewer signed the examination at `itemIndex` (department
    // database): its signed report goes to the archive. False with the
    // reason on the hint line when it could not be queued.
    bool examinationSigned(int itemIndex);
    // "发送PACS": the stored examination at `itemIndex` goes again. False
    // with the reason on the hint line when it could not be queued.
    bool sendStored(int itemIndex);
    // The dialog of what waits and what failed ("PACS发送队列" in the
    // record tree's menu).
    void showQueue();
    SendQueueDialog* queueDialog() const { return m_queueDialog; }
    // Building and queueing that have not finished yet.
    int pending() const { return m_pending; }

    // What the record page says about a study.
    static QString statusText(const dicom::SendState& state);

private:
    // What a study queued from a stored row carries.
    enum class Parts { PicturesAndReport, PicturesOnly, SignedReportOnly };
    bool queueExamination(int itemIndex, const QList<QImage>& pictures, Parts parts = Parts::PicturesAndReport);
    // The study of `uid` confirmed by the archive: its examination's trail
    // records it sent (a trail that cannot be written fails no send).
    void studyStateChanged(const QString& uid);
    void recordSent(qint64 key, int attemptsLeft);
    // The shown examination's study UID: the stored one, else the one made
    // from what it holds, the same each time and the same the tool makes.
    QString shownStudyUid() const;
    void showStatus();

    Workstation& m_ws;
    RecordPage& m_recordPage;
    HintLine& m_hints;
    std::function<report::ReportPreferences()> m_preferences;
    DicomSettings m_settings;
    std::unique_ptr<dicom::SendQueue> m_queue;
    QList<QPointer<QThread>> m_workers;
    int m_pending = 0;
    // Studies queued in this run and not yet confirmed: the examination's
    // key by study UID, for the trail's "sent".
    QHash<QString, qint64> m_awaitingSent;
    QPointer<SendQueueDialog> m_queueDialog;
};

} // namespace wolan
