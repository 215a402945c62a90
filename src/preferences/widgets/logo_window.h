#pragma once
// The small window "选择医疗标志": the built-in logo or the user's own
// picture, a browse button that copies a picture in, and "确定". Not modal;
// closing it in any way ticks "显示医疗标志" again.
#include "preferences/widgets/report_preferences.h"

#include <QDialog>

#include <functional>

class QLabel;
class QRadioButton;

namespace wolan {

class LogoWindow : public QDialog {
    Q_OBJECT
public:
    // `closed` runs when the window closes ("确定" or its close box).
    LogoWindow(Workstation& ws, QWidget* parent, std::function<void()> closed);

    QRadioButton* defaultRadio() const { return m_default; }
    QRadioButton* ownRadio() const { return m_own; }
    QLabel* pictureBox() const { return m_picture; }

    void browse();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPicture();

    preferences::LogoChoice m_choice;
    std::function<void()> m_closed;
    QRadioButton* m_default = nullptr;
    QRadioButton* m_own = nullptr;
    QLabel* m_picture = nullptr;
};

} // namespace wolan
