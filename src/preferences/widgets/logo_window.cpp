/*
 * Shows a small window in which the report logo is chosen: the default one, or a picture file of
 * the user's own. The window keeps no choice itself; each click or browsed file is handed to
 * m_choice at once, and showPicture then asks m_choice what to display. There is therefore nothing
 * to confirm or undo at the end, and the OK button merely closes the window. Closing runs the
 * callback given by the creator, after which the window deletes itself.
 */
#include "preferences/widgets/logo_window.h"

#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

namespace wolan {

LogoWindow::LogoWindow(Workstation& ws, QWidget* parent, std::function<void()> closed)
    : QDialog(parent), m_choice(ws), m_closed(std::move(closed))
{
    setObjectName(QStringLiteral("选择医疗标志"));
    setWindowTitle(QStringLiteral("选择医疗标志"));
    // The window frees itself once closed, so a creator that keeps a pointer must drop it by then;
    // the `closed` callback is the moment for that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // The client area is 143 pixels high, as designed.
    setFixedSize(247 - 8, 143);

    m_default = placeNamed<QRadioButton>(this, QStringLiteral("默认标志单选框"), QRect(8, 8, 96, 24),
                                         QStringLiteral("使用默认标志"));
    m_own = placeNamed<QRadioButton>(this, QStringLiteral("自选标志单选框"), QRect(8, 36, 96, 24),
                                     QStringLiteral("使用自选标志"));
    m_picture = placeNamed<QLabel>(this, QStringLiteral("标志图片框"), QRect(112, 4, 56, 56));
    // The picture is stretched to the 56 by 56 box without keeping its proportions, which is why
    // the rule below asks for a square one.
    m_picture->setScaledContents(true);
    auto* change = new QLabel(QStringLiteral("更换自选标志："), this);
    change->setGeometry(8, 64, 80, 20);
    auto* browseButton = placeNamed<QPushButton>(this, QStringLiteral("浏览标志"), QRect(196, 64, 36, 20),
                                                 QStringLiteral("浏览"));
    auto* rule = new QLabel(QStringLiteral("规格：bmp、jpg、gif格式，正方形图片"), this);
    rule->setGeometry(16, 92, 212, 12);
    auto* ok = placeNamed<QPushButton>(this, QStringLiteral("确定标志按钮"), QRect(84, 112, 68, 24), QStringLiteral("确定"));

    switch (m_choice.windowOpened()) {
    case preferences::LogoChoice::Offer::Own:
        m_own->setChecked(true);
        break;
    case preferences::LogoChoice::Offer::Default:
        m_default->setChecked(true);
        break;
    // Neither button is marked, and the picture alone shows the present state.
    case preferences::LogoChoice::Offer::Other:
        break;
    }
    showPicture();

    // Clicks, not toggles: choosing the marked button again still applies it.
    connect(m_default, &QRadioButton::clicked, this, [this] {
        m_choice.chooseDefault();
        showPicture();
    });
    connect(m_own, &QRadioButton::clicked, this, [this] {
        m_choice.chooseOwn();
        showPicture();
    });
    connect(browseButton, &QPushButton::clicked, this, &LogoWindow::browse);
    // Goes through closeEvent, just as the title bar's close button does.
    connect(ok, &QPushButton::clicked, this, &LogoWindow::close);
}

void LogoWindow::browse()
{
    const QString chosen = UserDialogs::current().openFileName(
        this, QStringLiteral("选择自定义标志"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStringLiteral("标志图片|*.bmp;*.jpg;*.gif;*.png;*.tiff;*.jpeg"));
    // A cancelled file dialog leaves the buttons, the choice and the picture as they were.
    if (chosen.isEmpty())
        return;
    m_default->setChecked(false);
    // Marking a button from code emits toggled but not clicked, so chooseOwn does not run here;
    // browsed() receives the chosen file instead.
    m_own->setChecked(true);
    m_choice.browsed(chosen);
    showPicture();
}

void LogoWindow::showPicture()
{
    const QImage picture = m_choice.shownPicture();
    // A null picture empties the box, so the logo shown before does not linger.
    m_picture->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void LogoWindow::closeEvent(QCloseEvent* event)
{
    // Runs while the window still exists; the deletion on close follows only after the event is
    // accepted.
    if (m_closed)
        m_closed();
    event->accept();
}

} // namespace wolan
