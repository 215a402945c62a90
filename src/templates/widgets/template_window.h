#pragma once
// The personal template window "个人模板": a template pane in its own
// window, not modal, at the top of the screen. Opened from the personal
// template button; closing it deletes it.
#include <QWidget>

namespace wolan {

class ReportBoxes;
class TemplatePane;
struct Workstation;

class TemplateWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("个人模板");

    TemplateWindow(Workstation& workstation, ReportBoxes& reports, QWidget* owner);
    ~TemplateWindow() override;

    TemplatePane& pane() const { return *m_pane; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TemplatePane* m_pane = nullptr;
};

} // namespace wolan
