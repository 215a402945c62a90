#pragma once
// "是否设置软件登录密码": offered after a new database is made while no
// password is stored. It only collects the choice; the caller stores it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wolan {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("是否设置软件登录密码");
    // Shown in the dialog when the confirmation differs from the password.
    static inline const QString kMismatch = QStringLiteral("两次输入的密码不一致");

    explicit PasswordDialog(QWidget* parent = nullptr);

    // After acceptance: the normalised password chosen, empty for none.
    QString chosenPassword() const { return m_chosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void confirm();

    QRadioButton* m_noPassword = nullptr;
    QRadioButton* m_setPassword = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
    QLabel* m_mismatch = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_chosen;
};

} // namespace wolan
