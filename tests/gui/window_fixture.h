#pragma once
// The real main window started by startWorkstation in a temporary run
// directory, with scripted message boxes and file dialogs, and helpers to
// find controls by name (the layout prefix added), click, type and answer
// the modal dialogs the window opens.
#include "app/main_window.h"
#include "app/startup.h"
#include "support/run_dir.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace wolan::test {

// Types text as the keyboard does; characters beyond ASCII (Chinese, the
// full-width forms an input method gives) arrive as key events carrying
// their text.
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

constexpr int kSmallScreen = 768;
constexpr int kLargeScreen = 1024;

class WindowFixture {
public:
    RunDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainWindow> window;

    explicit WindowFixture(int screenHeight = kLargeScreen) : m_screenHeight(screenHeight)
    {
        QDir().mkpath(dir.attached());
    }
    ~WindowFixture() { stop(); }

    // Settings written before the start.
    void setSetting(const QString& section, const QString& key, const QString& value)
    {
        IniFile(dir.inAttached(QStringLiteral("set.dll"))).writeValue(section, key, value);
    }
    QString setting(const QString& section, const QString& key) const
    {
        return IniFile(dir.inAttached(QStringLiteral("set.dll"))).readValue(section, key);
    }

    void start()
    {
        ws = startWorkstation({dir.run(), QStringLiteral("wolanws"), dir.desktop(), m_screenHeight});
        window = std::make_unique<MainWindow>(*ws);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void stop()
    {
        window.reset();
        if (ws)
            shutDownWorkstation(*ws);
        ws.reset();
    }
    void restart()
    {
        stop();
        start();
    }

    QString prefix() const { return window->geometry().prefix; }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        T* control = window->findChild<T*>(prefix() + name);
        EXPECT_TRUE(control) << "no control " << (prefix() + name).toStdString();
        return control;
    }

    void click(const QString& buttonName)
    {
        auto* button = find<QPushButton>(buttonName);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible()) << buttonName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A left click in the box, then the text typed.
    void typeInto(const QString& boxName, const QString& text)
    {
        auto* box = find<QLineEdit>(boxName);
        ASSERT_TRUE(box);
        QTest::mouseClick(box, Qt::LeftButton);
        typeText(box, text);
    }
    // The box emptied by keys, then the text typed.
    void replaceText(const QString& boxName, const QString& text)
    {
        auto* box = find<QLineEdit>(boxName);
        ASSERT_TRUE(box);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }

    QTabWidget* pages() const { return window->pageControl(); }
    void clickTab(int index)
    {
        QTabBar* bar = pages()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    bool unlocked() const
    {
        for (int i = 1; i <= 4; ++i) {
            if (!pages()->isTabEnabled(i))
                return false;
        }
        return true;
    }
    bool locked() const
    {
        for (int i = 1; i <= 4; ++i) {
            if (pages()->isTabEnabled(i))
                return false;
        }
        return true;
    }

    // Runs `handle` on the next modal dialog as soon as it is open (the
    // call that opens it does not return until it is closed). The returned
    // script tells whether it ran; it stops watching when it goes.
    class ModalScript {
    public:
        explicit ModalScript(std::function<void(QDialog*)> handle) : m_handle(std::move(handle))
        {
            m_timer.setInterval(5);
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                m_timer.stop();
                m_ran = true;
                m_handle(dialog);
            });
            m_timer.start();
        }
        bool ran() const { return m_ran; }

    private:
        std::function<void(QDialog*)> m_handle;
        QTimer m_timer;
        bool m_ran = false;
    };

    std::unique_ptr<ModalScript> onNextModal(std::function<void(QDialog*)> handle)
    {
        return std::make_unique<ModalScript>(std::move(handle));
    }

private:
    int m_screenHeight;
};

} // namespace wolan::test
