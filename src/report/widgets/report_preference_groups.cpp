/*
 * Builds the settings page's report controls and ties them to the settings behind them. The
 * constructor places four group boxes through two local helpers and then two check boxes, giving
 * each control its starting value before connecting it. Choices made here go out through the
 * preferences functions, setPaperFormat or ReportBoxes; paper and font size changes made elsewhere
 * come back by signal and only move the list's selection. eventFilter adds the mouse gestures that
 * the controls' own signals do not cover.
 */
#include "report/widgets/report_preference_groups.h"

#include "window/widgets/hint_line.h"
#include "preferences/widgets/logo_window.h"
#include "compose/widgets/report_boxes.h"
#include "report/widgets/print_menu.h"
#include "report/widgets/print_menu.h"
#include "window/widgets/place_control.h"
#include "window/widgets/user_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace wolan {

namespace {

// Window coordinates (the settings page stands on a canvas aligned to the
// window). Small: as designed; large: the same rows, spread like the large
// page's other groups.
struct PreferenceGeometry {
    // Group n starts at firstTop + n * step. In the small layout that is 358, 429, 500 and 571
    // with a height of 60, so the last group ends at 631, above the check boxes at 644. A change
    // to step or height has to keep that room.
    int left, firstTop, step, height;
    // These offsets count from the top of a group box, because the controls are its children;
    // checkRowTop counts from the canvas.
    int captionTop, fieldTop, rowHeight, buttonTop, buttonHeight;
    int checkRowTop;
};

const PreferenceGeometry& preferenceGeometry(Layout layout)
{
    // The numbers fill the fields by position, so a new field needs its value at the same place in
    // both sets. Being static, they stay valid behind the returned reference.
    static const PreferenceGeometry small{48, 358, 71, 60, 22, 22, 24, 18, 28, 644};
    static const PreferenceGeometry large{184, 460, 72, 66, 26, 26, 24, 22, 30, 756};
    return layout == Layout::Small ? small : large;
}

} // namespace

// The canvas is the QObject parent and deletes this object with itself; the workstation, boxes and
// hints are held by reference and must live as long.
ReportPreferenceGroups::ReportPreferenceGroups(Workstation& ws, QWidget* canvas, ReportBoxes& boxes, HintLine& hints)
    : QObject(canvas), m_ws(ws), m_boxes(boxes), m_hints(hints)
{
    const Layout layout = ws.layout;
    const PreferenceGeometry& g = preferenceGeometry(layout);

    auto group = [&](int row, const QString& caption, const QString& labelText, const QString& note) {
        auto* box = place<QGroupBox>(layout, canvas, caption + QStringLiteral("分组框"),
                                     QRect(g.left, g.firstTop + row * g.step, 892, g.height), caption);
        // The object name is made from labelText, and the gesture look-up at the end of the
        // constructor depends on it: renaming the title label here means renaming it there.
        place<QLabel>(layout, box, labelText + QStringLiteral("标签"), QRect(16, g.captionTop, 64, g.rowHeight),
                      labelText);
        place<QLabel>(layout, box, caption + QStringLiteral("说明标签"), QRect(610, g.captionTop, 240, g.rowHeight),
                      note);
        return box;
    };
    auto list = [&](QGroupBox* box, const QString& name, const QStringList& items) {
        auto* combo = place<QComboBox>(layout, box, name, QRect(80, g.fieldTop, 515, g.rowHeight));
        combo->addItems(items);
        return combo;
    };

    QGroupBox* titleGroup = group(0, QStringLiteral("报告单标题设置"), QStringLiteral("报告单标题"),
                                  QStringLiteral("（如：某某医院超声影像报告单）"));
    m_title = place<QLineEdit>(layout, titleGroup, QStringLiteral("报告单标题编辑框"), QRect(80, g.fieldTop, 404, g.rowHeight),
                               ws.settings->reportTitle());
    auto* titleButton = place<QPushButton>(layout, titleGroup, QStringLiteral("报告单标题按钮"),
                                           QRect(500, g.buttonTop, 92, g.buttonHeight), QStringLiteral("确定"));
    connect(titleButton, &QPushButton::clicked, this, &ReportPreferenceGroups::confirmTitle);

    QGroupBox* typeGroup = group(1, QStringLiteral("超声报告类型"), QStringLiteral("报告类型"),
                                 QStringLiteral("（可选B超报告或彩超报告）"));
    m_type = list(typeGroup, QStringLiteral("报告类型组合框"), {QStringLiteral("彩超报告"), QStringLiteral("B超报告")});
    // The item's place carries the meaning: 0 is the colour report, 1 the B one, here and in the
    // handler below.
    m_type->setCurrentIndex(ws.settings->colourReport() ? 0 : 1);
    // activated comes only from the user's choice, so setting the index in code does not write the
    // setting back.
    connect(m_type, &QComboBox::activated, this,
            [this](int item) { preferences::setReportType(m_ws, item == 1); });

    QGroupBox* paperGroup = group(2, QStringLiteral("报告单纸张大小"), QStringLiteral("报告单纸张"),
                                  QStringLiteral("（可选A4纸或16开纸）"));
    m_paper = list(paperGroup, QStringLiteral("报告纸张组合框"), {QStringLiteral("16开纸"), QStringLiteral(" A4纸")});
    showPaper();
    // The paper follows the setting wherever it is chosen (the print menu too).
    connect(ws.settings.get(), &WorkstationSettings::changed, this, [this](WorkstationSettings::Key key) {
        // The signal serves all settings, so other keys are passed over.
        if (key == WorkstationSettings::Key::Paper)
            showPaper();
    });
    connect(m_paper, &QComboBox::activated, this, [this](int item) {
        const report::PaperFormat paper = item == 1 ? report::PaperFormat::A4 : report::PaperFormat::K16;
        report::setPaperFormat(*m_ws.settings, paper);
        m_hints.setHint(report::paperChosenHint(paper));
    });

    QGroupBox* fontGroup = group(3, QStringLiteral("输入字体大小"), QStringLiteral("字体大小"),
                                 QStringLiteral("（诊断报告输入字体大小）"));
    m_fontSize = list(fontGroup, QStringLiteral("字体大小组合框"),
                      {QStringLiteral("小五 9磅"), QStringLiteral("默认 10磅"), QStringLiteral("五号 11磅"),
                       QStringLiteral("小四 12磅"), QStringLiteral("四号 14磅")});
    // The captions must stand in the same order as inputFontSizes(), since the index alone links
    // them. A size that is not in the list gives -1, which leaves the box with nothing selected.
    m_fontSize->setCurrentIndex(int(inputFontSizes().indexOf(boxes.inputFontSize())));
    connect(m_fontSize, &QComboBox::activated, this,
            [this](int item) { m_boxes.setInputFontSize(inputFontSizes().value(item, 10), true, false); });
    // Follows a size chosen through ReportBoxes; no loop arises, because setCurrentIndex does not
    // emit activated.
    connect(&boxes, &ReportBoxes::fontSizeChosen, this,
            [this](int size) { m_fontSize->setCurrentIndex(int(inputFontSizes().indexOf(size))); });

    m_templateButton = place<QCheckBox>(layout, canvas, QStringLiteral("显示个人模板按钮选择框"),
                                        QRect(500, g.checkRowTop, 120, g.rowHeight), QStringLiteral("显示个人模板按钮"));
    m_templateButton->setChecked(ws.settings->templateButtonShown());
    connect(m_templateButton, &QCheckBox::clicked, this, [this](bool ticked) {
        m_boxes.setTemplateButtonMode(preferences::setTemplateButtonShown(m_ws, ticked));
    });

    // Ticked at every start, whatever `bztp` holds.
    m_logo = place<QCheckBox>(layout, canvas, QStringLiteral("显示标志选择框"), QRect(680, g.checkRowTop, 95, g.rowHeight),
                              QStringLiteral("显示医疗标志"));
    m_logo->setChecked(true);
    m_logo->installEventFilter(this);
    m_hints.attach(m_logo, QStringLiteral("显示医疗标志选择框被勾选，或被鼠标右击，均可弹出医疗标志设置窗口。"));
    // clicked rather than toggled: the logo window's callback ticks this box in code, and with
    // toggled that tick would call openLogoWindow again.
    connect(m_logo, &QCheckBox::clicked, this, &ReportPreferenceGroups::logoToggled);

    // In the large layout m_gestureLabel stays null, so the test in eventFilter never matches.
    if (layout == Layout::Small) {
        // The title group's caption label has no other role.
        m_gestureLabel = titleGroup->findChild<QLabel*>(prefixedName(layout, QStringLiteral("报告单标题标签")));
        m_gestureLabel->installEventFilter(this);
    }
}

void ReportPreferenceGroups::showPaper()
{
    m_paper->setCurrentIndex(m_ws.settings->a4Paper() ? 1 : 0);
}

void ReportPreferenceGroups::confirmTitle()
{
    // setReportTitle decides the outcome and words it; this method only shows the message.
    const preferences::TitleChoice choice = preferences::setReportTitle(m_ws, m_title->text());
    UserDialogs::current().message(m_title->window(), QStringLiteral("提示"), choice.message,
                                   UserDialogs::Icon::None);
}

void ReportPreferenceGroups::logoToggled(bool ticked)
{
    if (ticked)
        openLogoWindow();
    else
        preferences::LogoChoice(m_ws).switchOff();
}

void ReportPreferenceGroups::openLogoWindow()
{
    // One logo window at a time: opening it again brings the open one up.
    if (m_logoWindow) {
        // m_logoWindow is a QPointer and clears itself when the window is destroyed, after which
        // the next call builds a new one.
        m_logoWindow->raise();
        m_logoWindow->activateWindow();
        return;
    }
    // The callback holds a guarded pointer instead of `this`, so it does nothing if the check box
    // is gone by the time it runs.
    QPointer<QCheckBox> logo = m_logo;
    m_logoWindow = new LogoWindow(m_ws, m_logo->window(), [logo] {
        if (logo)
            logo->setChecked(true);
    });
    m_logoWindow->show();
}

bool ReportPreferenceGroups::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for a mouse event.
    if (watched == m_logo && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        openLogoWindow();
        // The right press is consumed here and does not reach the check box.
        return true;
    }
    // The double click is only reported to the gesture and then handled as usual.
    if (watched == m_gestureLabel && event->type() == QEvent::MouseButtonDblClick)
        m_gesture.doubleClicked(*m_ws.settings);
    return QObject::eventFilter(watched, event);
}

} // namespace wolan
