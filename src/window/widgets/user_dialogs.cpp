#include "window/widgets/user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace wolan {

namespace {

class WidgetDialogs final : public UserDialogs {
public:
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        box.setIcon(icon == Icon::None ? QMessageBox::NoIcon
                    : icon == Icon::Warning ? QMessageBox::Warning
                    : icon == Icon::Question ? QMessageBox::Question
                                             : QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    }

    bool ask(QWidget* parent, const QString& title, const QString& text) override
    {
        // The interface is Chinese whatever translations are installed.
        return ask(parent, title, text, QStringLiteral("是"), QStringLiteral("否"));
    }

    bool ask(QWidget* parent, const QString& title, const QString& text, const QString& yesCaption,
             const QString& noCaption) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(yesCaption);
        box.button(QMessageBox::No)->setText(noCaption);
        return box.exec() == QMessageBox::Yes;
    }

    QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, folder, qtFileFilter(filter));
    }

    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, folder, qtFileFilter(filter));
    }
};

UserDialogs* g_installed = nullptr;

} // namespace

UserDialogs& UserDialogs::current()
{
    static WidgetDialogs real;
    return g_installed ? *g_installed : real;
}

void UserDialogs::install(UserDialogs* dialogs)
{
    g_installed = dialogs;
}

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        // Several patterns are separated by ";" in the stored form, by blanks in Qt's.
        entries << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return entries.join(QStringLiteral(";;"));
}

} // namespace wolan
