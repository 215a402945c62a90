#include "search/widgets/export_panel.h"

#include "platform/folders.h"
#include "search/panel_layout.h"
#include "search/scan_run.h"
#include "window/widgets/place_control.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace wolan::search {

ExportPanel::ExportPanel(QWidget* page, const QRect& rect, Layout layout, Database database, Hooks hooks)
    : QObject(page), m_hooks(std::move(hooks)), m_database(std::move(database))
{
    const ExportGroupGeometry& g = exportGroupGeometry(layout);

    m_group = place<QGroupBox>(layout, page, QStringLiteral("导出分组框"), rect, QStringLiteral("导出EXCEL"));

    m_departments = place<QComboBox>(layout, m_group, QStringLiteral("导出科组合框"), g.department);
    m_departments->setEditable(true);
    m_departments->setInsertPolicy(QComboBox::NoInsert);
    m_departments->addItem(kAllDepartments);
    m_departments->setCurrentText(kAllDepartments);

    // A month's list is the usual request: from the first of this month
    // to today.
    const QDate today = QDate::currentDate();
    auto dateBox = [&](const QString& name, const QRect& r, const QDate& date) {
        auto* box = place<QDateEdit>(layout, m_group, name, r, date);
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return box;
    };
    m_firstDate = dateBox(QStringLiteral("甲日期框"), g.firstDate, QDate(today.year(), today.month(), 1));
    auto* to = place<QLabel>(layout, m_group, QStringLiteral("至标签"), g.toLabel, QStringLiteral("至"));
    to->setAlignment(Qt::AlignCenter);
    m_secondDate = dateBox(QStringLiteral("乙日期框"), g.secondDate, today);

    m_allButton = place<QPushButton>(layout, m_group, QStringLiteral("导出全员按钮"), g.allButton, QStringLiteral("导出全员"));
    m_personButton = place<QPushButton>(layout, m_group, QStringLiteral("导出此人按钮"), g.personButton,
                                        QStringLiteral("导出此人"));

    connect(m_allButton, &QPushButton::clicked, this, &ExportPanel::exportAll);
    connect(m_personButton, &QPushButton::clicked, this, &ExportPanel::exportPerson);
    // Closing the window ends an export at once.
    if (QWidget* window = page->window())
        window->installEventFilter(this);
}

ExportPanel::~ExportPanel()
{
    cancel();
}

bool ExportPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_group->window())
        cancel();
    return QObject::eventFilter(watched, event);
}

void ExportPanel::cancel()
{
    if (m_active)
        m_active->cancel();
}

void ExportPanel::exportAll()
{
    runExport(std::nullopt);
}

void ExportPanel::exportPerson()
{
    // A missing hook counts as an empty name, and an empty name ends the call before the save
    // dialog opens.
    const QString name = m_hooks.shownName ? m_hooks.shownName() : QString();
    if (name.isEmpty())
        return;
    runExport(ExportPerson{name, personSexCode(m_hooks.shownSex ? m_hooks.shownSex() : QString())});
}

void ExportPanel::runExport(std::optional<ExportPerson> person)
{
    // The export runs inside this handler; a click that arrives while it
    // runs finds it busy and is ignored.
    if (m_active || !m_hooks.saveFileName)
        return;
    const QString chosen = m_hooks.saveFileName(kDialogTitle, folders::desktop(), kDialogFilter);
    if (chosen.isEmpty())
        return;
    const ExportFilter filter = exportFilter(m_firstDate->date(), m_secondDate->date(),
                                             m_departments->currentText(), std::move(person));
    const QString path = withXlsExtension(chosen);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The run alone holds the table, and lets it go when the export ends.
    std::shared_ptr<ExamTable> table = m_database ? m_database() : nullptr;
    const ExamTable* const exported = table.get();
    ScanRun run(std::move(table));
    ExcelExport exporter([&run] { return run.table(); }, [&run] { run.letWindowRun(); }, m_sliceMs);
    ExportOutcome outcome;
    m_active = &run;
    run.exec([&] { outcome = exporter.run(filter, path); }, {},
             [this, exported] { return (m_database ? m_database().get() : nullptr) == exported; });
    m_active = nullptr;
    QApplication::restoreOverrideCursor();
    // A file that cannot be written gets no message of its own; a saved one
    // says how many examinations it holds, under the same title.
    if (!m_hooks.message)
        return;
    if (outcome.saved)
        m_hooks.message(kNothingToExportTitle, exportedMessage(outcome));
    else if (outcome.written == 0 && !outcome.failed)
        m_hooks.message(kNothingToExportTitle, kNothingToExport);
}

} // namespace wolan::search
