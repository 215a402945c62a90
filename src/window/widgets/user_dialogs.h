#pragma once
// Every message box and file dialog of the workstation goes through this
// small interface, so that window tests can answer them without a person.
// The installed instance is the real one unless a test installs its own.
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace wolan {

class UserDialogs {
public:
    enum class Icon { None, Information, Warning, Question };

    virtual ~UserDialogs() = default;

    virtual void message(QWidget* parent, const QString& title, const QString& text,
                         Icon icon = Icon::Information) = 0;
    // Yes/No question; true for Yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text) = 0;
    // The same question with its own captions for the two buttons ("退出",
    // "取消"); true for the first. Answered as `ask` unless overridden.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text, const QString& yesCaption,
                     const QString& noCaption)
    {
        (void)yesCaption;
        (void)noCaption;
        return ask(parent, title, text);
    }
    // `filter` in the "description|pattern" form ("数据库文件（*.edb）|*.edb").
    // Empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title,
                                 const QString& folder, const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& title,
                                 const QString& folder, const QString& filter) = 0;

    static UserDialogs& current();
    // Replaces the instance in use (not owned); null restores the real one.
    static void install(UserDialogs* dialogs);
};

// "description|pattern|description|pattern" into Qt's "description (pattern);;...".
// A description that already ends in its pattern ("数据库文件（*.edb）") is
// given it once: "数据库文件 (*.edb)".
QString qtFileFilter(const QString& filter);

// The file dialog the real dialogs open: Qt's own (never the desktop's
// native one), so that it is the same everywhere and speaks the program's
// language. Opening it is the caller's.
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, bool save, const QString& title, const QString& folder,
                                            const QString& filter);

} // namespace wolan
