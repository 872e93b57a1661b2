// Every key of an X display as raw XInput 2 events: seen whichever program has
// the focus, without grabbing the keys from it.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
struct _XDisplay;

namespace platform {

class X11RawKeys
{
public:
    // A key (Qt::Key) went down or up.
    using Sink = std::function<void(int key, bool down)>;

    // Watches the named display (empty: $DISPLAY); null when it cannot be opened
    // or has no XInput 2.
    static std::unique_ptr<X11RawKeys> open(const QByteArray& display, Sink sink);
    // The display Qt's xcb platform is connected to.
    static QByteArray displayOfApplication();
    ~X11RawKeys();
    X11RawKeys(const X11RawKeys&) = delete;
    X11RawKeys& operator=(const X11RawKeys&) = delete;

    // Called once when the display's connection breaks, from inside Xlib: it may
    // queue work but must not destroy this object. Later queries find no keys.
    void onLost(std::function<void()> lost) { m_lost = std::move(lost); }
    bool isLost() const { return m_broken; }
    // Handles every event that has arrived on the connection.
    void drain();

private:
    X11RawKeys(_XDisplay* display, int xiOpcode, Sink sink);
    void loadKeymap();
    static void connectionBroke(_XDisplay* display, void* self);

    _XDisplay* m_display;
    int m_xiOpcode;
    Sink m_sink;
    std::function<void()> m_lost;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_minKeycode = 0;
    std::vector<int> m_keyOfCode;  // Qt key of each keycode from m_minKeycode on; 0 for keys we do not name
    bool m_broken = false;
};

// The Qt key of an X key symbol, or 0 for symbols the program never asks about.
int qtKeyOfKeysym(unsigned long keysym);

}  // namespace platform
