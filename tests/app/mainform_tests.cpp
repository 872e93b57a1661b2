// The main window: caption, tabs, F-key switching, timers, frame toggle, start-up failure, shutdown order.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/consoletab.h"
#include "app/errorreporter.h"
#include "app/mainform.h"
#include "app/windows.h"
#include "common/errors.h"
#include "common/guard.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/knowledgetab.h"
#include "net/network.h"
#include "platform/runmarker.h"
#include "tests/support/workdir.h"
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <numeric>

using namespace app;

class MainFormTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(11, 59))};
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};

    void SetUp() override { wd.copySkeleton(); }

    std::unique_ptr<TMainForm> make(const QString& arg = {})
    {
        TMainForm::Options o;
        o.clock = &clock;
        o.firstArgument = arg;
        o.atoms = &atoms;
        o.trayAllowed = false;
        return std::make_unique<TMainForm>(o);
    }
};

TEST_F(MainFormTest, CaptionCarriesDayOfOperationAndRunMode)
{
    auto f = make();
    EXPECT_EQ(f->windowTitle(),
              QStringLiteral("NORVANE сервент-терминал, день работы:0  - Режим ТЕСТИРОВАНИЯ"));  // 45760-45393-367
    clock.set(QDateTime(QDate(2025, 4, 13), QTime(12, 1)));
    auto g = make(QStringLiteral("work"));
    EXPECT_EQ(g->windowTitle(), QStringLiteral("NORVANE сервент-терминал, день работы:1  - Рабочий режим"));
    EXPECT_FALSE(g->shell().AdminMode);
    g->shell().AdminMode = true;
    g->shell().RunModeText = runModeText(QStringLiteral("work"), true);
    g->updateCaption();
    EXPECT_TRUE(g->windowTitle().endsWith(QStringLiteral(" [Режим Администратора]")));
}

TEST_F(MainFormTest, SevenTabsAndTheStartupState)
{
    auto f = make();
    const QStringList names = {QStringLiteral("TS_MainBase"), QStringLiteral("TS_Kontaks"),
                               QStringLiteral("TS_Shema"),    QStringLiteral("TS_Consol"),
                               QStringLiteral("TS_SNCoins"),  QStringLiteral("TabSheet36"),
                               QStringLiteral("TabSheet46")};
    const QStringList captions = {QStringLiteral("F1 База знаний"), QStringLiteral("F2 Контакты"),
                                  QStringLiteral("F3 Карты"),       QStringLiteral("F4 Чат"),
                                  QStringLiteral("F5 Транзакции"),  QStringLiteral("F6 Графики"),
                                  QStringLiteral("F7 Консоль")};
    ASSERT_EQ(f->PageControl2->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(f->PageControl2->widget(i)->objectName(), names[i]);
        EXPECT_EQ(f->PageControl2->tabText(i), captions[i]);
    }
    EXPECT_EQ(f->PageControl2->currentIndex(), 0);
    // Every step ran, in order.
    std::vector<int> all(29);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(f->startup().completed(), all);
    EXPECT_EQ(f->network().settings().ServerPort, 57777);
    EXPECT_EQ(f->network().settings().BaseServentAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f->network().connection().ReconnectCountdown, 10u);
    EXPECT_EQ(f->network().connection().ReconnectDelay, 10u);
    EXPECT_EQ(f->network().settings().LocalServentAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f->network().settings().ChosenServentAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f->network().settings().ConnectionMode, 1);
    EXPECT_EQ(f->identity().Nickname, QStringLiteral("0000000000000001"));
    EXPECT_EQ(f->console()->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("2.02 Beta"));
    EXPECT_TRUE(f->console()->VersionsLog->toPlainText().contains(QStringLiteral("<table border=\"1\">")));
    EXPECT_TRUE(
        f->console()->CON->toPlainText().startsWith(QStringLiteral("[11:59:00] > Старт приложения-сервента НОРВАНЕ.")));
    EXPECT_TRUE(atoms.find(platform::RunMarker::markerName()));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, TheChatSheetHoldsTheNetworkAndTheServentOptionAppliesAtStartUp)
{
    TMainForm::Options o;
    o.clock = &clock;
    o.atoms = &atoms;
    o.trayAllowed = false;
    o.serventHost = QStringLiteral("192.0.2.7");
    o.serventPort = 4100;
    TMainForm f(o);
    EXPECT_EQ(f.network().settings().BaseServentAddress, QStringLiteral("192.0.2.7"));
    EXPECT_EQ(f.network().settings().BaseServentPort, 4100);
    EXPECT_EQ(f.network().settings().ServerPort, 57777);
    QWidget* sheet = f.PageControl2->widget(3);
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("ChatLog")), nullptr);
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("StringGrid11")), nullptr);
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("SpeedButton90")), nullptr);
    // The reconnect countdown runs on the window's Timer4connect.
    EXPECT_EQ(f.network().connection().Timer4connect(), f.timer(QStringLiteral("Timer4connect")));
}

TEST_F(MainFormTest, TheContactsSheetDrawsTheRingAndTheLocalServentUsesTheWindowsTimers)
{
    auto f = make();
    QWidget* sheet = f->PageControl2->widget(1);
    ASSERT_NE(sheet->findChild<QWidget*>(QStringLiteral("Image9")), nullptr);
    auto* ring = sheet->findChild<QAbstractButton*>(QStringLiteral("SpeedButton94"));
    ASSERT_NE(ring, nullptr);
    // Start-up built the virtual peers.
    EXPECT_EQ(f->network().ring().VirtualPeerCount, 32);
    EXPECT_FALSE(f->network().ring().namesShown());
    ring->click();
    EXPECT_EQ(f->timer(QStringLiteral("Timer3"))->interval(), 200);
    EXPECT_TRUE(f->network().ring().namesShown());
    EXPECT_EQ(f->network().localServent().TimerChat(), f->timer(QStringLiteral("TimerChat")));
    emit f->network().localServent().consoleLine(QStringLiteral("Загрузка блока ключей:"));
    EXPECT_TRUE(f->console()->CON->toPlainText().contains(QStringLiteral("Загрузка блока ключей:")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, AReceivedInfoblockReachesTheDownloadLogTheListAndTheCaption)
{
    auto f = make();
    const int before = f->knowledgeBase().table().recordCount();
    f->network().framer().feed("infoblock#9#q1w2e3r4t5#4#0#1#1#nrv#Received#c#45393.5#45393.5#1#u#t#all#<p/>");
    EXPECT_EQ(f->knowledgeBase().table().recordCount(), before + 1);
    EXPECT_TRUE(
        f->knowledgeTab()->downloadLog()->toPlainText().endsWith(QStringLiteral("[4]  Загружен: q1w2e3r4t5.iba")));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Скачано:100"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, TimersHaveTheirIntervalsAndStartStates)
{
    auto f = make();
    const struct
    {
        const char* name;
        int interval;
        bool active;
    } table[] = {
        {"Timer1", 5000, false},   {"CTQ_timer", 144000, true},   {"Timer2", 500, true},
        {"Timer3", 400, true},     {"Timer5", 5, false},          {"TimerPost", 400, false},
        {"TimerChat", 200, false}, {"Timer4connect", 1000, true}, {"TimerSendHashs", 100, false},
        {"Timer4", 60000, true},   {"BaseTimer", 100, true},      {"Timer6", 10, false},
    };
    for (const auto& t : table) {
        QTimer* timer = f->timer(QString::fromLatin1(t.name));
        ASSERT_NE(timer, nullptr) << t.name;
        EXPECT_EQ(timer->interval(), t.interval) << t.name;
        EXPECT_EQ(timer->isActive(), t.active) << t.name;
    }
    // Timer2 is a one-shot: after it fires it stays off.
    QTest::qWait(700);
    EXPECT_FALSE(f->timer(QStringLiteral("Timer2"))->isActive());
    EXPECT_GT(f->shell().BaseTick, 2);
}

TEST_F(MainFormTest, FunctionKeysSwitchTabsOnTheNextPoll)
{
    auto f = make();
    f->show();
    QTest::keyClick(f.get(), Qt::Key_F3);
    QTest::qWait(500);
    EXPECT_EQ(f->PageControl2->currentIndex(), 2);
    // Several keys since the last poll: the last in F1..F7 order wins.
    QTest::keyClick(f.get(), Qt::Key_F7);
    QTest::keyClick(f.get(), Qt::Key_F2);
    QTest::qWait(500);
    EXPECT_EQ(f->PageControl2->currentIndex(), 6);
    // A key pressed on another window of the program counts too.
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_F1);
    QTest::qWait(500);
    EXPECT_EQ(f->PageControl2->currentIndex(), 0);
}

TEST_F(MainFormTest, FrameToggleHidesMenuTabsAndBorder)
{
    auto f = make();
    auto* b21 = f->findChild<QAbstractButton*>(QStringLiteral("SpeedButton21"));
    auto* b27 = f->findChild<QAbstractButton*>(QStringLiteral("SpeedButton27"));
    ASSERT_TRUE(b21 && b27);
    EXPECT_TRUE(b21->isChecked());
    QTest::mouseClick(b21, Qt::LeftButton);
    EXPECT_TRUE(f->windowFlags() & Qt::FramelessWindowHint);
    for (QAction* a : f->menuBar()->actions())
        EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b27->isChecked());  // the two toggles show one state
    QTest::mouseClick(b27, Qt::LeftButton);
    EXPECT_FALSE(f->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f->menuBar()->actions().first()->isVisible());
    EXPECT_TRUE(b21->isChecked());
}

TEST_F(MainFormTest, ShutdownRunsInOrderAndSavesOnlyWithTheSaveToggleDown)
{
    for (bool saveDown : {true, false}) {
        auto f = make();
        QStringList log;
        f->shutdownSteps().add(2, [&] { log << QStringLiteral("thread"); });
        f->shutdownSteps().add(3, [&] { log << QStringLiteral("sockets"); });
        f->exitSaves().add(2, [] { throw common::Error(QStringLiteral("Ошибка записи")); });
        f->exitSaves().add(3, [&] { log << QStringLiteral("chatlog"); });
        f->shutdownSteps().add(5, [&] { log << QStringLiteral("tables"); });
        f->shutdownSteps().add(2, [&] { EXPECT_FALSE(atoms.find(platform::RunMarker::markerName())); });
        f->findChild<QAbstractButton*>(QStringLiteral("SpeedButton76"))->setChecked(saveDown);
        f->show();
        f->close();
        const QStringList expected = saveDown
            ? QStringList{QStringLiteral("thread"), QStringLiteral("sockets"), QStringLiteral("chatlog"),
                          QStringLiteral("tables")}
            : QStringList{QStringLiteral("thread"), QStringLiteral("sockets"), QStringLiteral("tables")};
        EXPECT_EQ(log, expected);  // a failed save keeps nothing after it from running
        EXPECT_EQ(errors.count(QStringLiteral("Ошибка записи")), saveDown ? 1 : 0);
        errors.clear();
        EXPECT_FALSE(f->timer(QStringLiteral("BaseTimer"))->isActive());
    }
}

TEST_F(MainFormTest, ConsoleExitClosesTheWindow)
{
    auto f = make();
    f->show();
    auto* con = f->console()->CON;
    con->moveCursor(QTextCursor::End);
    QTest::keyClicks(con, QStringLiteral("exit"));
    QTest::keyClick(con, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(atoms.find(platform::RunMarker::markerName()));
}

TEST_F(MainFormTest, MissingVersionsLogIsNoError)
{
    QFile::remove(QStringLiteral("versions.log"));
    auto f = make();
    EXPECT_TRUE(f->console()->VersionsLog->toPlainText().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, AboutShowsTheVersion)
{
    auto f = make();
    QTimer::singleShot(100, [&] {
        auto* label = f->about()->findChild<QLabel*>(QStringLiteral("LabelVersion"));
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Версия:2.")));
        EXPECT_TRUE(f->about()->isModal());
        f->about()->accept();
    });
    f->showAbout();
    EXPECT_FALSE(f->about()->isVisible());
}

TEST(ErrorReporterTest, OneBoxAtATimeAndLaterErrorsFollowIt)
{
    QStringList seen;
    int rounds = 0;
    // Closes each box as it appears and reports a second error while the first is open.
    std::function<void()> closer = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ErrorBox") && w->isVisible()) {
                auto* box = static_cast<QMessageBox*>(w);
                seen << box->text();
                if (rounds++ == 0)
                    ErrorReporter::show(QStringLiteral("вторая"));
                box->accept();
            }
        if (rounds < 2)
            QTimer::singleShot(20, closer);
    };
    QTimer::singleShot(20, closer);
    ErrorReporter::show(QStringLiteral("первая"));
    QTest::qWait(300);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("первая"), QStringLiteral("вторая")}));
}

TEST_F(MainFormTest, TrayMenuTogglesGenerationAndMinimisingWithoutATrayKeepsTheWindow)
{
    auto f = make();
    auto* n10 = f->findChild<QAction*>(QStringLiteral("N10"));
    ASSERT_NE(n10, nullptr);
    QSignalSpy toggles(f.get(), &TMainForm::generationToggleRequested);
    n10->trigger();
    EXPECT_EQ(n10->text(), QStringLiteral("Отключить генерацию хешей"));
    n10->trigger();
    EXPECT_EQ(n10->text(), QStringLiteral("Генерировать хеши"));
    ASSERT_EQ(toggles.count(), 2);
    EXPECT_TRUE(toggles[0][0].toBool());
    EXPECT_FALSE(toggles[1][0].toBool());

    f->show();
    f->showMinimized();
    QTest::qWait(50);
    EXPECT_FALSE(f->isInTray());
    EXPECT_TRUE(f->isVisible());
}
