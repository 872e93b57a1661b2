// Key state from the X display's raw key events, or from the application's own key events.
#include "platform/keystate.h"

#include <QGuiApplication>
#include <QKeyEvent>

#ifdef NORVANE_HAVE_XI2
#include "platform/x11keys.h"
#endif

namespace platform {

#ifndef NORVANE_HAVE_XI2
// Built without X11: the application's key events are all there is.
class X11RawKeys
{ };
#endif

KeyState::KeyState(QObject* parent) : QObject(parent)
{
#ifdef NORVANE_HAVE_XI2
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        watchX11(X11RawKeys::displayOfApplication());
#endif
    if (!m_x11)
        watchApplication();
}

KeyState::KeyState(const QByteArray& x11Display, QObject* parent) : QObject(parent)
{
    watchX11(x11Display);
    if (!m_x11)
        watchApplication();
}

KeyState::~KeyState()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void KeyState::watchX11([[maybe_unused]] const QByteArray& display)
{
#ifdef NORVANE_HAVE_XI2
    m_x11 = X11RawKeys::open(display, [this](int key, bool down) { keyChanged(key, down); });
    if (m_x11) {
        // Should the display go away, the program's own windows are still watched.
        m_x11->onLost([this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_x11.reset();
                    m_down.clear();
                    watchApplication();
                },
                Qt::QueuedConnection);
        });
    }
#endif
}

void KeyState::watchApplication()
{
    if (m_filtering || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_filtering = true;
}

void KeyState::keyChanged(int key, bool down)
{
    if (down) {
        m_down.insert(key);
        m_pressed.insert(key);
    } else {
        m_down.remove(key);
    }
}

void KeyState::sync()
{
#ifdef NORVANE_HAVE_XI2
    // Events that arrived since the socket was last read count for this query.
    if (m_x11)
        m_x11->drain();
#endif
}

bool KeyState::pressedSinceLastQuery(int key)
{
    sync();
    const bool hit = m_down.contains(key) || m_pressed.contains(key);
    m_pressed.remove(key);
    return hit;
}

bool KeyState::isDown(int key)
{
    sync();
    return m_down.contains(key);
}

bool KeyState::eventFilter(QObject* watched, QEvent* event)
{
    // Every key event reaches the application filter once per receiver in the
    // propagation chain; the sets make repeats harmless.
    if (event->type() == QEvent::KeyPress) {
        keyChanged(static_cast<QKeyEvent*>(event)->key(), true);
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!k->isAutoRepeat())
            keyChanged(k->key(), false);
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        m_down.clear();  // releases in other programs are not seen
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
