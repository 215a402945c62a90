#pragma once
// "PACS发送队列": what waits for the archive and what it refused, one row
// per queued study (when queued, files confirmed, state and reason, next
// try), with "重试" (that study is due now, also one refused for good) and
// "移除" (it leaves the queue with its files). The list follows the queue
// while the dialog is open.
#include "dicom/send_queue.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace wolan {

class SendQueueDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("PACS发送队列");

    SendQueueDialog(dicom::SendQueue& queue, QWidget* parent = nullptr);

    // The rows again from the queue.
    void refresh();

private:
    QString selectedId() const;

    dicom::SendQueue& m_queue;
    QTableWidget* m_table = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_remove = nullptr;
    QList<dicom::QueuedStudy> m_items;
};

} // namespace wolan
