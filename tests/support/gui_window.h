#pragma once
// The real main window, started by the workstation's own start-up code in a
// fresh run directory, for tests that drive it like a doctor would: find a
// control by its objectName, click, type, read.
#include "app/main_window.h"
#include "platform/gbk.h"
#include "support/run_dir.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>

namespace wolan::test {

class GuiWindow {
public:
    // 768 gives the small layout, 1024 the large one. `settings` is written
    // to set.dll (GBK) before start-up when given.
    explicit GuiWindow(int screenHeight = 1024, const QString& settings = QString())
    {
        QDir().mkpath(dir.run());
        if (!settings.isEmpty())
            writeFile(dir.inAttached(QStringLiteral("set.dll")), gbk::fromUnicode(settings));
        ws = startWorkstation({dir.run(), QStringLiteral("wolanws"), dir.desktop(), screenHeight});
        window = std::make_unique<MainWindow>(*ws);
        window->show();
        QApplication::processEvents();
    }
    ~GuiWindow()
    {
        window.reset();
        shutDownWorkstation(*ws);
    }

    QString prefix() const { return window->geometry().prefix; }

    // The control named `name` with this layout's prefix.
    template <typename T>
    T* find(const QString& name) const
    {
        T* control = window->findChild<T*>(prefix() + name);
        EXPECT_TRUE(control) << "no control " << qPrintable(prefix() + name);
        return control;
    }

    RunDir dir;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainWindow> window;
};

inline void rightClick(QWidget* widget, QPoint pos = QPoint(5, 5))
{
    QTest::mousePress(widget, Qt::RightButton, {}, pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    QTest::mouseRelease(widget, Qt::RightButton, {}, pos);
}

inline void leftClick(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, widget->height() / 2));
}

} // namespace wolan::test
