#pragma once
// What the benchmark programs share besides their table rows: the
// offscreen platform for the ones that draw, their command-line options
// ("--exams N" and the like), timing one piece of work, and the report
// picture that saves and reports carry.
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <functional>

namespace wolan::bench {

// The sample pictures are drawn with fonts, which need a GUI application:
// off screen unless the caller asked for a platform. Call before the
// application is made.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The text after `name` among the arguments; empty when it is not given.
inline QString textOption(const QStringList& arguments, const char* name)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String(name))
            return arguments[i + 1];
    }
    return {};
}

inline int intOption(const QStringList& arguments, const char* name, int fallback)
{
    const QString text = textOption(arguments, name);
    return text.isEmpty() ? fallback : text.toInt();
}

inline double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// The report picture as the picture panel makes it: two grabbed pictures
// side by side on the composition canvas, drawn the same in every run.
inline QImage reportPicture(const QColor& background = Qt::white)
{
    QImage canvas(918, 358, QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    for (int x = 0; x < canvas.width(); x += 3) {
        painter.setPen(QColor((x * 7) % 256, (x * 3) % 200, 128));
        painter.drawLine(x, (x * 13) % 358, canvas.width() - x, 358 - (x * 5) % 358);
    }
    return canvas;
}

} // namespace wolan::bench
