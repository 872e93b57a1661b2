// The main window's "F5 Транзакции" sheet: start-up steps, the tray item, the example coin base, the shutdown saves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/mainform.h"
#include "common/guard.h"
#include "mining/miningcontroller.h"
#include "mining/ui/miningtab.h"
#include "platform/runmarker.h"
#include "tests/support/workdir.h"

using namespace app;

namespace {

// Each test gets a fresh working folder copied from the skeleton, a marker table in a temporary
// folder, a fixed clock, and a list that collects every reported error so the tests can assert it
// stays empty.
class MiningSheetTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QTemporaryDir atomDir;
    // Members are built in declaration order, so atomDir already exists when its path is handed to
    // the marker table.
    platform::GlobalAtoms atoms{atomDir.path()};
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(11, 0))};
    QStringList errors;
    // Declared after errors, because the handler appends each reported text to that list for as
    // long as the fixture lives.
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};

    void SetUp() override
    {
        // The skeleton is copied first, and the coin base is then copied to a relative path inside
        // it.
        wd.copySkeleton();
        // The example coin base is generated into the build's skeleton.
        const QString built =
            qEnvironmentVariable("NORVANE_BINARY_DIR") + QStringLiteral("/skeleton/coinbase/coinbase1.dbf");
        // QFile::copy never overwrites, so this also fails if the skeleton already holds the file;
        // an unset NORVANE_BINARY_DIR leaves a path starting at "/skeleton", which the message
        // shows.
        ASSERT_TRUE(QFile::copy(built, QStringLiteral("coinbase/coinbase1.dbf"))) << built.toStdString();
    }

    // The options hold pointers to the fixture's clock and marker table. The form is a local of
    // the test body, so it is destroyed before those members.
    std::unique_ptr<TMainForm> make()
    {
        TMainForm::Options o;
        o.clock = &clock;
        o.atoms = &atoms;
        o.trayAllowed = false;
        return std::make_unique<TMainForm>(o);
    }
};

}  // namespace

TEST_F(MiningSheetTest, TheSheetStartsTheTrayTogglesAndTheWalletShowsTheExampleCoins)
{
    auto f = make();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Construction runs the start-up; every one of its 29 steps must have completed.
    EXPECT_EQ(f->startup().completed().size(), 29u);
    QWidget* sheet = f->PageControl2->widget(4);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("TS_SNCoins"));
    ASSERT_NE(sheet->findChild<mining_ui::MiningTab*>(), nullptr);
    auto* threshold = sheet->findChild<QLabel*>(QStringLiteral("Panel27"));
    // The expected text is "0b", then fifteen '0' characters, then "1... [15zero]"; the count in
    // the brackets matches the zeros.
    EXPECT_EQ(threshold->text(),
              QStringLiteral("0b") + QString(15, QLatin1Char('0')) + QStringLiteral("1... [15zero]"));
    // Step 29 made the block files the start-up found missing.
    EXPECT_TRUE(QFile::exists(QStringLiteral("base/blocks.dat")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("base/klasters.dat")));

    auto* gen = sheet->findChild<QAbstractButton*>(QStringLiteral("SpeedButton43"));
    auto* n10 = f->findChild<QAction*>(QStringLiteral("N10"));
    // Triggering the menu action must press the sheet's generation button and set NeedCluster, so
    // the action and the button share one state.
    n10->trigger();
    EXPECT_TRUE(gen->isChecked());
    EXPECT_TRUE(f->mining().state().NeedCluster.load());
    // A click on the pressed button releases it, and the action's caption goes back to
    // "Генерировать хеши".
    QTest::mouseClick(gen, Qt::LeftButton);
    EXPECT_FALSE(f->mining().generationButtonDown());
    EXPECT_EQ(n10->text(), QStringLiteral("Генерировать хеши"));

    f->PageControl2->setCurrentIndex(4);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("BitBtn11")), Qt::LeftButton);
    const QString balance = sheet->findChild<QLabel*>(QStringLiteral("Panel15"))->text();
    EXPECT_TRUE(balance.endsWith(QStringLiteral(" Zuzedez")));
    // The balance's first space-separated field must parse to at least 40. A non-numeric field
    // gives 0 from toInt and fails here.
    EXPECT_GE(balance.section(QLatin1Char(' '), 0, 0).toInt(), 40);
    EXPECT_EQ(sheet->findChild<QTableView*>(QStringLiteral("StringGrid6"))->model()->rowCount(), 40);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MiningSheetTest, ShutdownStopsTheThreadAndSavesTheHashFiles)
{
    auto f = make();
    f->mining().stats().setThreshold(60);
    f->mining().SpeedButton43Click(true);
    // Cluster 9 is the value looked for later in the saved counter file.
    f->mining().clusterAssigned(9);
    // Waits up to 30 s for the first counter word to leave zero, so the thread has done work
    // before the window closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->mining().state().keyCounter()[0] > 0; }, 30000));
    // Closing must stop the thread and write all three hash files before returning, without
    // reporting an error.
    f->close();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(f->mining().thread()->isRunning());
    QFile cur(QStringLiteral("newhashs/cur_hash.dat"));
    ASSERT_TRUE(cur.open(QIODevice::ReadOnly));
    const QByteArray bytes = cur.readAll();
    // Only the low byte of the second 32-bit word is checked; cluster 9 fits in it.
    ASSERT_EQ(bytes.size(), 144);
    EXPECT_EQ(quint32(uchar(bytes[4])), 9u);  // W1 of the saved counter: the cluster
    EXPECT_EQ(QFile(QStringLiteral("newhashs/besthashs.dat")).size(), 4096);
    EXPECT_EQ(QFile(QStringLiteral("newhashs/hcount.dat")).size(), 2560);
}
