// Platform layers: the marker table and the key state.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "platform/keystate.h"
#include "platform/runmarker.h"
#include "platform/sound_alsa.h"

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

TEST(Sound, SilentWithoutADeviceAndCapturableInTests)
{
    platform::AlsaSoundOutput alsa;
    EXPECT_FALSE(alsa.playWave(QByteArray("not a wave")));
}
