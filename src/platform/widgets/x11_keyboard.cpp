/*
 * Reads and locks NumLock through XKB, and claims an F-key on the X11 root window so that its
 * presses arrive whichever window has the focus. The display and the connection are asked of Qt at
 * each use, so nothing here opens or closes them. The hot key turns its Qt key into a key code,
 * grabs that code once per lock-key state, and installs an event filter that queues the callback;
 * its destructor undoes both. Without a display a window shortcut runs the same callback instead.
 */
#include "platform/widgets/x11_keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace wolan::x11 {

namespace {

Display* display()
{
    // Null before the application object exists or when Qt runs on a platform other than X11;
    // callers take null as "no X11".
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

xcb_connection_t* connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

unsigned numLockMask(Display* dpy)
{
    return XkbKeysymToModifiers(dpy, XK_Num_Lock);
}

// F1 to F12 are consecutive in both numberings, so Qt::Key_F5 gives XK_F1 + 4, which is XK_F5.
// Other keys give NoSymbol and are never grabbed.
KeySym keysymFor(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return XK_F1 + (qtKey - Qt::Key_F1);
    return NoSymbol;
}

// The lock keys must not stop the claimed key: the same key is claimed with
// every combination of NumLock and CapsLock.
QList<uint16_t> lockCombinations(Display* dpy)
{
    const uint16_t num = uint16_t(numLockMask(dpy));
    const uint16_t caps = XCB_MOD_MASK_LOCK;
    // A grab matches its modifiers exactly, hence one entry per state: with NumLock on 0x10 and
    // CapsLock on 0x02 this gives 0, 0x10, 0x02 and 0x12.
    return {0, num, caps, uint16_t(num | caps)};
}

} // namespace

bool switchNumLockOn()
{
    Display* dpy = display();
    if (!dpy)
        return false;
    const unsigned mask = numLockMask(dpy);
    // A zero mask means that no modifier is bound to NumLock, so there is nothing to lock.
    if (!mask)
        return false;
    if (!numLockOn())
        XkbLockModifiers(dpy, XkbUseCoreKbd, mask, mask);
    // Xlib buffers requests; without the flush the lock could wait until some later call.
    XFlush(dpy);
    return true;
}

bool numLockOn()
{
    Display* dpy = display();
    if (!dpy)
        return false;
    XkbStateRec state;
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success)
        return false;
    return (state.locked_mods & numLockMask(dpy)) != 0;
}

class GlobalHotKey::Filter : public QAbstractNativeEventFilter {
public:
    Filter(int keycode, std::function<void()> pressed) : m_keycode(keycode), m_pressed(std::move(pressed)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client; it is masked off so that only the event
        // type is compared.
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (key->detail != m_keycode)
            return false;
        // Delivered after the event is handled, so the handler may run events.
        QMetaObject::invokeMethod(qApp, m_pressed, Qt::QueuedConnection);
        // True ends the handling here, so Qt does not also deliver the press to a widget.
        return true;
    }

private:
    int m_keycode;
    std::function<void()> m_pressed;
};

GlobalHotKey::GlobalHotKey(int qtKey, QWidget* window, std::function<void()> pressed)
    : QObject(window), m_pressed(std::move(pressed))
{
    Display* dpy = display();
    xcb_connection_t* conn = connection();
    const KeySym sym = keysymFor(qtKey);
    if (dpy && conn && sym != NoSymbol) {
        m_keycode = XKeysymToKeycode(dpy, sym);
        if (m_keycode) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
            // The claim is all or nothing: one refused combination clears the flag.
            m_grabbed = true;
            for (uint16_t mods : lockCombinations(dpy)) {
                xcb_void_cookie_t cookie = xcb_grab_key_checked(conn, 1, root, mods, xcb_keycode_t(m_keycode),
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                // Waits for the server's reply to this grab; the returned error is the caller's to
                // free.
                if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
                    // Another program holds the key: it stays without effect.
                    free(error);
                    m_grabbed = false;
                }
            }
            if (!m_grabbed) {
                // Gives back the combinations that were granted before or after the refusal.
                for (uint16_t mods : lockCombinations(dpy))
                    xcb_ungrab_key(conn, xcb_keycode_t(m_keycode), root, mods);
                xcb_flush(conn);
                m_keycode = 0;
            } else {
                m_filter = new Filter(m_keycode, m_pressed);
                qApp->installNativeEventFilter(m_filter);
            }
        }
    }
    if (!m_grabbed && !dpy) {
        // No X11: the key works while the window has the focus.
        auto* shortcut = new QShortcut(QKeySequence(qtKey), window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { m_pressed(); });
    }
}

GlobalHotKey::~GlobalHotKey()
{
    if (m_filter) {
        // Qt keeps the bare pointer, so the filter must be removed before it is deleted.
        qApp->removeNativeEventFilter(m_filter);
        delete m_filter;
    }
    if (m_grabbed) {
        if (xcb_connection_t* conn = connection()) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
            for (uint16_t mods : lockCombinations(display()))
                xcb_ungrab_key(conn, xcb_keycode_t(m_keycode), root, mods);
            xcb_flush(conn);
        }
    }
}

} // namespace wolan::x11
