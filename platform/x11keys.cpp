// Raw key events of an X display through XInput 2, on a connection of our own.
#include "platform/x11keys.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// Xlib ends the process when any connection breaks, through one process-wide
// handler (Qt's own chains to that default). Our connections are taken out of
// it: losing one costs the system-wide keys, not the program.
std::vector<Display*>& ownDisplays()
{
    static std::vector<Display*> displays;
    return displays;
}
XIOErrorHandler g_otherIOErrors = nullptr;

int onIOError(Display* d)
{
    const auto& own = ownDisplays();
    if (std::find(own.begin(), own.end(), d) != own.end())
        return 0;  // the display's exit handler follows
    if (g_otherIOErrors)
        return g_otherIOErrors(d);
    std::exit(1);
}

}  // namespace

int qtKeyOfKeysym(unsigned long s)
{
    if (s >= XK_F1 && s <= XK_F35)
        return Qt::Key_F1 + static_cast<int>(s - XK_F1);
    if (s >= XK_a && s <= XK_z)
        return Qt::Key_A + static_cast<int>(s - XK_a);
    if (s >= XK_A && s <= XK_Z)
        return Qt::Key_A + static_cast<int>(s - XK_A);
    if (s >= XK_0 && s <= XK_9)
        return Qt::Key_0 + static_cast<int>(s - XK_0);
    // The navigation keys of the maps and graphs; the keypad's count as the same keys.
    static constexpr std::pair<unsigned long, int> named[] = {
        {XK_Left, Qt::Key_Left},
        {XK_KP_Left, Qt::Key_Left},
        {XK_Right, Qt::Key_Right},
        {XK_KP_Right, Qt::Key_Right},
        {XK_Up, Qt::Key_Up},
        {XK_KP_Up, Qt::Key_Up},
        {XK_Down, Qt::Key_Down},
        {XK_KP_Down, Qt::Key_Down},
        {XK_Page_Up, Qt::Key_PageUp},
        {XK_KP_Page_Up, Qt::Key_PageUp},
        {XK_Page_Down, Qt::Key_PageDown},
        {XK_KP_Page_Down, Qt::Key_PageDown},
        {XK_Home, Qt::Key_Home},
        {XK_KP_Home, Qt::Key_Home},
        {XK_End, Qt::Key_End},
        {XK_KP_End, Qt::Key_End},
        {XK_Insert, Qt::Key_Insert},
        {XK_KP_Insert, Qt::Key_Insert},
        {XK_Delete, Qt::Key_Delete},
        {XK_KP_Delete, Qt::Key_Delete},
        {XK_plus, Qt::Key_Plus},
        {XK_KP_Add, Qt::Key_Plus},
        {XK_minus, Qt::Key_Minus},
        {XK_KP_Subtract, Qt::Key_Minus},
        {XK_equal, Qt::Key_Equal},
        {XK_space, Qt::Key_Space},
        {XK_Return, Qt::Key_Return},
        {XK_KP_Enter, Qt::Key_Enter},
        {XK_Escape, Qt::Key_Escape},
        {XK_Tab, Qt::Key_Tab},
        {XK_BackSpace, Qt::Key_Backspace},
        {XK_Shift_L, Qt::Key_Shift},
        {XK_Shift_R, Qt::Key_Shift},
        {XK_Control_L, Qt::Key_Control},
        {XK_Control_R, Qt::Key_Control},
        {XK_Alt_L, Qt::Key_Alt},
        {XK_Alt_R, Qt::Key_Alt},
    };
    for (const auto& [sym, key] : named)
        if (sym == s)
            return key;
    return 0;
}

std::unique_ptr<X11RawKeys> X11RawKeys::open(const QByteArray& name, Sink sink)
{
    Display* d = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!d)
        return nullptr;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error) || XIQueryVersion(d, &major, &minor) != Success
        || major < 2) {
        XCloseDisplay(d);
        return nullptr;
    }
    // Raw events are delivered on the root window whoever has the focus, and
    // selecting them grabs nothing: the focused program still gets its keys.
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XIEventMask selection{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
    XISelectEvents(d, DefaultRootWindow(d), &selection, 1);
    XFlush(d);
    return std::unique_ptr<X11RawKeys>(new X11RawKeys(d, opcode, std::move(sink)));
}

QByteArray X11RawKeys::displayOfApplication()
{
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (Display* d = x11->display())
            return QByteArray(DisplayString(d));
    return qgetenv("DISPLAY");
}

X11RawKeys::X11RawKeys(Display* display, int xiOpcode, Sink sink)
    : m_display(display), m_xiOpcode(xiOpcode), m_sink(std::move(sink))
{
    static const XIOErrorHandler previous = XSetIOErrorHandler(onIOError);
    g_otherIOErrors = previous;
    ownDisplays().push_back(m_display);
    XSetIOErrorExitHandler(m_display, &X11RawKeys::connectionBroke, this);
    loadKeymap();
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
}

X11RawKeys::~X11RawKeys()
{
    m_notifier.reset();
    if (!m_broken) {
        auto& own = ownDisplays();
        own.erase(std::find(own.begin(), own.end(), m_display));
        XCloseDisplay(m_display);
    }
    // A broken connection stays registered and open: Xlib may call on it again.
}

void X11RawKeys::connectionBroke(Display*, void* self)
{
    auto* keys = static_cast<X11RawKeys*>(self);
    keys->m_broken = true;
    if (keys->m_notifier)
        keys->m_notifier->setEnabled(false);
    if (keys->m_lost)
        keys->m_lost();
}

void X11RawKeys::loadKeymap()
{
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    m_minKeycode = minCode;
    m_keyOfCode.assign(static_cast<size_t>(maxCode - minCode + 1), 0);
    if (!syms)
        return;
    // The unshifted symbol names the key, as the desktop's virtual key codes do.
    for (size_t i = 0; i < m_keyOfCode.size(); ++i)
        m_keyOfCode[i] = qtKeyOfKeysym(syms[i * static_cast<size_t>(perCode)]);
    XFree(syms);
}

void X11RawKeys::drain()
{
    while (!m_broken && XPending(m_display) > 0) {
        XEvent ev;
        XNextEvent(m_display, &ev);
        if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            if (ev.xmapping.request == MappingKeyboard)
                loadKeymap();
            continue;
        }
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode || !XGetEventData(m_display, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            const long index = static_cast<long>(raw->detail) - m_minKeycode;
            if (index >= 0 && index < static_cast<long>(m_keyOfCode.size()) && m_keyOfCode[static_cast<size_t>(index)])
                m_sink(m_keyOfCode[static_cast<size_t>(index)], cookie->evtype == XI_RawKeyPress);
        }
        XFreeEventData(m_display, cookie);
    }
}

}  // namespace platform
