#pragma once
// UserDialogs for window tests: every message box and question is recorded
// (title, text, icon), questions and file dialogs are answered from queues,
// and a dialog the test did not expect fails the test. A test takes the
// recorded dialogs with take(); any left untaken at the end fail the test,
// so no message goes unnoticed.
#include "window/widgets/user_dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>

namespace wolan::test {

struct ShownDialog {
    enum Kind { Message, Question, SaveFile, OpenFile };
    Kind kind = Message;
    QString title;
    QString text;       // the message or question; the folder for file dialogs
    UserDialogs::Icon icon = UserDialogs::Icon::None;
    QString filter;     // file dialogs only

    bool operator==(const ShownDialog&) const = default;
};

inline ShownDialog message(const QString& title, const QString& text, UserDialogs::Icon icon)
{
    return {ShownDialog::Message, title, text, icon, {}};
}

inline ShownDialog question(const QString& title, const QString& text)
{
    return {ShownDialog::Question, title, text, UserDialogs::Icon::Question, {}};
}

inline ShownDialog fileDialog(ShownDialog::Kind kind, const QString& title, const QString& folder,
                              const QString& filter)
{
    return {kind, title, folder, UserDialogs::Icon::None, filter};
}

inline std::ostream& operator<<(std::ostream& out, const ShownDialog& d)
{
    static const char* kinds[] = {"message", "question", "save", "open"};
    return out << kinds[d.kind] << " [" << d.title.toStdString() << "] " << d.text.toStdString()
               << " icon " << int(d.icon) << (d.filter.isEmpty() ? "" : " filter ") << d.filter.toStdString();
}

class ScriptedDialogs final : public UserDialogs {
public:
    ScriptedDialogs() { UserDialogs::install(this); }
    ~ScriptedDialogs() override
    {
        UserDialogs::install(nullptr);
        for (const ShownDialog& d : m_shown)
            ADD_FAILURE() << "dialog not checked by the test: " << d;
        if (!m_answers.isEmpty() || !m_saveNames.isEmpty() || !m_openNames.isEmpty())
            ADD_FAILURE() << "scripted answers left unused";
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queued answers, used in order.
    void answer(bool yes) { m_answers.enqueue(yes); }
    void saveAs(const QString& path) { m_saveNames.enqueue(path); }
    void open(const QString& path) { m_openNames.enqueue(path); }

    // The dialogs shown since the last take, oldest first.
    QList<ShownDialog> take() { return std::exchange(m_shown, {}); }

    void message(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        m_shown << ShownDialog{ShownDialog::Message, title, text, icon, {}};
    }

    bool ask(QWidget*, const QString& title, const QString& text) override
    {
        m_shown << question(title, text);
        if (m_answers.isEmpty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        return m_answers.dequeue();
    }

    QString saveFileName(QWidget*, const QString& title, const QString& folder, const QString& filter) override
    {
        m_shown << fileDialog(ShownDialog::SaveFile, title, folder, filter);
        if (m_saveNames.isEmpty()) {
            ADD_FAILURE() << "unexpected save dialog: " << title.toStdString();
            return {};
        }
        return m_saveNames.dequeue();
    }

    QString openFileName(QWidget*, const QString& title, const QString& folder, const QString& filter) override
    {
        m_shown << fileDialog(ShownDialog::OpenFile, title, folder, filter);
        if (m_openNames.isEmpty()) {
            ADD_FAILURE() << "unexpected open dialog: " << title.toStdString();
            return {};
        }
        return m_openNames.dequeue();
    }

private:
    QList<ShownDialog> m_shown;
    QQueue<bool> m_answers;
    QQueue<QString> m_saveNames;
    QQueue<QString> m_openNames;
};

} // namespace wolan::test
