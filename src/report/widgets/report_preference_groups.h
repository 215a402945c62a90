#pragma once
// The settings page's report preferences: "报告单标题设置", "超声报告类型",
// "报告单纸张大小", "输入字体大小", the check boxes "显示个人模板按钮" and
// "显示医疗标志" with the logo window, and in the small layout the gesture
// that flips the small-only preference. Each choice is written at once.
#include "preferences/widgets/logo_window.h"
#include "preferences/widgets/report_preferences.h"

#include <QObject>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wolan {

class HintLine;
class ReportBoxes;

class ReportPreferenceGroups : public QObject {
    Q_OBJECT
public:
    ReportPreferenceGroups(Workstation& ws, QWidget* canvas, ReportBoxes& boxes, HintLine& hints);

    // Selects the paper list's item from the settings (1 for A4).
    void showPaper();
    void confirmTitle();
    void openLogoWindow();
    LogoWindow* logoWindow() const { return m_logoWindow; }
    // The control whose third double click flips the small-only preference
    // (small layout only; null in the large one).
    QLabel* gestureLabel() const { return m_gestureLabel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void logoToggled(bool ticked);

    Workstation& m_ws;
    ReportBoxes& m_boxes;
    HintLine& m_hints;
    QLineEdit* m_title = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_fontSize = nullptr;
    QCheckBox* m_templateButton = nullptr;
    QCheckBox* m_logo = nullptr;
    QLabel* m_gestureLabel = nullptr;
    QPointer<LogoWindow> m_logoWindow;
    preferences::SmallOnlyGesture m_gesture;
};

} // namespace wolan
