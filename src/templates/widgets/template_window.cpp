/*
 * Hosts one template pane in a fixed-size window that is placed, filled and focused within its
 * constructor, so the caller only has to show it.
 */
#include "templates/widgets/template_window.h"

#include "templates/widgets/template_pane.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

namespace wolan {

TemplateWindow::TemplateWindow(Workstation& workstation, ReportBoxes& reports, QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("个人模板窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    setWindowModality(Qt::NonModal);
    setFixedSize(kTemplateWindowClientSize);
    if (owner)
        setFont(owner->font());
    m_pane = new TemplatePane(this, TemplatePaneLayout::Window, workstation, reports, this);

    // Top of the screen, centred across it.
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // The max keeps a window wider than the screen at its left edge; on a screen 1920 wide
    // starting at 0, x becomes (1920 - 954) / 2 = 483.
    move(area.x() + std::max(0, (area.width() - width()) / 2), area.y());

    m_pane->loadTemplateTree();
    m_pane->clearNameBoxes();
    m_pane->descriptionBox()->setFocus();
}

TemplateWindow::~TemplateWindow() = default;

void TemplateWindow::closeEvent(QCloseEvent* event)
{
    // Must come before the base class handles the event, as an accepted close deletes the window.
    m_pane->forget();
    QWidget::closeEvent(event);
}

} // namespace wolan
