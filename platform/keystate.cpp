// Application-wide key state.
#include "platform/keystate.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace platform {

KeyState::KeyState(QObject* parent) : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KeyState::~KeyState()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyState::pressedSinceLastQuery(int key)
{
    const bool hit = m_down.contains(key) || m_pressed.contains(key);
    m_pressed.remove(key);
    return hit;
}

bool KeyState::eventFilter(QObject* watched, QEvent* event)
{
    // Every key event reaches the application filter once per receiver in the
    // propagation chain; the sets make repeats harmless.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        m_down.insert(k->key());
        m_pressed.insert(k->key());
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!k->isAutoRepeat())
            m_down.remove(k->key());
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        m_down.clear();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
