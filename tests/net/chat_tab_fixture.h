// The chat tab over a network of its own, in a temporary working folder, at a fixed time, with
// errors collected instead of shown: what the chat tab's widget tests start from.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/guard.h"
#include "net/network.h"
#include "net/ui/channelgrid.h"
#include "net/ui/chattab.h"
#include "platform/sound.h"
#include "tests/support/workdir.h"

namespace nettest {

inline const QDateTime kTabNow(QDate(2025, 3, 10), QTime(9, 5, 7));

class ChatTabFixture : public ::testing::Test
{
protected:
    testsupport::WorkDir dir;
    common::FixedClock clock{kTabNow};
    platform::CapturingSoundOutput sound;
    net::Identity identity;
    net::Network network{sound, identity, clock};
    net_ui::ChatTab tab{network};
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};

    template<typename T>
    T* find(const char* name)
    {
        T* w = tab.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A click on row `row` (1-based) of the channel grid.
    void clickRow(int row)
    {
        net_ui::ChannelGrid* grid = tab.grid();
        const QRect r = grid->visualRect(grid->model()->index(row - 1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
};

}  // namespace nettest
