// The dialog listing the send queue, with retry and remove.
#include "dicom/widgets/send_queue_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wolan {

namespace {

// The first flag set decides the text, so the order matters: a permanent failure must be tested
// before a plain one, or a study with both flags would read as still being retried.
QString stateText(const dicom::QueuedStudy& s)
{
    if (s.sending)
        return QStringLiteral("正在发送");
    if (s.permanent)
        return QStringLiteral("发送失败，不再自动重试");
    if (s.failed)
        return QStringLiteral("发送失败");
    return QStringLiteral("等待发送");
}

} // namespace

SendQueueDialog::SendQueueDialog(dicom::SendQueue& queue, QWidget* parent) : QDialog(parent), m_queue(queue)
{
    setObjectName(QStringLiteral("PACS发送队列对话框"));
    setWindowTitle(kTitle);
    resize(760, 320);
    auto* layout = new QVBoxLayout(this);
    // The five columns match the header labels below and the cell list in refresh(); a new column
    // has to be added in all three.
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("PACS发送队列表格"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("放入时间"), QStringLiteral("已确认"), QStringLiteral("状态"),
                                        QStringLiteral("原因"), QStringLiteral("下次尝试")});
    // Whole rows, one at a time: all selected cells then share a row, which lets selectedId() look
    // at the first of them alone.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table);
    auto* buttons = new QHBoxLayout;
    m_retry = new QPushButton(QStringLiteral("重试"), this);
    m_retry->setObjectName(QStringLiteral("PACS发送队列重试按钮"));
    m_remove = new QPushButton(QStringLiteral("移除"), this);
    m_remove->setObjectName(QStringLiteral("PACS发送队列移除按钮"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("PACS发送队列关闭按钮"));
    buttons->addStretch();
    buttons->addWidget(m_retry);
    buttons->addWidget(m_remove);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The list is read again at once, without waiting for the queue to announce the change.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        const QString id = selectedId();
        if (!id.isEmpty())
            m_queue.retry(id);
        refresh();
    });
    // A refused removal puts its reason in brackets after the window title; the study stays listed
    // if the queue still holds it.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const QString id = selectedId();
        QString error;
        if (!id.isEmpty() && !m_queue.remove(id, &error))
            setWindowTitle(kTitle + QStringLiteral("（") + error + QStringLiteral("）"));
        refresh();
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool chosen = !selectedId().isEmpty();
        m_retry->setEnabled(chosen);
        m_remove->setEnabled(chosen);
    });
    // The queue's own thread announces changes; the list follows here.
    connect(&m_queue, &dicom::SendQueue::stateChanged, this, [this] { refresh(); }, Qt::QueuedConnection);
    // The first fill also disables both buttons, since nothing is selected yet.
    refresh();
}

void SendQueueDialog::refresh()
{
    // Taken before m_items is replaced, because selectedId() looks the row up in that list. With
    // A, B, C listed and B selected, the departure of A moves B from row 1 to row 0; the kept id
    // finds it there, where row 1 would now mean C.
    const QString keep = selectedId();
    m_items = m_queue.items();
    m_table->setRowCount(int(m_items.size()));
    int reselect = -1;
    for (int row = 0; row < m_items.size(); ++row) {
        const dicom::QueuedStudy& s = m_items[row];
        const QStringList cells {
            s.queued.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("%1/%2").arg(s.acknowledged).arg(s.total),
            stateText(s),
            s.detail,
            s.nextTry.isValid() ? s.nextTry.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(),
        };
        // The table owns its items and deletes the one a new item replaces.
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
        if (s.id == keep)
            reselect = row;
    }
    if (reselect >= 0)
        m_table->selectRow(reselect);
    // Set here as well, since a refresh that leaves the selection unchanged sends no
    // itemSelectionChanged.
    const bool chosen = !selectedId().isEmpty();
    m_retry->setEnabled(chosen);
    m_remove->setEnabled(chosen);
}

QString SendQueueDialog::selectedId() const
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return {};
    // The row is checked against the list because refresh() replaces m_items before it resizes the
    // table.
    const int row = selected.first()->row();
    return row >= 0 && row < m_items.size() ? m_items[row].id : QString();
}

} // namespace wolan
