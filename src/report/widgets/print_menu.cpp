/*
 * Builds one context menu and shares it between the attached buttons. A right click goes through
 * openFor(), which first adapts the export item to that button; a paper item goes through
 * choosePaper() to the settings and then out as a signal. Exporting and showing hints are left to
 * whoever connects to the signals.
 */
#include "report/widgets/print_menu.h"

#include "preferences/workstation_settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

namespace wolan::report {

namespace {

const QString kRightClickHint = QStringLiteral("右击<打印报告>按钮可以设置打印纸张大小。");

} // namespace

void setPaperFormat(WorkstationSettings& settings, PaperFormat paper)
{
    settings.setA4Paper(paper == PaperFormat::A4);
}

QString paperHoverHint(bool a4Paper)
{
    return (a4Paper ? QStringLiteral("当前按A4纸规格打印，") : QStringLiteral("当前按16开纸规格打印，")) + kRightClickHint;
}

QString paperChosenHint(PaperFormat paper)
{
    return paper == PaperFormat::A4
        ? QStringLiteral("当前用A4纸打印报告，若需16开纸打印请右击<打印报告>按钮或到设置标签页进行设置。")
        : QStringLiteral("当前用16开纸打印报告，若需A4纸打印请右击<打印报告>按钮或到设置标签页进行设置。");
}

PrintMenu::PrintMenu(QWidget* parent, WorkstationSettings& settings)
    : QObject(parent), m_settings(settings), m_menu(new QMenu(parent))
{
    m_menu->setObjectName(QStringLiteral("打印右键"));
    m_export = m_menu->addAction(QStringLiteral("导出报告到桌面"));
    m_menu->addSeparator();
    m_paper16K = m_menu->addAction(QStringLiteral("用16开纸打印"));
    m_paperA4 = m_menu->addAction(QStringLiteral("用A4纸打印"));
    connect(m_export, &QAction::triggered, this, &PrintMenu::exportRequested);
    connect(m_paper16K, &QAction::triggered, this, [this] { choosePaper(PaperFormat::K16); });
    connect(m_paperA4, &QAction::triggered, this, [this] { choosePaper(PaperFormat::A4); });
}

void PrintMenu::attach(QAbstractButton* button, bool offersImageExport)
{
    m_offersExport.insert(button, offersImageExport);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button](const QPoint& pos) { openFor(button, button->mapToGlobal(pos)); });
    // The hash is keyed by the button's address, so the entry must go with the button; a later
    // button at the same address could otherwise find the old flag.
    connect(button, &QObject::destroyed, this, [this, button] { m_offersExport.remove(button); });
}

void PrintMenu::openFor(QAbstractButton* button, const QPoint& globalPos)
{
    // The previous opening may have left the item in the other state, so it is set each time. A
    // button that was never attached gets no export item.
    m_export->setVisible(m_offersExport.value(button, false));
    m_menu->popup(globalPos);
}

void PrintMenu::choosePaper(PaperFormat paper)
{
    // Stored before the signal, so that a slot reading the settings already finds the new paper.
    setPaperFormat(m_settings, paper);
    emit paperChosen(paper);
}

} // namespace wolan::report
