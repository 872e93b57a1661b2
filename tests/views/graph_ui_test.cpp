// The pyramid and the graph's surface as painted, and the graph's view driven by mouse,
// Timer6's handler, the window's wheel and the key poll under the offscreen platform.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "views/basegraph.h"
#include "views/draw/graphpainter.h"
#include "views/draw/pyramidpainter.h"
#include "views/pyramid.h"
#include "views/ui/graphview.h"

namespace {

const QColor kSilver(192, 192, 192);
const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kDarkGrey(64, 64, 64);
const QColor kDarkGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

// The own position of a built pyramid: its node on level 5.
QPoint ownNode(const views::NodePyramid& p)
{
    for (int k = 1; k <= 64; ++k)
        if (p.node(5, k).NodeState == views::kStateOwn)
            return QPoint(p.node(5, k).NodeX, p.node(5, k).NodeY);
    return {};
}

}  // namespace

TEST(PyramidPainterTest, OwnPositionIsAYellowCircleInRedAndNodesAreSquaresOfTheirStateColour)
{
    for (quint32 seed : {1u, 2u, 3u}) {
        QRandomGenerator random(seed);
        views::NodePyramid p;
        p.BuildPyramid(random);
        const QImage image = views_draw::DrawPyramid(p, QSize(720, 500));
        ASSERT_EQ(image.size(), QSize(720, 500));
        EXPECT_EQ(image.pixelColor(0, 0), kDarkGreen);  // the frame
        EXPECT_EQ(image.pixelColor(719, 499), kDarkGreen);
        const QPoint own = ownNode(p);
        EXPECT_EQ(image.pixelColor(own.x() - 1, own.y() - 1), kYellow) << seed;
        EXPECT_EQ(image.pixelColor(own.x() - 4, own.y() - 1), kRed) << seed;
        // Every other node of level 5: a square filled with its state's colour inside a grey outline.
        for (int k = 1; k <= 64; ++k) {
            const views::PyramidNode& n = p.node(5, k);
            if (n.NodeState == views::kStateOwn)
                continue;
            const QColor fill = QColor::fromRgb(views::pyramidStateColour(n.NodeState));
            EXPECT_EQ(image.pixelColor(n.NodeX - 1, n.NodeY - 1), fill) << k;
            EXPECT_EQ(image.pixelColor(n.NodeX - 4, n.NodeY - 1), kGrey) << k;
        }
    }
}

TEST(PyramidPainterTest, BoxRowsKeepTheirPitchAndTheLegendHasItsDisc)
{
    QRandomGenerator random(5);
    views::NodePyramid p;
    p.BuildPyramid(random);
    // 1000 wide: c = 872 div 64 = 13, m = (872 mod 64) div 2 = 20, the first box at x = 84.
    const QImage image = views_draw::DrawPyramid(p, QSize(1000, 600));
    for (int i : {0, 1, 31, 63}) {
        const int x = 84 + 13 * i;
        EXPECT_EQ(image.pixelColor(x, 180), kDarkGrey) << i;
        EXPECT_EQ(image.pixelColor(x + 8, 188), kDarkGrey) << i;
        EXPECT_EQ(image.pixelColor(x + 9, 184), kBlack) << i;  // 4 pixels between boxes
        EXPECT_EQ(image.pixelColor(x + 4, 189), kBlack) << i;  // 1 pixel between rows
        EXPECT_EQ(image.pixelColor(x + 4, 190), kDarkGrey) << i;
        EXPECT_EQ(image.pixelColor(x + 4, 200), kBlack) << i;  // 8 pixels before the g rows
        EXPECT_EQ(image.pixelColor(x + 4, 208), kDarkGrey) << i;
        EXPECT_EQ(image.pixelColor(x + 4, 247), kBlack) << i;  // under the last row
    }
    EXPECT_EQ(image.pixelColor(83, 184), kBlack);
    EXPECT_EQ(image.pixelColor(84 + 13 * 64, 184), kBlack);
    // The legend: a red disc in (8, 8)–(22, 22) with a yellow rim, the grey square of "Нет данных".
    EXPECT_EQ(image.pixelColor(15, 15), kRed);
    EXPECT_EQ(image.pixelColor(8, 15), kYellow);
    EXPECT_EQ(image.pixelColor(15, 35), kGrey);
    EXPECT_EQ(image.pixelColor(10, 35), kDarkGreen);
}

TEST(GraphPainterTest, BackgroundIsAGridOfSilverBoxesAtSixtyByThirty)
{
    QImage surface(1300, 1300, QImage::Format_RGB32);
    views_draw::DrawGraphBackground(surface);
    EXPECT_EQ(surface.pixelColor(0, 0), QColor(20, 20, 80));
    EXPECT_EQ(surface.pixelColor(1299, 700), QColor(20, 20, 80));
    EXPECT_EQ(surface.pixelColor(5, 5), kBlack);
    const struct
    {
        int i, j;
    } boxes[] = {{0, 0}, {1, 0}, {0, 1}, {7, 13}, {20, 40}};
    for (const auto& b : boxes) {
        const int x = 10 + 60 * b.i, y = 10 + 30 * b.j;
        EXPECT_EQ(surface.pixelColor(x, y), kSilver) << b.i << "," << b.j;
        EXPECT_EQ(surface.pixelColor(x + 54, y + 24), kSilver);
        EXPECT_EQ(surface.pixelColor(x + 55, y), kBlack);  // 55 wide
        EXPECT_EQ(surface.pixelColor(x, y + 25), kBlack);  // 25 high
    }
    // 21 columns and 41 rows, no more.
    EXPECT_EQ(surface.pixelColor(10 + 60 * 21, 10), kBlack);
    EXPECT_EQ(surface.pixelColor(10, 10 + 30 * 41), kBlack);
}

namespace {

// A view of 600 × 400 over a built graph, with its own Timer6 that the tests run by hand.
class GraphViewTest : public ::testing::Test
{
protected:
    views::BaseGraph graph;
    QRandomGenerator random{3};
    QTimer timer6;
    std::unique_ptr<views_ui::GraphView> view;

    void SetUp() override
    {
        graph.BuildGraphModel(QSize(600, 400), random);
        view = std::make_unique<views_ui::GraphView>(graph);
        timer6.setInterval(10);
        view->useTimer(&timer6);
        view->resize(600, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    QColor pixel(QPoint p) const { return view->surface().pixelColor(p); }
    QPoint drawn(int i) const { return QPoint(graph.node(i).X, graph.node(i).Y); }
    // Timer6's handler until the animation stops it; the number of runs.
    int runZoom()
    {
        int runs = 0;
        while (timer6.isActive() && runs < 20) {
            view->Timer6Timer();
            ++runs;
        }
        return runs;
    }
    void moveHeld(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view.get(), &move);
    }
};

}  // namespace

TEST_F(GraphViewTest, AClickLeavesAGreyBoxWhileHeldARedMarkAfterAndAlternatesTheZoom)
{
    ASSERT_EQ(view->objectName(), QStringLiteral("ImageGraph"));
    EXPECT_EQ(graph.centre(), QPoint(300, 200));
    const QPoint p(40, 340);
    QSignalSpy tones(view.get(), &views_ui::GraphView::toneRequested);
    for (const double limit : {1.0, 0.2, 1.0}) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, p);
        EXPECT_EQ(pixel(p + QPoint(95, 45)), kGrey);  // the 200 × 100 box around the press
        EXPECT_NE(pixel(p + QPoint(105, 0)), kGrey);
        EXPECT_TRUE(timer6.isActive());
        EXPECT_GE(runZoom(), 3);
        EXPECT_FALSE(timer6.isActive());
        EXPECT_DOUBLE_EQ(graph.GraphScale, limit);
        EXPECT_EQ(pixel(p + QPoint(95, 45)), kGrey);  // held: the steps leave the box
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, p);
        EXPECT_EQ(pixel(p), kRed);
        EXPECT_EQ(pixel(p + QPoint(9, 0)), kYellow);
        EXPECT_EQ(pixel(p + QPoint(0, -9)), kYellow);
        EXPECT_NE(pixel(p + QPoint(95, 45)), kGrey);  // the release redrew the grid
    }
    // A quick click: the zoom runs after the release and its steps keep the mark.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, p);
    runZoom();
    EXPECT_DOUBLE_EQ(graph.GraphScale, 0.2);
    EXPECT_EQ(pixel(p), kRed);
    EXPECT_EQ(tones.count(), 0);  // no node there
}

TEST_F(GraphViewTest, APressOnADrawnNodeGrabsItAndTheDropPlaysTheTone)
{
    graph.GraphScale = 1.0;
    view->DrawGraphBackground();
    QSignalSpy tones(view.get(), &views_ui::GraphView::toneRequested);
    // Category 4 lies straight below the base, 200 pixels away: its colour is there.
    ASSERT_EQ(drawn(4), QPoint(300, 400));
    const QPoint from = drawn(3);
    EXPECT_EQ(pixel(from), QColor(0, 160, 255));
    QTest::mousePress(view.get(), Qt::LeftButton, {}, from + QPoint(2, -1));
    EXPECT_EQ(graph.SelectedNode, 3);
    EXPECT_FALSE(timer6.isActive());
    const QPoint to(150, 100);
    moveHeld(QPoint(200, 150));
    moveHeld(to);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(graph.SelectedNode, 0);
    EXPECT_EQ(drawn(3), to);
    EXPECT_NEAR(graph.node(3).Radius, std::hypot(150, 100), 1e-9);
    ASSERT_EQ(tones.count(), 1);
    EXPECT_EQ(tones[0][0].toInt(), 1000);
    EXPECT_NE(pixel(from), QColor(0, 160, 255));  // gone from where it was
    EXPECT_EQ(pixel(to), kRed);  // the mark covers it where it is
    EXPECT_EQ(graph.centre(), QPoint(300, 200));
}

TEST_F(GraphViewTest, TheWindowsWheelMovesTheCentreWhileTheSurfaceIsShown)
{
    QSignalSpy tones(view.get(), &views_ui::GraphView::toneRequested);
    const QPoint global = view->mapToGlobal(QPoint(400, 100));
    view->FormMouseWheel(global, 120);
    EXPECT_EQ(graph.centre(), QPoint(310, 190));
    EXPECT_EQ(tones.count(), 1);
    view->FormMouseWheel(global, 60);  // half a notch waits for the other half
    EXPECT_EQ(graph.centre(), QPoint(310, 190));
    view->FormMouseWheel(global, 60);
    EXPECT_EQ(graph.centre(), QPoint(319, 181));
    view->FormMouseWheel(global, -120);
    EXPECT_EQ(graph.centre(), QPoint(311, 189));
    EXPECT_EQ(tones.count(), 3);
    view->FormMouseWheel(view->mapToGlobal(QPoint(700, 100)), 120);  // beside the surface
    view->hide();
    view->FormMouseWheel(global, 120);
    EXPECT_EQ(graph.centre(), QPoint(311, 189));
    EXPECT_EQ(tones.count(), 3);
}

TEST_F(GraphViewTest, KeysMoveTheCentreAndZoomOnlyWhileShownAndOnlyFreshPresses)
{
    QSet<int> keys = {Qt::Key_Left};  // pressed before the first poll
    auto pressed = [&](int key) { return keys.remove(key); };
    view->pollKeys(pressed, false);  // the first poll drops what came before
    EXPECT_EQ(graph.centre(), QPoint(300, 200));
    keys = {Qt::Key_Up};
    view->pollKeys(pressed, false);
    EXPECT_EQ(graph.centre(), QPoint(300, 264));
    keys = {Qt::Key_Right};
    view->pollKeys(pressed, true);
    EXPECT_EQ(graph.centre(), QPoint(45, 264));
    EXPECT_EQ(drawn(1), QPoint(45, 264));  // drawn where it went
    keys = {Qt::Key_Plus};
    view->pollKeys(pressed, false);
    EXPECT_TRUE(timer6.isActive());
    runZoom();
    EXPECT_DOUBLE_EQ(graph.GraphScale, 1.0);
    keys = {Qt::Key_Minus};
    view->pollKeys(pressed, false);
    runZoom();
    EXPECT_DOUBLE_EQ(graph.GraphScale, 0.2);

    view->hide();
    keys = {Qt::Key_Down};
    view->pollKeys(pressed, false);
    EXPECT_TRUE(keys.contains(Qt::Key_Down));  // not even asked: the map may want it
    view->show();
    view->pollKeys(pressed, false);
    EXPECT_EQ(graph.centre(), QPoint(45, 264));
}
