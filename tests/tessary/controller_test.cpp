// The operations off the window's thread: signals, tones, captions and memo lines.
#include "tessary/core/controller.h"

#include "common/clock.h"
#include "mining/tone.h"
#include "platform/sound.h"
#include "tests/support/workdir.h"
#include "tests/tessary/specialfiles.h"
#include "tests/tessary/tables.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessary;
using namespace tessarytest;

namespace {

bool waitIdle(const TessaryController& c)
{
    return QTest::qWaitFor([&] { return !c.isBusy(); }, 30000);
}

QString memoText(const QSignalSpy& memo)
{
    QStringList lines;
    for (const auto& m : memo)
        lines << m[0].toString();
    return lines.join(u'\n');
}

}  // namespace

TEST(TessaryController, LoadSortListWithProgressTonesAndMemo)
{
    testsupport::WorkDir wd;
    for (int f = 0; f < 40; ++f)
        wd.writeFile(QStringLiteral("newhashs/h_%1.dat").arg(f, 2, 10, QLatin1Char('0')),
                     table({hashOfLevel(20 + f % 3, uint32_t(f)), hashOfLevel(18, uint32_t(f))}, uint32_t(f * 10)));
    wd.writeFile(QStringLiteral("newhashs/zz.dat"), QByteArray(50, 1));

    platform::CapturingSoundOutput sound;
    // The clock stands still: every file after the first falls within the tone gap.
    const common::FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    TessaryController c(QStringLiteral("newhashs/"), sound, 300, clock);
    QSignalSpy busy(&c, &TessaryController::busyChanged);
    QSignalSpy captions(&c, &TessaryController::captionChanged);
    QSignalSpy memo(&c, &TessaryController::memoLine);
    QSignalSpy counts(&c, &TessaryController::entryCountChanged);
    QSignalSpy passes(&c, &TessaryController::passesChanged);
    QSignalSpy listings(&c, &TessaryController::listingChanged);

    c.LoadHashBase();
    EXPECT_TRUE(c.isBusy());
    c.SortEntries();  // ignored while the load runs
    ASSERT_TRUE(waitIdle(c));
    EXPECT_EQ(busy.size(), 2);
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0][0].toLongLong(), 80);  // zz.dat holds only a first record, never listed
    EXPECT_TRUE(passes.isEmpty());
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.last()[0].toString(), QStringLiteral("Загружен файл:zz.dat номер:41"));
    EXPECT_TRUE(memoText(memo).contains(QStringLiteral("newhashs/zz.dat: 50 байт"))) << memoText(memo).toStdString();
    // One tone for the whole load, not 41: at most one per gap.
    ASSERT_EQ(sound.played().size(), 1);
    EXPECT_EQ(sound.played()[0], mining::ToneWave(500, 10, 100));

    c.SortEntries();
    ASSERT_TRUE(waitIdle(c));
    ASSERT_EQ(passes.size(), 1);
    EXPECT_GT(passes[0][0].toLongLong(), 1);
    EXPECT_EQ(c.passes(), passes[0][0].toLongLong());
    EXPECT_EQ(sound.played().size(), 2);  // the sort's tone

    c.ListByLevel();
    ASSERT_TRUE(waitIdle(c));
    ASSERT_TRUE(c.listing());
    EXPECT_EQ(c.listing()->top, 22);
    EXPECT_EQ(c.listing()->rows[0].size(), 13u);  // f % 3 == 2 for f < 40
    EXPECT_EQ(c.listing()->rows[4].size(), 40u);  // level 18
    EXPECT_GE(listings.size(), 3);
    EXPECT_TRUE(memo.last()[0].toString().startsWith(QStringLiteral("Уровень")));

    // Loading again withdraws the listing before the entry list changes.
    c.LoadHashBase();
    EXPECT_FALSE(c.listing());
    ASSERT_TRUE(waitIdle(c));
}

TEST(TessaryController, CancelStopsTheLoadAfterTheCurrentFileAndSaysSo)
{
    testsupport::WorkDir wd;
    for (int f = 0; f < 30; ++f)
        wd.writeFile(QStringLiteral("newhashs/t%1.dat").arg(f, 2, 10, QLatin1Char('0')),
                     table({hashOfLevel(20, uint32_t(f)), hashOfLevel(21, uint32_t(f))}));
    GateSound gate;
    TessaryController c(QStringLiteral("newhashs"), gate, 0);
    const auto openGate = qScopeGuard([&] { gate.open(); });
    QSignalSpy memo(&c, &TessaryController::memoLine);
    QSignalSpy counts(&c, &TessaryController::entryCountChanged);

    // The first file's tone holds the worker: the load is certainly under way.
    c.LoadHashBase();
    ASSERT_TRUE(gate.waitHeld());
    c.cancel();
    EXPECT_TRUE(c.isBusy());
    gate.open();
    ASSERT_TRUE(waitIdle(c));
    EXPECT_EQ(gate.tones(), 1);
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0][0].toLongLong(), 2);
    EXPECT_EQ(c.base().entryCount(), 2);
    EXPECT_TRUE(memoText(memo).contains(QStringLiteral("Загрузка прервана\nЗагружено записей: 2 из файлов: 1")))
        << memoText(memo).toStdString();

    // The next load starts afresh and reads everything.
    c.LoadHashBase();
    ASSERT_TRUE(waitIdle(c));
    EXPECT_EQ(c.base().entryCount(), 60);
    EXPECT_EQ(gate.tones(), 31);
}
