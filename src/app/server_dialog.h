#pragma once
// "服务器": the department database's host, port, database, user and
// password, collected into an address for the login page's database box.
// The address never holds the password: 确定 puts that into the password
// file libpq reads ("记住密码") or keeps it for this run only.
#include <QDialog>

#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace wolan {

class ServerDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("服务器");

    // Filled in from `boxText` when it is an address.
    explicit ServerDialog(const QString& boxText, QWidget* parent = nullptr);

    // After acceptance: the address for the box, without password.
    QString address() const { return m_address; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillFrom(const QString& boxText);
    void confirm();
    void refuse(const QString& text, QLineEdit* box);

    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QPushButton* m_ok = nullptr;
    // sslmode and the like from the box's address, kept in the new one.
    QList<std::pair<QString, QString>> m_parameters;
    QString m_address;
};

} // namespace wolan
