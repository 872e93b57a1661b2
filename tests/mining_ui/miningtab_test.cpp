// The "F5 Транзакции" tab driven as a user would: generation controls, grids, pictures, the wallet.
#include "mining/ui/miningtab.h"

#include "common/dates.h"
#include "common/guard.h"
#include "dbf/tdbf.h"
#include "mining/coinbase.h"
#include "mining/miningcontroller.h"
#include "mining/ui/hashpictures.h"
#include "mining/ui/miningmodels.h"
#include "tests/mining/mining_test_util.h"
#include "tests/support/workdir.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace mining_ui;

namespace {

// Builds the controller and the tab on a fixed clock and captured tones in a scratch working
// folder, and gathers every reported error text into errors.
class MiningTabTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(10, 0))};
    miningtest::CapturedTones tones;
    QStringList errors;
    common::ScopedErrorHandler sink{[this](const QString& t) { errors << t; }};
    std::unique_ptr<mining::MiningController> mc;
    std::unique_ptr<MiningTab> tab;

    void SetUp() override
    {
        // The folders are made before the controller and the tab are built and load their files.
        wd.makeDirs({QStringLiteral("newhashs"), QStringLiteral("base"), QStringLiteral("coinbase")});
        mc = std::make_unique<mining::MiningController>(tones, clock);
        tab = std::make_unique<MiningTab>(*mc, clock);
        mc->loadFiles();
        tab->resize(1200, 800);
        tab->show();
    }
    void TearDown() override
    {
        // The tab was built on *mc, so it is destroyed first.
        tab.reset();
        mc.reset();
    }
    template<typename T>
    T* child(const char* name)
    {
        // Looks the widget up by object name; a missing one fails the test with that name while
        // the null pointer is still returned.
        T* w = tab->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void writeCoins(const QStringList& difficulties)
    {
        // Points the coin base at file number 1, then recreates that table with nine 12-character
        // text fields.
        wd.writeFile(QStringLiteral("coinbase/coinnum.INI"), "[files]\r\nCoinFile=1\r\n");
        dbf::TDBF t;
        t.SetTableName(mining::coinbase::tablePath(1));
        for (const char* name : {"CoinNum", "Diff", "Hash1", "Hash2", "Hash3", "Hash4", "Owner", "DateCr", "DateTr"})
            t.AddFieldDefs(QString::fromLatin1(name), dbf::ftCharacter, 12, 0);
        t.CreateTable();
        for (int i = 0; i < difficulties.size(); ++i) {
            t.Append();
            // Only CoinNum (the 1-based row number) and Diff are filled; an empty list leaves a
            // table with no records.
            t.SetFieldData(1, QString::number(i + 1));
            t.SetFieldData(2, difficulties[i]);
            t.Post();
        }
        t.Close();
    }
};

}  // namespace

TEST_F(MiningTabTest, GenerationControlsDriveTheController)
{
    auto* gen = child<QToolButton>("SpeedButton43");
    auto* fastest = child<QToolButton>("SpeedButton81");
    EXPECT_TRUE(child<QToolButton>("SpeedButton80")->isChecked());  // PauseLevel 1 at start
    EXPECT_FALSE(fastest->isEnabled());
    // The threshold label writes the default 15 as fifteen zeros, then a 1.
    EXPECT_EQ(child<QLabel>("Panel27")->text(),
              QStringLiteral("0b") + QString(15, QLatin1Char('0')) + QStringLiteral("1... [15zero]"));

    mc->stats().setThreshold(60);
    // Pressing generation with no cluster asks for one instead of starting a thread;
    // clusterAssigned starts it and enables the fastest speed.
    QTest::mouseClick(gen, Qt::LeftButton);
    EXPECT_TRUE(mc->generationButtonDown());
    EXPECT_EQ(mc->thread(), nullptr);  // no cluster yet
    EXPECT_TRUE(mc->state().NeedCluster.load());
    mc->clusterAssigned(2);
    ASSERT_NE(mc->thread(), nullptr);
    EXPECT_TRUE(fastest->isEnabled());
    QTest::mouseClick(fastest, Qt::LeftButton);
    EXPECT_EQ(mc->state().PauseLevel.load(), 0);
    QTest::mouseClick(child<QToolButton>("SpeedButton48"), Qt::LeftButton);
    EXPECT_EQ(mc->state().PauseLevel.load(), 4);
    QTest::mouseClick(child<QPushButton>("Button16"), Qt::LeftButton);
    // From threshold 60, Button16 sets 5 and the label shrinks to five zeros; Button17 then sets
    // 15.
    EXPECT_EQ(mc->stats().threshold(), 5);
    EXPECT_EQ(child<QLabel>("Panel27")->text(), QStringLiteral("0b000001... [5zero]"));
    QTest::mouseClick(child<QPushButton>("Button17"), Qt::LeftButton);
    EXPECT_EQ(mc->stats().threshold(), 15);
    child<QCheckBox>("CheckBoxSound")->click();
    EXPECT_TRUE(mc->soundOn());

    // Releasing generation disables the fastest speed again; keysAccepted appends the server's
    // reply to the Memo7 log.
    QTest::mouseClick(gen, Qt::LeftButton);
    EXPECT_FALSE(mc->generationButtonDown());
    EXPECT_FALSE(fastest->isEnabled());
    mc->keysAccepted();
    EXPECT_TRUE(child<QPlainTextEdit>("Memo7")->toPlainText().endsWith(QStringLiteral("Server: Keys set ok")));
}

TEST_F(MiningTabTest, LevelStatisticsAndBestHashesGrids)
{
    QAbstractItemModelTester t1(tab->levelModel());
    QAbstractItemModelTester t2(tab->bestModel());
    auto& st = mc->stats();
    // Column c of the row shows element c - 1 of this array: column 2 is 4, column 5 is 1.
    st.LevelCounts[17] = {9, 4, 3, 2, 1};
    mc->Timer1Timer();
    for (int i = 0; i < 3; ++i)
        mc->Timer1Timer();  // every fourth tick refreshes the statistics
    LevelStatsModel* m = tab->levelModel();
    const int row = LevelStatsModel::rowOfLevel(17);
    EXPECT_EQ(m->index(row, 0).data().toInt(), 17);
    // The mark column reads V for level 17, X for 15 and nothing for 14.
    EXPECT_EQ(m->index(row, 1).data().toString(), QStringLiteral("V"));
    EXPECT_EQ(m->index(row, 2).data().toUInt(), 4u);
    EXPECT_EQ(m->index(row, 5).data().toUInt(), 1u);
    EXPECT_EQ(m->index(LevelStatsModel::rowOfLevel(15), 1).data().toString(), QStringLiteral("X"));
    EXPECT_EQ(m->index(LevelStatsModel::rowOfLevel(14), 1).data().toString(), QString());
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("12 Минут"));
    EXPECT_EQ(m->topRow(), 88);

    // Best[1] is found today and Best[2] twelve days earlier.
    st.Best[1] = {{1, 2, 3, 0x00000FFF}, common::toDaySerial(clock.now()), 20};
    st.Best[2] = {{1, 2, 3, 0x0000FFFF}, common::toDaySerial(QDateTime(QDate(2025, 4, 1), QTime(9, 0))), 16};
    emit mc->bestListChanged();
    BestListModel* b = tab->bestModel();
    // Row r shows Best[r + 1], with r in column 0.
    EXPECT_EQ(b->rowCount(), 128);
    EXPECT_EQ(b->index(0, 0).data().toInt(), 0);
    // The level in brackets, then the four words from last to first as eight hex digits each.
    EXPECT_EQ(b->index(0, 1).data().toString(), QStringLiteral(" [20]00000FFF000000030000000200000001"));
    // A hash of the clock's day shows its time, an older one its date.
    EXPECT_EQ(b->index(0, 2).data().toString(), QStringLiteral("10:00:00"));
    EXPECT_EQ(b->index(1, 2).data().toString(), QStringLiteral("01.04.2025"));
    EXPECT_NE(b->index(0, 0).data(Qt::BackgroundRole), b->index(1, 0).data(Qt::BackgroundRole));
}

TEST_F(MiningTabTest, PicturesAndTheClusterMap)
{
    EXPECT_EQ(cellGreen(0), 8);
    EXPECT_EQ(cellGreen(10), 40);
    EXPECT_EQ(cellGreen(16), 88);
    EXPECT_EQ(cellGreen(60), 255);
    auto* pic = tab->PictureHashs;
    // Cell 256 lies inside the widget, cells do not overlap and the block area starts below the
    // last cell.
    EXPECT_TRUE(pic->rect().contains(pic->cellRect(256)));
    EXPECT_FALSE(pic->cellRect(0).intersects(pic->cellRect(1)));
    EXPECT_GT(pic->blockRect(0).top(), pic->cellRect(256).bottom());
    pic->redraw(false);
    EXPECT_FALSE(pic->withBlocks());
    const QImage shot = pic->grab().toImage();
    // Without blocks, cell 3 is painted pure green at cellGreen(0), that is 8.
    EXPECT_EQ(shot.pixelColor(pic->cellRect(3).center()), QColor(0, 8, 0));

    tab->pages()->setCurrentIndex(3);
    ClusterMap* map = tab->Image6;
    auto* bar = child<QScrollBar>("ScrollBar3");
    EXPECT_EQ(bar->value(), 0);
    // The bar scrolls the first visible cluster from 0 up to the last full window of
    // kClusterSlots.
    EXPECT_EQ(bar->maximum(), mining::kClusterSlots - map->visibleCells());
    bar->setValue(100);
    EXPECT_EQ(map->clusterAt(0), 100);
    EXPECT_EQ(ClusterMap::label(255), QStringLiteral("FF"));
    EXPECT_EQ(ClusterMap::dragPosition(100, 50, 150, 500), 50);
    // Dragging left by a fifth of the map's width advances the first visible cluster by 50, from
    // 100 to 150.
    QTest::mousePress(map, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(map, QPoint(300 - map->width() / 5, 20));
    QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(300 - map->width() / 5, 20));
    EXPECT_EQ(bar->value(), 150);
}

TEST_F(MiningTabTest, WalletListsCoinsWithTheBalanceAndTheCompactView)
{
    tab->pages()->setCurrentIndex(4);
    auto* balance = child<QLabel>("Panel15");
    // Before any coin file the balance reads 10 000; two coins of difficulty 6 and 17 bring it to
    // 2049 once BitBtn11 is pressed.
    EXPECT_EQ(balance->text(), QStringLiteral("10 000 Zuzedez"));
    writeCoins({QStringLiteral("6"), QStringLiteral("17")});
    QTest::mouseClick(child<QPushButton>("BitBtn11"), Qt::LeftButton);
    EXPECT_EQ(balance->text(), QStringLiteral("2049 Zuzedez"));
    CoinGridModel* m = tab->coinModel();
    QAbstractItemModelTester tester(m);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->columnCount(), 9);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Хеш 1"));
    EXPECT_EQ(child<QTableView>("StringGrid6")->columnWidth(2), 220);

    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QString::number(6 + i % 12);
    writeCoins(many);
    // The compact view shows the 120 coins just written without pressing BitBtn11, 50 per row:
    // coin i sits at row i / 50, column i % 50, so coin 99 is at (1, 49) and coin 119 at (2, 19).
    child<QCheckBox>("CheckBox4")->click();
    ASSERT_EQ(m->columnCount(), 50);
    ASSERT_EQ(m->rowCount(), 3);
    // Each cell holds the coin's difficulty, 6 + i % 12 by construction.
    EXPECT_EQ(m->index(1, 49).data().toInt(), 6 + 99 % 12);
    EXPECT_EQ(m->index(2, 19).data().toInt(), 6 + 119 % 12);
    // Past coin 119 the last row has no data.
    EXPECT_FALSE(m->index(2, 20).data().isValid());
    child<QCheckBox>("CheckBox4")->click();
    EXPECT_EQ(m->columnCount(), 9);

    writeCoins({});
    QTest::mouseClick(child<QPushButton>("BitBtn11"), Qt::LeftButton);
    // The empty table's error reaches the fixture's handler exactly once, as the only entry.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("First: В файле нет записей")}));

    auto* chain = child<QTableView>("StringGrid12");
    // StringGrid12 and StringGrid4 come filled without anything written by this test.
    EXPECT_EQ(chain->model()->index(0, 4).data().toString(), QStringLiteral("2fgvfsdghsf234fwasdyge2fcadsfrfve"));
    EXPECT_EQ(chain->columnWidth(4), 300);
    EXPECT_EQ(child<QTableView>("StringGrid4")->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Cчет операции"));
}
