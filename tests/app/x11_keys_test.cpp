// F1-F7 seen on the whole X display: a server of the test's own (Xvfb), keys
// typed into another program's window through XTest, the program's key state
// watching raw events without taking the keys from that window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/keystate.h"
#include "platform/x11keys.h"

// Xlib's macros come after every C++ header that might trip over them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb server that picks a free display itself (-displayfd), so parallel runs never collide.
class Xvfb
{
public:
    Xvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the test, however it ends
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (m_pid > 0 && poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            m_name = QByteArray(":") + QByteArray::fromStdString(number);
    }
    ~Xvfb() { stop(); }
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    bool running() const { return !m_name.isEmpty(); }
    QByteArray name() const { return m_name; }

private:
    pid_t m_pid = -1;
    QByteArray m_name;
};

Xvfb* g_server = nullptr;

// Another program on the same display: a focused window of its own and a
// keyboard to type with.
class OtherProgram
{
public:
    OtherProgram() : m_display(XOpenDisplay(g_server->name().constData()))
    {
        Display* d = m_display;
        m_window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(d, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapWindow(d, m_window);
        XEvent ev;
        do
            XWindowEvent(d, m_window, StructureNotifyMask, &ev);
        while (ev.type != MapNotify);
        XSetInputFocus(d, m_window, RevertToParent, CurrentTime);
        XSync(d, False);
    }
    ~OtherProgram()
    {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    void key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, sym), down ? True : False, 0);
        XSync(m_display, False);
    }
    // Whether the window itself received the key press.
    bool receivedPress(KeySym sym)
    {
        XEvent ev;
        while (XCheckWindowEvent(m_display, m_window, KeyPressMask, &ev))
            if (XLookupKeysym(&ev.xkey, 0) == sym)
                return true;
        return false;
    }

private:
    Display* m_display;
    Window m_window;
};

class X11Keys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_server || !g_server->running())
            GTEST_SKIP() << "no Xvfb to run an X display";
    }
};

}  // namespace

TEST(X11KeyNames, KeySymbolsMapToQtKeys)
{
    const std::pair<unsigned long, int> cases[] = {
        {XK_F1, Qt::Key_F1},        {XK_F7, Qt::Key_F7},
        {XK_F12, Qt::Key_F12},      {XK_a, Qt::Key_A},
        {XK_Z, Qt::Key_Z},          {XK_5, Qt::Key_5},
        {XK_KP_Left, Qt::Key_Left}, {XK_Page_Down, Qt::Key_PageDown},
        {XK_KP_Add, Qt::Key_Plus},  {XK_Escape, Qt::Key_Escape},
        {XK_Cyrillic_a, 0},         {0, 0},
    };
    for (const auto& [sym, key] : cases)
        EXPECT_EQ(platform::qtKeyOfKeysym(sym), key) << std::hex << sym;
}

TEST_F(X11Keys, TheProgramWatchesTheWholeDisplay)
{
    platform::KeyState keys;
    EXPECT_EQ(keys.scope(), platform::KeyState::Scope::System);
}

TEST_F(X11Keys, KeysTypedIntoAnotherProgramAreSeenAndStillReachIt)
{
    platform::KeyState keys;
    OtherProgram other;
    EXPECT_FALSE(keys.pressedSinceLastQuery(Qt::Key_F3));
    other.key(XK_F3, true);
    other.key(XK_F3, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return keys.pressedSinceLastQuery(Qt::Key_F3); }, 30000));
    EXPECT_FALSE(keys.pressedSinceLastQuery(Qt::Key_F3));  // reported once
    EXPECT_FALSE(keys.pressedSinceLastQuery(Qt::Key_F4));
    // Watching took nothing from the focused window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.receivedPress(XK_F3); }, 30000));
}

TEST_F(X11Keys, AHeldKeyIsDownUntilReleased)
{
    platform::KeyState keys;
    OtherProgram other;
    other.key(XK_F6, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.isDown(Qt::Key_F6); }, 30000));
    EXPECT_TRUE(keys.pressedSinceLastQuery(Qt::Key_F6));
    EXPECT_TRUE(keys.pressedSinceLastQuery(Qt::Key_F6));  // still held
    other.key(XK_F6, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keys.isDown(Qt::Key_F6); }, 30000));
    EXPECT_FALSE(keys.pressedSinceLastQuery(Qt::Key_F6));
}

TEST_F(X11Keys, ALostDisplayLeavesTheProgramsOwnKeys)
{
    Xvfb second;
    ASSERT_TRUE(second.running());
    platform::KeyState keys(second.name());
    ASSERT_EQ(keys.scope(), platform::KeyState::Scope::System);
    second.stop();
    // The program goes on; its own windows' keys still count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.scope() == platform::KeyState::Scope::Application; }, 30000));
    QWidget w;
    w.show();
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(keys.pressedSinceLastQuery(Qt::Key_F5));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Xvfb server;
    g_server = &server;
    if (server.running()) {
        qputenv("DISPLAY", server.name());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
