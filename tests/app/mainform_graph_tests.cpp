// The main window's base graph and node pyramid: "Граф базы" on F1 built at start, its zoom on
// Timer6, its part of the key poll and of the window's wheel; "Пирамида" and "Схема" on F2.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app/mainform.h"
#include "common/guard.h"
#include "knowledge/ui/knowledgetab.h"
#include "net/network.h"
#include "net/toneplayer.h"
#include "net/ui/contactstab.h"
#include "net/ui/picturebox.h"
#include "platform/runmarker.h"
#include "platform/sound.h"
#include "tests/support/workdir.h"
#include "views/basegraph.h"
#include "views/pyramid.h"
#include "views/ui/graphview.h"

using namespace app;

// Fixture for the graph tests. SetUp builds the form with a capturing sound output, gives it a
// fixed size and waits until it is on screen, because the graph's centre comes from the view's
// size. TearDown then requires that no errors were reported.
class MainFormGraphTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    // Tones are recorded here rather than played, so a test can count them with played().
    platform::CapturingSoundOutput sound;
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(11, 0))};
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};
    std::unique_ptr<TMainForm> f;

    void SetUp() override
    {
        wd.copySkeleton();
        TMainForm::Options o;
        o.clock = &clock;
        o.atoms = &atoms;
        o.trayAllowed = false;
        o.sound = &sound;
        f = std::make_unique<TMainForm>(o);
        f->resize(1280, 800);
        f->show();
        // Without exposure the views have no final size. An ASSERT failing in SetUp ends the test
        // before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        // With both timers stopped, their handlers run only through fire(). A real 400 ms poll or
        // 10 ms zoom step cannot slip in between the test's steps.
        for (const char* name : {"Timer3", "Timer6"})
            f->timer(QString::fromLatin1(name))->stop();  // each run below is one call of the handler
    }
    void TearDown() override { EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString(); }

    // With DirectConnection, the handler has finished by the time invokeMethod returns. The ASSERT
    // fails if the signal cannot be invoked.
    static void fire(QTimer* timer) { ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection)); }
    QTimer* timer(const char* name) const { return f->timer(QString::fromLatin1(name)); }
    // Shows the F1 sheet first and then the graph page inside the knowledge tab's PageControl1.
    // Only then is the graph view on screen.
    views_ui::GraphView* showGraph()
    {
        f->PageControl2->setCurrentIndex(0);
        QTabWidget* pages = f->knowledgeTab()->pageControl1();
        pages->setCurrentWidget(f->graphView());
        return f->graphView();
    }
};

TEST_F(MainFormGraphTest, TheGraphIsAPageOfTheKnowledgeBaseBuiltAtStartAndZoomsOnTimer6)
{
    QTabWidget* pages = f->knowledgeTab()->pageControl1();
    ASSERT_EQ(pages->objectName(), QStringLiteral("PageControl1"));
    const int index = pages->indexOf(f->graphView());
    ASSERT_GE(index, 0);
    EXPECT_EQ(pages->tabText(index), QStringLiteral("Граф базы"));
    EXPECT_EQ(pages->currentIndex(), 0);  // the catalogue stays the first page shown
    // The skeleton's knowledge base yields 78 graph nodes. Node 8 is checked by its name.
    EXPECT_EQ(f->graph().modelCount(), 78);
    EXPECT_EQ(f->graph().node(8).Name, QStringLiteral("Развлечения (кино, игры)"));
    // The view drives its zoom with the window's own Timer6, not with a timer of its own.
    EXPECT_EQ(f->graphView()->zoomTimer(), timer("Timer6"));

    views_ui::GraphView* view = showGraph();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(f->graph().centre(), QPoint(view->width() / 2, view->height() / 2));
    // Each click starts Timer6, and the loop steps the zoom until the handler stops the timer. The
    // first click is expected to end at scale 1.0 and the second at 0.2.
    for (const double limit : {1.0, 0.2}) {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, 30));
        EXPECT_TRUE(timer("Timer6")->isActive());
        // The cap of ten steps keeps a timer that never stops from looping forever. The
        // EXPECT_FALSE below then reports it.
        for (int i = 0; i < 10 && timer("Timer6")->isActive(); ++i)
            fire(timer("Timer6"));
        EXPECT_FALSE(timer("Timer6")->isActive());
        EXPECT_DOUBLE_EQ(f->graph().GraphScale, limit);
    }
    // The zoom's steps keep the click's red mark; a change of page redraws without it.
    EXPECT_EQ(view->surface().pixelColor(30, 30), QColor(255, 0, 0));
    // Leaving the graph page redraws the surface, and the red mark at the click point is no longer
    // there.
    pages->setCurrentIndex(0);
    EXPECT_NE(view->surface().pixelColor(30, 30), QColor(255, 0, 0));
}

TEST_F(MainFormGraphTest, ArrowKeysMoveTheGraphOnTheKeyPollOnlyWhileItIsShown)
{
    views_ui::GraphView* view = showGraph();
    const QPoint start = f->graph().centre();
    fire(timer("Timer3"));  // the first poll with the graph shown
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(f->graph().centre(), start);  // not before the poll
    fire(timer("Timer3"));
    // A plain Up press moves the centre 64 down in y.
    EXPECT_EQ(f->graph().centre(), start + QPoint(0, 64));
    // With Shift still held when the poll runs, Left moves the centre 255 in x instead of 64. That
    // gives the expected 255, 64 in total.
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyPress(view, Qt::Key_Shift);
    fire(timer("Timer3"));
    QTest::keyRelease(view, Qt::Key_Shift);
    EXPECT_EQ(f->graph().centre(), start + QPoint(255, 64));
    // On the catalogue page the arrows are the catalogue's.
    f->knowledgeTab()->pageControl1()->setCurrentIndex(0);
    QTest::keyClick(view, Qt::Key_Down);
    fire(timer("Timer3"));
    showGraph();
    // A press that was consumed while the graph was hidden does not move it once the graph is
    // shown again.
    fire(timer("Timer3"));
    EXPECT_EQ(f->graph().centre(), start + QPoint(255, 64));
}

TEST_F(MainFormGraphTest, AWheelTurnOverTheGraphReachesTheWindowsHandlerAndPlaysATone)
{
    views_ui::GraphView* view = showGraph();
    // The centre starts at 300,200 and the pointer is at 400,100, an offset of 100,-100. One notch
    // of 120 is expected to move the centre to 310,190.
    f->graph().GraphCentreX = 300;
    f->graph().GraphCentreY = 200;
    const QPoint local(400, 100);
    QWheelEvent wheel(QPointF(local), QPointF(view->mapToGlobal(local)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered as the platform delivers it, so that a turn nobody takes goes on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // The view does not accept the wheel event, so it travels up through the parents to the main
    // window's wheel handler.
    qApp->notify(view, &wheel);
    EXPECT_EQ(f->graph().centre(), QPoint(310, 190));
    // Tones are played through the network's tone player. The test waits for it to go idle before
    // counting what was captured.
    f->network().tones().waitIdle();
    EXPECT_EQ(sound.played().size(), 1);
}

TEST_F(MainFormGraphTest, PyramidButtonDrawsThePyramidBuiltAtStartOnImage9AndSchemeHidesIt)
{
    // Index 1 is the "F2 Контакты" sheet, which holds the contacts tab.
    f->PageControl2->setCurrentIndex(1);
    net_ui::ContactsTab* tab = f->contactsTab();
    auto* pyramid = tab->findChild<QAbstractButton*>(QStringLiteral("SpeedButtonPyramid"));
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(pyramid->text(), QStringLiteral("Пирамида"));
    // Because the two buttons share the exclusive pictureButtons group, clicking Pyramid unchecks
    // the ring button SpeedButton94.
    EXPECT_EQ(pyramid->group(), tab->pictureButtons());
    // Lets pending events run before the click, so the picture has its size when the pyramid is
    // drawn.
    QTest::qWait(0);
    pyramid->click();
    EXPECT_FALSE(tab->SpeedButton94->isChecked());
    const QImage& picture = tab->Image9->picture();
    ASSERT_EQ(picture.size(), tab->Image9->size());
    int own = 0;
    // Level 5 has nodes 1 to 64. Exactly one of them is the own node, and the yellow pixel is read
    // at NodeX - 1, NodeY - 1.
    for (int k = 1; k <= 64; ++k) {
        const views::PyramidNode& n = f->pyramid().node(5, k);
        if (n.NodeState == views::kStateOwn) {
            ++own;
            EXPECT_EQ(picture.pixelColor(n.NodeX - 1, n.NodeY - 1), QColor(255, 255, 0));
        }
    }
    EXPECT_EQ(own, 1);
    // A larger window draws it again for the new size.
    f->resize(1400, 860);
    // The redraw for the new size comes later. QTRY polls for it for up to 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(tab->Image9->picture().size() == tab->Image9->size(), 30000);
    EXPECT_EQ(tab->Image9->picture().pixelColor(0, 0), QColor(0, 128, 0));

    auto* scheme = tab->findChild<QAbstractButton*>(QStringLiteral("SpeedButtonScheme"));
    // Each click on Scheme toggles Panel82: the first click hides it and the second shows it
    // again.
    scheme->click();
    EXPECT_FALSE(tab->Panel82->isVisible());
    scheme->click();
    EXPECT_TRUE(tab->Panel82->isVisible());
}
