#include "window/widgets/user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace wolan {

namespace {

QString chosenFile(const std::unique_ptr<QFileDialog>& dialog)
{
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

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
        return chosenFile(makeFileDialog(parent, true, title, folder, filter));
    }

    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override
    {
        return chosenFile(makeFileDialog(parent, false, title, folder, filter));
    }
};

// Not owned: whoever installs an object keeps it alive until another, or null, is installed. Null
// brings back the built-in dialogs.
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
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Several patterns are separated by ";" in the stored form, by blanks in Qt's.
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i].trimmed();
        // Qt shows the patterns after the description: drop the description's own copy.
        for (const QString& own : {QStringLiteral("（%1）").arg(parts[i + 1]), QStringLiteral("(%1)").arg(parts[i + 1]),
                                   QStringLiteral("（%1）").arg(patterns), QStringLiteral("(%1)").arg(patterns)}) {
            if (description.endsWith(own)) {
                description.chop(own.size());
                description = description.trimmed();
                break;
            }
        }
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, bool save, const QString& title, const QString& folder,
                                            const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder, qtFileFilter(filter));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog;
}

} // namespace wolan
