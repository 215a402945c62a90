#pragma once
// The keyboard outside the window: switching NumLock on and claiming a key
// for the whole desktop. Both work through X11; on other platforms
// (offscreen, Wayland) NumLock is left alone and the key is claimed only
// while the window has the focus.
#include <QObject>

#include <functional>

class QWidget;

namespace wolan::x11 {

// Switches NumLock on when it is off. False when there is no X11 display.
bool switchNumLockOn();
// NumLock's state on the X11 display; false without one.
bool numLockOn();

// One key without modifiers, claimed for the whole desktop while this
// object lives. `pressed` runs on the interface thread at each press.
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    // `qtKey` is a Qt::Key (F1..F12); `window` receives the key as a
    // shortcut when X11 is not available.
    GlobalHotKey(int qtKey, QWidget* window, std::function<void()> pressed);
    ~GlobalHotKey() override;

    // True when the key was claimed system-wide (false when another program
    // holds it or there is no X11 display).
    bool systemWide() const { return m_grabbed; }
    // Identifier of the claim (the X11 key code), 0 when not claimed.
    int identifier() const { return m_keycode; }

private:
    class Filter;
    Filter* m_filter = nullptr;
    std::function<void()> m_pressed;
    int m_keycode = 0;
    bool m_grabbed = false;
};

} // namespace wolan::x11
