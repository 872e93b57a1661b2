// The chat tab in the main window: its start-up steps, the base timer's ageing of the feed, and the
// miniblog entries that reach the diary's tables.
#include <gtest/gtest.h>

#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/mainform.h"
#include "net/chatgrids.h"
#include "net/chatview.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "tests/app/program_fixture.h"
#include "views/diary.h"

using namespace app;

namespace {

// fire() runs a timer's handlers on demand, so tests never wait out a timer interval.
class ChatAppTest : public apptest::ProgramFixture
{
protected:
    static void fire(QTimer* timer)
    {
        ASSERT_NE(timer, nullptr);
        // With a direct connection, the timeout's slots finish before fire returns. A failed
        // ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    }
};

}  // namespace

// At start-up, the channel grid holds 55 rows and its current row is the second one. A framed
// message then puts feed slot 8 in use, and that feed's age is followed across base ticks.
TEST_F(ChatAppTest, StartUpFillsTheChannelGridAndTheBaseTimerAgesTheFeed)
{
    auto f = make();
    net_ui::ChatTab* chat = f->chatTab();
    EXPECT_EQ(chat->view().CurrentListCode, 255);
    auto* grid = chat->findChild<QTableView*>(QStringLiteral("StringGrid8"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 55);
    EXPECT_EQ(grid->currentIndex().row(), 1);

    f->network().framer().feed(QByteArrayLiteral("1\tMx\t1\t0\tID\tname\t0\thi\t"));
    ASSERT_TRUE(chat->view().feed(8).inUse());
    // BaseTick is set just below 40, so the first fire reaches tick 40 and sets Age to 4. The
    // second fire, one tick later, must leave Age at 4.
    f->shell().BaseTick = 39;
    fire(f->timer(QStringLiteral("BaseTimer")));  // tick 40: four seconds
    EXPECT_EQ(chat->view().feed(8).Age, 4);
    fire(f->timer(QStringLiteral("BaseTimer")));
    EXPECT_EQ(chat->view().feed(8).Age, 4);
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}

TEST_F(ChatAppTest, AMiniblogEntryIsADiaryEntry)
{
    auto f = make();
    f->identity().Nickname = QStringLiteral("vera");
    // The window is shown so that setFocus and the key clicks below reach the post input.
    f->show();
    f->PageControl2->setCurrentIndex(3);
    net_ui::ChatTab* chat = f->chatTab();
    QTest::mouseClick(chat->findChild<QToolButton*>(QStringLiteral("SpeedButton106")), Qt::LeftButton);
    auto* input = chat->findChild<QPlainTextEdit*>(QStringLiteral("PostStr"));
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("The first line of my miniblog"));
    // Ctrl+Return posts the typed text. The entry must appear once in the diary and once in the
    // grid, with the nickname in column 1 and the text in column 2.
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f->diary().entries().RecordCount(), 1);
    auto* grid = chat->findChild<QTableView*>(QStringLiteral("StringGrid8"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("vera"));
    EXPECT_TRUE(grid->model()->index(0, 2).data().toString().startsWith(QStringLiteral("The first line")));
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}

TEST_F(ChatAppTest, TheShippedTownListFillsTheRegistrationListsAndTheChatsTownRooms)
{
    makeWindows();
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
    TRegForm& reg = windows->regForm();
    // The shipped town list gives 459 rows in one registration list and 8000 in the other.
    EXPECT_EQ(reg.ListBox1->model()->rowCount(), 459);
    EXPECT_EQ(reg.ListBox2->model()->rowCount(), 8000);

    // "Города" turns the channel grid into the town rooms: groups of code, town, posts, minutes.
    TMainForm& f = windows->main();
    f.show();
    f.PageControl2->setCurrentIndex(3);
    auto* towns = f.findChild<QToolButton*>(QStringLiteral("SpeedButtonTowns"));
    auto* grid = f.findChild<QTableView*>(QStringLiteral("StringGrid8"));
    ASSERT_NE(towns, nullptr);
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(towns, Qt::LeftButton);
    const QAbstractItemModel* rooms = grid->model();
    ASSERT_EQ(rooms, f.chatTab()->townRooms());
    ASSERT_GE(rooms->columnCount(), 4);
    EXPECT_EQ(rooms->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Код"));
    EXPECT_EQ(rooms->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Город"));
    EXPECT_EQ(rooms->index(0, 0).data().toString(), QStringLiteral("1"));  // code 1 in row 1
    EXPECT_EQ(grid->columnWidth(1), 100);
    QStringList names;
    // The room grid packs several rooms per row in groups of four columns, so the town names sit
    // in columns 1, 5, 9 and so on.
    for (int r = 0; r < rooms->rowCount(); ++r)
        for (int c = 1; c < rooms->columnCount(); c += 4)
            names << rooms->index(r, c).data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Екатеринбург")));
    // "Каналы" gives the channel list back.
    QTest::mouseClick(f.findChild<QToolButton*>(QStringLiteral("SpeedButton54")), Qt::LeftButton);
    EXPECT_EQ(grid->model(), f.chatTab()->channelModel());
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}

// The clock moves 3 × 144 = 432 seconds after channel 7 speaks, and one CTQ_timer fire must then
// show 3 in column 4, which is 144 seconds per quantum in this test.
TEST_F(ChatAppTest, TheQuantumTickShowsHowManyQuantaAgoEachChannelSpoke)
{
    auto f = make();
    net_ui::ChatTab* chat = f->chatTab();
    f->network().framer().feed(QByteArrayLiteral("1\tMx\t7\t0\tID\tname\t0\thi\t"));
    clock.set(clock.now().addSecs(3 * 144));
    fire(f->timer(QStringLiteral("CTQ_timer")));
    const int row = chat->channelModel()->rowOfEntry(f->network().chat().channels().entryOf(7));
    // A row above 0 proves the channel is listed and keeps row - 1 a valid model index.
    ASSERT_GT(row, 0);
    const QAbstractItemModel* grid = chat->channelModel();  // grid row n is model row n - 1
    EXPECT_EQ(grid->index(row - 1, 4).data().toString(), QStringLiteral("3"));
    EXPECT_TRUE(errors.isEmpty()) << reported().toStdString();
}
