// The main window: caption, tabs, F-key switching, timers, frame toggle, windows, shutdown order.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <numeric>
#include <tuple>

#include "app/mainform.h"
#include "app/program.h"
#include "common/errors.h"
#include "common/guard.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/knowledgetab.h"
#include "net/network.h"
#include "platform/runmarker.h"
#include "tests/support/workdir.h"

using namespace app;

// Fixture for the main window tests. It gives each test a skeleton work directory, its own atom
// directory for the run marker, a clock that can be moved, and a list of reported errors.
class MainFormTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    // At 11:59 the caption's working day is 0. Moving the clock to 12:01 on the same date gives
    // day 1.
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(11, 59))};
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};

    void SetUp() override { wd.copySkeleton(); }

    // firstArgument is the program's first argument. Left empty it gives the testing mode text in
    // the caption, and "work" gives the working mode.
    TMainForm::Options options(const QString& arg = {})
    {
        TMainForm::Options o;
        o.clock = &clock;
        o.firstArgument = arg;
        o.atoms = &atoms;
        o.trayAllowed = false;
        return o;
    }
    // Each call builds a new form, so a test can build two forms with different arguments or clock
    // times.
    std::unique_ptr<TMainForm> make(const QString& arg = {}) { return std::make_unique<TMainForm>(options(arg)); }

    // One run of a timer's handler, as when it fires, but now and exactly once.
    static void fire(QTimer* timer)
    {
        // A name that matches no timer returns nullptr. The ASSERT ends the helper there instead
        // of crashing on the invoke.
        ASSERT_NE(timer, nullptr);
        // DirectConnection runs the handler inside this call, so its effects can be checked on the
        // next line.
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    }
    // Looks a child up by objectName. It returns nullptr when no child of that type and name
    // exists.
    template<typename W>
    static W* child(const QObject* parent, const char* name)
    {
        return parent->findChild<W*>(QString::fromLatin1(name));
    }
};

TEST_F(MainFormTest, CaptionCarriesDayOfOperationAndRunMode)
{
    auto f = make();
    EXPECT_EQ(f->windowTitle(),
              QStringLiteral("NORVANE сервент-терминал, день работы:0  - Режим ТЕСТИРОВАНИЯ"));  // 45760-45393-367
    clock.set(QDateTime(QDate(2025, 4, 13), QTime(12, 1)));
    // The clock is now past the day turn and the argument is "work". The caption reads day 1 in
    // working mode, with admin mode off.
    auto g = make(QStringLiteral("work"));
    EXPECT_EQ(g->windowTitle(), QStringLiteral("NORVANE сервент-терминал, день работы:1  - Рабочий режим"));
    EXPECT_FALSE(g->shell().AdminMode);
    g->shell().AdminMode = true;
    // Changing shell fields does not update the title by itself. The caption changes only once
    // updateCaption() rebuilds it from AdminMode and RunModeText.
    g->shell().RunModeText = runModeText(QStringLiteral("work"), true);
    g->updateCaption();
    EXPECT_TRUE(g->windowTitle().endsWith(QStringLiteral(" [Режим Администратора]")));
}

TEST_F(MainFormTest, SevenTabsAndTheStartupState)
{
    auto f = make();
    // Object names and tab captions are listed in tab order. The F-key number in each caption
    // matches its position plus one.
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
    // These network values come from the skeleton's settings and from the defaults applied at
    // start-up.
    EXPECT_EQ(f->network().settings().ServerPort, 57777);
    EXPECT_EQ(f->network().settings().BaseServentAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f->network().connection().ReconnectCountdown, 10u);
    EXPECT_EQ(f->network().connection().ReconnectDelay, 10u);
    EXPECT_EQ(f->network().settings().LocalServentAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f->network().settings().ChosenServentAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f->network().settings().ConnectionMode, 1);
    // The nickname is read from the skeleton's identity during start-up.
    EXPECT_EQ(f->identity().Nickname, QStringLiteral("0000000000000001"));
    EXPECT_EQ(child<QLineEdit>(f.get(), "Edit1")->text(), QStringLiteral("2.02 Beta"));
    EXPECT_TRUE(
        child<QPlainTextEdit>(f.get(), "VersionsLog")->toPlainText().contains(QStringLiteral("<table border=\"1\">")));
    EXPECT_TRUE(child<QPlainTextEdit>(f.get(), "CON")
                    ->toPlainText()
                    .startsWith(QStringLiteral("[11:59:00] > Старт приложения-сервента НОРВАНЕ.")));
    // Start-up creates the run marker atom. The shutdown and console-exit tests check that it has
    // been removed again.
    EXPECT_TRUE(atoms.find(platform::RunMarker::markerName()));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, TheWindowFitsASmallScreenAndAWidePageScrolls)
{
    auto f = make();
    // A 1280x720 screen (less a panel) holds the window, whichever page is shown.
    const QSize need = f->minimumSizeHint().expandedTo(f->minimumSize());
    EXPECT_LE(need.width(), 1200);
    EXPECT_LE(need.height(), 680);
    f->resize(1000, 640);
    f->show();
    f->PageControl2->setCurrentIndex(2);  // the maps, whose bar is the widest
    auto* scroll = f->PageControl2->currentWidget()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // At 1000 wide the maps sheet's bar does not fit, so its scroll area gets a horizontal range.
    // At 2400 wide that range returns to zero.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->horizontalScrollBar()->maximum() > 0, 30000);
    f->resize(2400, 1400);
    QTRY_VERIFY_WITH_TIMEOUT(scroll->horizontalScrollBar()->maximum() == 0, 30000);
}

TEST_F(MainFormTest, TheChatSheetHoldsTheNetworkAndTheServentOptionAppliesAtStartUp)
{
    TMainForm::Options o;
    o.clock = &clock;
    o.atoms = &atoms;
    o.trayAllowed = false;
    o.serventHost = QStringLiteral("192.0.2.7");
    o.serventPort = 4100;
    // serventHost and serventPort replace the base servent's address and port. The listening
    // ServerPort keeps its value of 57777.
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
    // Clicking the ring button shows the names and changes Timer3's interval from 400 to 200 ms.
    ring->click();
    EXPECT_EQ(f->timer(QStringLiteral("Timer3"))->interval(), 200);
    EXPECT_TRUE(f->network().ring().namesShown());
    EXPECT_EQ(f->network().localServent().TimerChat(), f->timer(QStringLiteral("TimerChat")));
    // The local servent's consoleLine signal is connected to the window, and its text is appended
    // to the CON console.
    emit f->network().localServent().consoleLine(QStringLiteral("Загрузка блока ключей:"));
    EXPECT_TRUE(
        child<QPlainTextEdit>(f.get(), "CON")->toPlainText().contains(QStringLiteral("Загрузка блока ключей:")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, AReceivedInfoblockReachesTheDownloadLogTheListAndTheCaption)
{
    auto f = make();
    const int before = f->knowledgeBase().table().recordCount();
    // A single infoblock arriving over the network adds a row to the knowledge table, a line to
    // the download log, and a progress caption.
    f->network().framer().feed("infoblock#9#q1w2e3r4t5#4#0#1#1#nrv#Received#c#45393.5#45393.5#1#u#t#all#<p/>");
    EXPECT_EQ(f->knowledgeBase().table().recordCount(), before + 1);
    EXPECT_TRUE(
        f->knowledgeTab()->downloadLog()->toPlainText().endsWith(QStringLiteral("[4]  Загружен: q1w2e3r4t5.iba")));
    // During a download the caption is replaced by the progress text, not the usual caption with
    // the working day.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Скачано:100"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, TimersHaveTheirIntervalsAndStartStates)
{
    auto f = make();
    // The twelve timers of the main window: name, interval in ms, enabled at start.
    const std::tuple<const char*, int, bool> expected[] = {
        {"Timer1", 5000, false},  // periodic work of the hash generation
        {"CTQ_timer", 144000, true},  // the CTQ clock
        {"Timer2", 500, true},  // one-shot: the catalogue of sections
        {"Timer3", 400, true},  // F1-F7 and the navigation keys
        {"Timer5", 5, false},  // a completed hash block
        {"TimerPost", 400, false},  // raw key packets of a hash block
        {"TimerChat", 200, false},  // the local server's welcome banner
        {"Timer4connect", 1000, true},  // connection and reconnection
        {"TimerSendHashs", 100, false},  // upload of a hash block
        {"Timer4", 60000, true},  // minute tick of the charts
        {"BaseTimer", 100, true},  // the base timer
        {"Timer6", 10, false},  // zoom animation of the base graph
    };
    // The first timer that is missing stops the test. A wrong interval or state reports the
    // timer's name.
    for (const auto& [name, interval, enabled] : expected) {
        QTimer* timer = f->timer(QString::fromLatin1(name));
        ASSERT_NE(timer, nullptr) << name;
        EXPECT_EQ(timer->interval(), interval) << name;
        EXPECT_EQ(timer->isActive(), enabled) << name;
    }

    // Timer2 is a one-shot: its handler switches it off.
    fire(f->timer(QStringLiteral("Timer2")));
    EXPECT_FALSE(f->timer(QStringLiteral("Timer2"))->isActive());

    // The base timer counts in tenths of a second and tells the modules each tick.
    f->timer(QStringLiteral("BaseTimer"))->stop();
    QSignalSpy ticks(f.get(), &TMainForm::baseTick);
    const int before = f->shell().BaseTick;
    for (int i = 0; i < 3; ++i)
        fire(f->timer(QStringLiteral("BaseTimer")));
    EXPECT_EQ(f->shell().BaseTick, before + 3);
    ASSERT_EQ(ticks.count(), 3);
    // Each tick emits the new BaseTick value as a quint16. The third signal therefore carries
    // before + 3.
    EXPECT_EQ(ticks[2][0].value<quint16>(), before + 3);
}

TEST_F(MainFormTest, FunctionKeysSwitchTabsOnTheNextPoll)
{
    auto f = make();
    QTimer* timer3 = f->timer(QStringLiteral("Timer3"));
    timer3->stop();  // each poll below is one run of its handler
    f->show();
    // The press is only recorded here. The tab changes when the next poll runs.
    QTest::keyClick(f.get(), Qt::Key_F3);
    EXPECT_EQ(f->PageControl2->currentIndex(), 0);  // not before the poll
    fire(timer3);
    EXPECT_EQ(f->PageControl2->currentIndex(), 2);
    // Several keys since the last poll: the last in F1..F7 order wins.
    QTest::keyClick(f.get(), Qt::Key_F7);
    QTest::keyClick(f.get(), Qt::Key_F2);
    fire(timer3);
    EXPECT_EQ(f->PageControl2->currentIndex(), 6);
    // A press counts once: the next poll leaves the tab alone.
    f->PageControl2->setCurrentIndex(4);
    fire(timer3);
    EXPECT_EQ(f->PageControl2->currentIndex(), 4);
    // A key pressed on another window of the program counts too.
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_F1);
    fire(timer3);
    EXPECT_EQ(f->PageControl2->currentIndex(), 0);
}

TEST_F(MainFormTest, FrameToggleHidesMenuTabsAndBorder)
{
    auto f = make();
    // SpeedButton21 and SpeedButton27 show the same frame state. Checked means the menu, tabs and
    // border are shown.
    auto* b21 = child<QAbstractButton>(f.get(), "SpeedButton21");
    auto* b27 = child<QAbstractButton>(f.get(), "SpeedButton27");
    ASSERT_TRUE(b21 && b27);
    EXPECT_TRUE(b21->isChecked());
    QTest::mouseClick(b21, Qt::LeftButton);
    // Turning the frame off makes the window frameless and hides every menu bar action. Turning it
    // on again with the other button restores them.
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
    // The same shutdown runs twice: once with the save toggle SpeedButton76 down and once with it
    // up.
    for (bool saveDown : {true, false}) {
        auto f = make();
        QStringList log;
        // Shutdown steps run in the order of their numbers. With the toggle down, the exit saves
        // are expected between steps 3 and 5, giving thread, sockets, chatlog, tables.
        f->shutdownSteps().add(2, [&] { log << QStringLiteral("thread"); });
        f->shutdownSteps().add(3, [&] { log << QStringLiteral("sockets"); });
        // This save throws. Its error should be reported exactly once, and the chatlog save after
        // it still runs.
        f->exitSaves().add(2, [] { throw common::Error(QStringLiteral("Ошибка записи")); });
        f->exitSaves().add(3, [&] { log << QStringLiteral("chatlog"); });
        f->shutdownSteps().add(5, [&] { log << QStringLiteral("tables"); });
        // By the time order-2 steps run, the run marker has already been removed.
        f->shutdownSteps().add(2, [&] { EXPECT_FALSE(atoms.find(platform::RunMarker::markerName())); });
        child<QAbstractButton>(f.get(), "SpeedButton76")->setChecked(saveDown);
        f->show();
        f->close();
        const QStringList expected = saveDown
            ? QStringList{QStringLiteral("thread"), QStringLiteral("sockets"), QStringLiteral("chatlog"),
                          QStringLiteral("tables")}
            : QStringList{QStringLiteral("thread"), QStringLiteral("sockets"), QStringLiteral("tables")};
        EXPECT_EQ(log, expected);  // a failed save keeps nothing after it from running
        // The error exists only in the pass that runs the saves. Clearing errors keeps it out of
        // the second pass.
        EXPECT_EQ(errors.count(QStringLiteral("Ошибка записи")), saveDown ? 1 : 0);
        errors.clear();
        // Closing stops the base timer.
        EXPECT_FALSE(f->timer(QStringLiteral("BaseTimer"))->isActive());
    }
}

TEST_F(MainFormTest, ConsoleExitClosesTheWindow)
{
    auto f = make();
    f->show();
    auto* con = child<QPlainTextEdit>(f.get(), "CON");
    // The cursor moves to the end so that the typed command lands on the console's input line.
    con->moveCursor(QTextCursor::End);
    QTest::keyClicks(con, QStringLiteral("exit"));
    QTest::keyClick(con, Qt::Key_Return);
    // The console asks; the window closes once the key's handling has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->isVisible(); }, 30000));
    // A window closed from the console also removes the run marker.
    EXPECT_FALSE(atoms.find(platform::RunMarker::markerName()));
}

TEST_F(MainFormTest, MissingVersionsLogIsNoError)
{
    // Without versions.log the log view stays empty, and no error is reported.
    QFile::remove(QStringLiteral("versions.log"));
    auto f = make();
    EXPECT_TRUE(child<QPlainTextEdit>(f.get(), "VersionsLog")->toPlainText().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, TenWindowsInTheirOrderAndTheMenusShowThem)
{
    // ProgramWindows creates the main window and its secondary windows as dialogs owned by it.
    ProgramWindows windows(options());
    TMainForm& main = windows.main();
    QStringList secondary;
    // Collects the top-level dialogs among the main window's children, in the order they were
    // created. The expected list fixes that order.
    for (QObject* o : main.children())
        if (auto* d = qobject_cast<QDialog*>(o); d && d->isWindow())
            secondary << d->objectName();
    EXPECT_EQ(secondary,
              (QStringList{QStringLiteral("TSelEcho"), QStringLiteral("TDirEditForm"), QStringLiteral("TAboutF"),
                           QStringLiteral("TParametrs"), QStringLiteral("TRegForm"), QStringLiteral("TColorSelect"),
                           QStringLiteral("TEditSel"), QStringLiteral("TAutorization"), QStringLiteral("TGeolocate")}));

    // Each menu entry shows its window modally; here each is closed as soon as it is up.
    QString shown, version;
    // A modal window's trigger() blocks until the window closes. This 5 ms timer closes each one
    // from inside that loop and notes its name and version label.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        shown = modal->objectName();
        if (auto* label = modal->findChild<QLabel*>(QStringLiteral("LabelVersion")))
            version = label->text();
        modal->reject();
    });
    closer.start(5);
    // N11 and N12 both open the about box. The other three entries each open a different window.
    const std::pair<const char*, const char*> entries[] = {
        {"N11", "TAboutF"}, {"N12", "TAboutF"}, {"N5", "TDirEditForm"}, {"N6", "TParametrs"}, {"N8", "TAutorization"}};
    for (const auto& [action, window] : entries) {
        SCOPED_TRACE(action);
        shown.clear();
        version.clear();
        child<QAction>(&main, action)->trigger();  // returns when the window has been closed
        EXPECT_EQ(shown, QString::fromLatin1(window));
        if (shown == QLatin1String("TAboutF")) {
            EXPECT_TRUE(version.startsWith(QStringLiteral("Версия:2."))) << qPrintable(version);
        }
    }
    closer.stop();
    EXPECT_TRUE(errors.isEmpty());

    // At start the main window and the authorisation window are shown, and the authorisation
    // window is not modal.
    windows.showAtStart();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(windows.autorization().isVisible());
    EXPECT_FALSE(windows.autorization().isModal());
}

TEST_F(MainFormTest, TrayMenuTogglesGenerationAndMinimisingWithoutATrayKeepsTheWindow)
{
    auto f = make();
    // N10 in the tray menu toggles hash generation. Its text flips, and generationToggleRequested
    // carries the new state, true and then false.
    auto* n10 = child<QAction>(f.get(), "N10");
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
    // With no tray allowed, minimising does not hide the window in the tray, so it stays visible.
    f->showMinimized();
    QCoreApplication::processEvents();  // the queued move to the tray, had there been one
    EXPECT_FALSE(f->isInTray());
    EXPECT_TRUE(f->isVisible());
}
