// The main window's "F6 Графики": the tab on its sheet, the day files opened at start,
// the minute and quantum timers, the exports and the tables at shutdown.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/mainform.h"
#include "common/guard.h"
#include "dbf/tdbf.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"
#include "net/network.h"
#include "platform/runmarker.h"
#include "tests/support/workdir.h"
#include "views/daystats.h"
#include "views/ui/chartstab.h"

using namespace app;

// Fixture for the charts tests. Each test copies the skeleton into its own work directory, uses an
// atom directory of its own for the run marker, runs on a clock that it can move, and collects
// reported errors.
class MainFormChartsTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    // The form gets this clock through Options, so a later clock.set() changes the time that the
    // form reads on its next timer run.
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(11, 0))};  // DayNumber 367
    QStringList errors;
    // While the fixture lives, each message passed to the error handler is appended to errors, so
    // tests can assert that nothing was reported or count the reports.
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};

    // The copy has to happen before make(), because the form opens the pdata day files while it is
    // being constructed.
    void SetUp() override { wd.copySkeleton(); }

    // Each call builds a new form. With trayAllowed false, no tray icon is involved.
    std::unique_ptr<TMainForm> make()
    {
        TMainForm::Options o;
        o.clock = &clock;
        o.atoms = &atoms;
        o.trayAllowed = false;
        return std::make_unique<TMainForm>(o);
    }
};

TEST_F(MainFormChartsTest, StartOpensTheDayFilesAndShutdownExportsThem)
{
    auto f = make();
    // Index 5 is the sixth sheet, "F6 Графики", in the tab order checked by the main window tests.
    QWidget* sheet = f->PageControl2->widget(5);
    ASSERT_NE(sheet->findChild<views_ui::ChartsTab*>(), nullptr);
    EXPECT_TRUE(f->dayStats().loaded());
    for (const char* file : {"pdata/daycounts.dat", "pdata/daysvar.dbf", "pdata/pblog.dbf", "pdata/posts.dbf"})
        EXPECT_TRUE(QFileInfo::exists(QString::fromLatin1(file))) << file;

    f->dayStats().countChatLine();  // as the chat module reports a received line
    f->dayStats().countFoundHashes(1);  // and the miner a found hash
    f->show();
    // Closing runs the shutdown steps. They export the day data into pdata/logs and write today's
    // counters back to daycounts.dat.
    f->close();
    // With the clock on day 367, the export is expected to be 367 × 56 = 20552 bytes.
    EXPECT_EQ(QFileInfo(QStringLiteral("pdata/logs/daybase.dat")).size(), 367 * 56);
    EXPECT_EQ(QFileInfo(QStringLiteral("pdata/logs/privblog.dat")).size(), 88);
    EXPECT_EQ(QFileInfo(QStringLiteral("pdata/logs/blogposts.dat")).size(), 45056);
    // The record at the start of daycounts.dat is today's. It should hold the one chat line and
    // one hash counted above.
    const views::DayRecord today =
        views::DayRecord::fromBytes(wd.readFile(QStringLiteral("pdata/daycounts.dat")).constData());
    EXPECT_EQ(today.ChatMessages, 1);
    EXPECT_EQ(today.HashsCount, 1);

    // The tables are closed: nothing holds them any more.
    dbf::TDBF t;
    // Opening with exclusive access would throw if the form had left daysvar.dbf open after
    // close().
    t.SetExclusive(true);
    t.SetTableName(QStringLiteral("pdata/daysvar.dbf"));
    EXPECT_NO_THROW(t.Open());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
}

// The day turns between 11:00 and 12:30 on the same date. DayNumber goes from 367 to 368, and the
// caption's working day goes from 0 to 1.
TEST_F(MainFormChartsTest, TheDayTurningRenewsTheCaption)
{
    auto f = make();
    EXPECT_TRUE(f->windowTitle().contains(QStringLiteral("день работы:0 ")));
    clock.set(QDateTime(QDate(2025, 4, 13), QTime(12, 30)));
    // The handler is called directly, so the test does not wait the timer's 60 s.
    f->chartsTab()->Timer4Timer();
    EXPECT_EQ(f->shell().DayNumber, 368);
    EXPECT_TRUE(f->windowTitle().contains(QStringLiteral("день работы:1 ")));
}

TEST_F(MainFormChartsTest, TheMinuteTickLetsThePeersBeCountedThenSamples)
{
    auto f = make();
    // This slot runs inside the tick, before the sample is taken. That is why PeersCount shows the
    // 3 set here.
    QObject::connect(f.get(), &TMainForm::minuteTick, f.get(), [&] { f->dayStats().setPeersOnline(3); });
    f->dayStats().countFoundHashes(4);
    // Emitting timeout runs Timer4's handler once. After that single tick, the minute cursor is
    // expected at 2.
    QMetaObject::invokeMethod(f->timer(QStringLiteral("Timer4")), "timeout");
    EXPECT_EQ(f->dayStats().today().PeersCount, 3);
    EXPECT_EQ(f->dayStats().HashesLastMinute(), 4u);
    EXPECT_EQ(f->dayStats().stats().minuteCursor(), 2);
    // The CTQ_timer interval is 144000 ms, so one run adds 144000 / 1000 = 144 working seconds.
    QMetaObject::invokeMethod(f->timer(QStringLiteral("CTQ_timer")), "timeout");
    EXPECT_EQ(f->dayStats().WorkSeconds(), 144);
}

TEST_F(MainFormChartsTest, MissingPersonalFolderIsReportedOnceAndStartGoesOn)
{
    // pdata is removed after the skeleton copy, so every day file the loaders want is missing.
    QDir(QStringLiteral("pdata")).removeRecursively();
    auto f = make();
    // Several files are missing, but only one error is reported.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(f->dayStats().loaded());
    EXPECT_TRUE(f->startup().completed().back() == 29);  // the steps after the loaders ran
}

TEST_F(MainFormChartsTest, ReceivedChatLinesAndReceivedOrSavedInfoblocksCountIntoToday)
{
    auto f = make();
    const views::DayRecord before = f->dayStats().today();
    // One feed carries two chat lines, so ChatMessages should rise by two.
    f->network().framer().feed("17\tMx\t1\t0\tpeer01\tВася\t0\tпривет\t18\tMx\t1\t0\tpeer01\tВася\t0\tещё\t");
    // One received infoblock adds one to IBCounter.
    f->network().framer().feed("infoblock#9#q1w2e3r4t5#4#0#1#1#nrv#Received#c#45393.5#45393.5#1#u#t#all#<p/>");
    EXPECT_EQ(f->dayStats().today().ChatMessages, before.ChatMessages + 2);
    EXPECT_EQ(f->dayStats().today().IBCounter, before.IBCounter + 1);
    // One written here counts as well.
    knowledge::EditSession& editor = f->knowledgeBase().editor();
    // startNew supplies the fields of a new infoblock. Saving it through the editor counts as a
    // second infoblock for today.
    knowledge::InfoblockProperties fields = editor.startNew();
    fields.name = QStringLiteral("Own");
    editor.save(QStringLiteral("<p>own</p>"), fields);
    EXPECT_EQ(f->dayStats().today().IBCounter, before.IBCounter + 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}
