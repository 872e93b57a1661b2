// Platform layers: the marker table, the key state, sound without a device, termination signals.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/keystate.h"
#include "platform/runmarker.h"
#include "platform/sound_alsa.h"
#include "platform/termination.h"

TEST(RunMarker, SecondInstanceReplacesAndFirstToExitRemoves)
{
    QTemporaryDir dir;
    platform::GlobalAtoms atoms(dir.path());
    atoms.add(QStringLiteral("HashsTableIsGet"));
    atoms.add(QStringLiteral("oldNorvaneRUNleftover"));
    platform::RunMarker first(atoms), second(atoms);
    first.publish();
    EXPECT_FALSE(atoms.find(QStringLiteral("oldNorvaneRUNleftover")));
    EXPECT_TRUE(atoms.find(QStringLiteral("NorvaneRUNNorvane is run")));
    second.publish();
    EXPECT_EQ(atoms.names().count(QStringLiteral("NorvaneRUNNorvane is run")), 1);
    first.remove();
    EXPECT_FALSE(atoms.find(QStringLiteral("NorvaneRUNNorvane is run")));
    EXPECT_TRUE(atoms.find(QStringLiteral("HashsTableIsGet")));  // other programs' markers stay
    // Another process of this user sees the same table.
    platform::GlobalAtoms again(dir.path());
    EXPECT_TRUE(again.find(QStringLiteral("HashsTableIsGet")));
    EXPECT_TRUE(atoms.add(QStringLiteral("с/косой\\чертой")));
    EXPECT_TRUE(again.names().contains(QStringLiteral("с/косой\\чертой")));
}

TEST(KeyState, DownOrPressedSinceLastQuery)
{
    platform::KeyState keys;
    // Offscreen there is no desktop to watch: the program's own key events it is.
    ASSERT_EQ(keys.scope(), platform::KeyState::Scope::Application);
    QWidget w;
    w.show();
    EXPECT_FALSE(keys.pressedSinceLastQuery(Qt::Key_F5));
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(keys.pressedSinceLastQuery(Qt::Key_F5));
    EXPECT_FALSE(keys.pressedSinceLastQuery(Qt::Key_F5));  // reported once
    QTest::keyPress(&w, Qt::Key_F6);
    EXPECT_TRUE(keys.pressedSinceLastQuery(Qt::Key_F6));
    EXPECT_TRUE(keys.pressedSinceLastQuery(Qt::Key_F6));  // still held down
    QTest::keyRelease(&w, Qt::Key_F6);
    EXPECT_FALSE(keys.pressedSinceLastQuery(Qt::Key_F6));
}

TEST(KeyState, AnUnreachableDisplayFallsBackToTheApplication)
{
    platform::KeyState keys(QByteArrayLiteral("unix:/nonexistent/display:0"));
    EXPECT_EQ(keys.scope(), platform::KeyState::Scope::Application);
    QWidget w;
    w.show();
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_TRUE(keys.pressedSinceLastQuery(Qt::Key_F2));
}

namespace {

// A mono 8-bit PCM image of `samples` bytes of silence.
QByteArray waveImage(quint32 samples)
{
    QByteArray w;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        w.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        w.append(b, 2);
    };
    w.append("RIFF");
    u32(36 + samples);
    w.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    w.append("data");
    u32(samples);
    w.append(QByteArray(static_cast<qsizetype>(samples), '\x80'));
    return w;
}

// What the calls in `f` wrote to the process's standard error.
template<typename F>
QByteArray stderrOf(F f)
{
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    QByteArray text;
    std::rewind(capture);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, capture)) > 0)
        text.append(buf, static_cast<qsizetype>(n));
    std::fclose(capture);
    return text;
}

}  // namespace

TEST(Sound, NoDeviceAndNoWaveArePlayedSilently)
{
    const QByteArray wave = waveImage(800);
    bool played = true;
    const QByteArray said = stderrOf([&] {
        platform::AlsaSoundOutput missing(QByteArrayLiteral("hw:CARD=NorvaneNoSuchCard"));
        played = missing.playWave(wave);
    });
    EXPECT_FALSE(played);
    EXPECT_EQ(said, QByteArray());

    platform::AlsaSoundOutput alsa;
    const QByteArray bad[] = {QByteArray("not a wave"), wave.left(30), QByteArray()};
    for (const QByteArray& image : bad)
        EXPECT_FALSE(alsa.playWave(image));
}

TEST(TerminationSignals, EachSignalArrivesThroughTheEventLoop)
{
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        platform::TerminationSignals termination;
        QSignalSpy received(&termination, &platform::TerminationSignals::received);
        ASSERT_EQ(std::raise(signo), 0);  // the process lives on
        QCoreApplication::processEvents();
        EXPECT_EQ(received.count(), 0);  // held until someone listens
        termination.startDelivery();
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() > 0; }, 30000));
        ASSERT_EQ(received.count(), 1);
        EXPECT_EQ(received[0][0].toInt(), signo);
        // The handler is caught once: a second signal would take its default course.
        struct sigaction now = {};
        sigaction(signo, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
    // Gone with the object: the dispositions are the process's own again.
    struct sigaction after = {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}
