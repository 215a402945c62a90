#pragma once
// Drives windows on an X display like a user: xdotool moves the pointer,
// clicks and types (through XTEST, so the program sees ordinary input).
// No window manager runs, so focus is given to a window explicitly and
// window-relative coordinates are the client area's.
#include "support/program.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace wolan::test {

// Asks a top-level window to close as a window manager would
// (WM_DELETE_WINDOW), so the program shuts down the ordinary way.
bool requestWindowClose(const QString& display, unsigned long window);

class XInput {
public:
    explicit XInput(QString display) : m_display(std::move(display)) {}

    const QString& display() const { return m_display; }

    // Runs xdotool; false on a non-zero exit or a timeout.
    bool run(const QStringList& args, QString* output = nullptr) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Visible windows whose title matches `title` exactly.
    QList<unsigned long> windowsNamed(const QString& title) const
    {
        QString out;
        run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')},
            &out);
        QList<unsigned long> ids;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids << line.trimmed().toULong();
        return ids;
    }

    // The first visible window titled `title`, waiting up to `ms`; 0 when none came.
    unsigned long waitForWindow(const QString& title, int ms = 15000) const
    {
        unsigned long id = 0;
        waitFor([&] {
            const QList<unsigned long> ids = windowsNamed(title);
            id = ids.isEmpty() ? 0 : ids.last();
            return id != 0;
        }, ms);
        return id;
    }

    bool waitForWindowGone(const QString& title, int ms = 15000) const
    {
        return waitFor([&] { return windowsNamed(title).isEmpty(); }, ms);
    }

    unsigned long focusedWindow() const
    {
        QString out;
        return run({QStringLiteral("getwindowfocus")}, &out) ? out.toULong() : 0;
    }

    // Gives the keyboard focus to the window and waits until it has it.
    bool focus(unsigned long window) const
    {
        run({QStringLiteral("windowfocus"), QString::number(window)});
        return waitFor([&] { return focusedWindow() == window; }, 5000);
    }

    // The window's position on the screen.
    QPoint windowPosition(unsigned long window) const
    {
        QString out;
        if (!run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &out))
            return {};
        QPoint pos;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("X=")))
                pos.setX(line.mid(2).toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                pos.setY(line.mid(2).toInt());
        }
        return pos;
    }

    // Clicks at `at` in the window's client coordinates (button 1 left,
    // 3 right); `count` 2 for a double click.
    bool click(unsigned long window, QPoint at, int button = 1, int count = 1) const
    {
        return run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
                    QStringLiteral("80"), QString::number(button)});
    }

    // Presses at `from`, moves in steps to `to` and releases there.
    bool drag(unsigned long window, QPoint from, QPoint to) const
    {
        const QString w = QString::number(window);
        auto move = [&](QPoint p) {
            return run({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(p.x()),
                        QString::number(p.y())});
        };
        if (!move(from) || !run({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            move(from + (to - from) * i / kSteps);
        return run({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // Types into the window that has the keyboard focus.
    bool type(const QString& text) const
    {
        return run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }

    // Key names as xdotool knows them: "Return", "ctrl+a", "Escape".
    bool key(const QString& keys) const { return run({QStringLiteral("key"), keys}); }

private:
    QString m_display;
};

} // namespace wolan::test
