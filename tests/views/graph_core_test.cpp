// The base graph's model, release angles, turning, zoom, node grabbing, wheel and keys; the node
// pyramid's states, positions and the order and colours of its shapes.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <numbers>

#include "common/errors.h"
#include "views/basegraph.h"
#include "views/pyramid.h"

using views::BaseGraph;
using views::GraphButton;
using views::NodePyramid;
using views::PyramidShape;

namespace {

constexpr double kPi = std::numbers::pi;

// A graph built for a 600 × 400 surface, centre (300, 200), laid out as drawn.
class BaseGraphTest : public ::testing::Test
{
protected:
    BaseGraph g;
    QRandomGenerator random{7};

    void SetUp() override
    {
        g.BuildGraphModel(QSize(600, 400), random);
        g.layoutNodes();
    }
    QPoint drawn(int i) const { return QPoint(g.node(i).X, g.node(i).Y); }
    // A press and a release at p, and the zoom animation run to its end.
    int stepsOfClick(QPoint p)
    {
        g.mouseDown(p, GraphButton::Left);
        g.mouseUp(p);
        int steps = 1;
        while (g.ZoomStep())
            ++steps;
        return steps;
    }
};

}  // namespace

TEST_F(BaseGraphTest, ModelHasTheBaseSevenCategoriesAndTenChildrenEach)
{
    EXPECT_EQ(g.modelCount(), 78);
    EXPECT_EQ(g.GraphCentreX, 300);
    EXPECT_EQ(g.GraphCentreY, 200);
    EXPECT_DOUBLE_EQ(g.GraphScale, 0.1);
    EXPECT_EQ(g.GraphTurn, 0);
    for (int q = 2; q <= 8; ++q) {
        EXPECT_EQ(g.node(q).Parent, 1);
        EXPECT_EQ(g.node(q).Radius, 200);
        EXPECT_DOUBLE_EQ(g.node(q).Angle, (q - 2) * kPi / 4);
        EXPECT_EQ(g.node(q).Name, BaseGraph::categoryTitles()[q - 2]);
    }
    EXPECT_EQ(g.node(2).Name, QStringLiteral("ИТ сфера (компьютеры, сети)"));
    EXPECT_EQ(g.node(8).Name, QStringLiteral("Развлечения (кино, игры)"));
    for (int i = 9; i <= 78; ++i) {
        const int q = 2 + (i - 9) / 10, k = (i - 9) % 10;
        EXPECT_EQ(g.node(i).Parent, q) << i;
        EXPECT_EQ(g.node(i).Radius, 50);
        EXPECT_DOUBLE_EQ(g.node(i).Angle, 3 * kPi / 2 + k * 2 * kPi / 10);
        ASSERT_EQ(g.node(i).Name.size(), 10);
        for (QChar c : g.node(i).Name)
            EXPECT_TRUE(BaseGraph::nameAlphabet().contains(c));
    }
    EXPECT_NE(g.node(9).Name, g.node(10).Name);
    EXPECT_TRUE(g.node(79).Name.isEmpty());
    EXPECT_EQ(g.node(79).Parent, 0);
    EXPECT_THROW(g.node(0), common::RangeError);
    EXPECT_THROW(g.node(501), common::RangeError);
    // Category 2 lies straight right of the base at scale 0.1, its first child straight above it.
    EXPECT_EQ(drawn(1), QPoint(300, 200));
    EXPECT_EQ(drawn(2), QPoint(320, 200));
    EXPECT_EQ(drawn(9), QPoint(320, 195));
}

TEST_F(BaseGraphTest, ReleasePointsHaveTheirPolarPositionFromTheCentre)
{
    const struct
    {
        QPointF point;
        double scale;
        double radius;
        double angle;
    } cases[] = {
        {{300, 260}, 1.0, 60, kPi / 2},  // straight below
        {{300, 140}, 0.5, 120, 3 * kPi / 2},  // straight above
        {{340, 200}, 0.2, 200, 0},  // right
        {{250, 200}, 1.0, 50, kPi},  // left
        {{330, 170}, 1.0, std::hypot(30, 30), 7 * kPi / 4},  // up and right: the fourth quadrant
        {{270, 230}, 1.0, std::hypot(30, 30), 3 * kPi / 4},
    };
    for (const auto& c : cases) {
        const views::GraphPolar p = views::polarPosition(c.point, QPointF(300, 200), c.scale);
        EXPECT_NEAR(p.radius, c.radius, 1e-9) << c.point.x() << "," << c.point.y();
        EXPECT_NEAR(p.angle, c.angle, 1e-9) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(BaseGraphTest, TurningChangesScaleAndWrapsPastZeroAndTwoPi)
{
    const struct
    {
        double turn;
        QPoint press;  // right or left of the centre (300, 200)
        QPoint move;
        double turnAfter;
        double scaleAfter;
    } cases[] = {
        {1.0, {400, 100}, {400, 110}, 0.9, 0.1},  // right of the centre, down: turns back
        {1.0, {200, 100}, {200, 110}, 1.1, 0.1},  // left of the centre, down: turns on
        {0.05, {400, 100}, {400, 110}, 2 * kPi, 0.1},  // below 0: to 2π
        {2 * kPi - 0.05, {200, 100}, {200, 110}, 0, 0.1},  // above 2π: to 0
        {1.0, {400, 100}, {410, 100}, 1.0, 0.3},  // sideways: dx / 50 to the scale
        {1.0, {400, 100}, {0, 100}, 1.0, BaseGraph::kTurnScaleMin},  // never to zero or below
    };
    for (const auto& c : cases) {
        g.GraphTurn = c.turn;
        g.GraphScale = 0.1;
        g.mouseDown(c.press, GraphButton::Right);
        EXPECT_TRUE(g.turning());
        g.mouseMove(c.move);
        EXPECT_NEAR(g.GraphTurn, c.turnAfter, 1e-12) << c.turn;
        EXPECT_NEAR(g.GraphScale, c.scaleAfter, 1e-12) << c.turn;
        g.mouseUp(c.move);
        EXPECT_FALSE(g.turning());
        while (g.ZoomStep()) { }
    }
}

TEST_F(BaseGraphTest, RepeatedClicksAlternateTheZoomBetweenItsLimits)
{
    const QPoint empty(40, 40);
    ASSERT_EQ(g.nodeAt(empty), 0);
    // 0.1 → 0.4 → 0.7 → 1.0, which is not above the limit: one more step, held at 1.0.
    EXPECT_EQ(stepsOfClick(empty), 4);
    EXPECT_TRUE(g.ZoomingIn);
    EXPECT_DOUBLE_EQ(g.GraphScale, 1.0);
    EXPECT_EQ(stepsOfClick(empty), 3);  // 1.0 → 0.7 → 0.4 → 0.2
    EXPECT_FALSE(g.ZoomingIn);
    EXPECT_DOUBLE_EQ(g.GraphScale, 0.2);
    EXPECT_EQ(stepsOfClick(empty), 3);  // 0.2 → 0.5 → 0.8 → 1.0
    EXPECT_DOUBLE_EQ(g.GraphScale, 1.0);
    EXPECT_FALSE(g.zooming());
    EXPECT_FALSE(g.ZoomStep());  // a stopped animation stays stopped
    EXPECT_DOUBLE_EQ(g.GraphScale, 1.0);
}

TEST_F(BaseGraphTest, DraggingTheSurfaceMovesTheCentreAndRedrawsOnEvenSteps)
{
    g.mouseDown(QPoint(40, 40), GraphButton::Left);
    EXPECT_TRUE(g.dragging());
    EXPECT_EQ(g.SelectedNode, 0);
    EXPECT_TRUE(g.mouseMove(QPoint(43, 41)));  // |3| + |1| = 4
    EXPECT_FALSE(g.mouseMove(QPoint(45, 40)));  // |2| + |−1| = 3
    EXPECT_EQ(g.centre(), QPoint(305, 200));
    g.mouseUp(QPoint(45, 40));
    EXPECT_FALSE(g.dragging());
    g.layoutNodes();
    EXPECT_EQ(drawn(1), QPoint(305, 200));
}

TEST_F(BaseGraphTest, AClickOnADrawnNodeSelectsItAndADragMovesIt)
{
    g.GraphScale = 1.0;
    g.GraphTurn = kPi / 2;
    g.layoutNodes();
    // Category 4 (angle π/2) turned by π/2 lies 200 pixels left of the centre.
    ASSERT_EQ(drawn(4), QPoint(100, 200));
    g.mouseDown(QPoint(102, 197), GraphButton::Left);
    EXPECT_EQ(g.SelectedNode, 4);
    EXPECT_FALSE(g.zooming());  // grabbing a node leaves the zoom alone
    g.mouseMove(QPoint(200, 150));
    EXPECT_EQ(g.centre(), QPoint(300, 200));  // the centre stays
    // Dropped straight below the centre, 100 pixels away: radius 100, angle π/2 − turn.
    EXPECT_EQ(g.mouseUp(QPoint(300, 300)), 4);  // the node is under the pointer now
    EXPECT_EQ(g.SelectedNode, 0);
    EXPECT_NEAR(g.node(4).Radius, 100, 1e-9);
    EXPECT_NEAR(g.node(4).Angle, 0, 1e-9);
    EXPECT_EQ(drawn(4), QPoint(300, 300));
    // Its children went with it.
    EXPECT_EQ(drawn(29), drawn(4) + QPoint(50, 0));  // angle 3π/2 turned by π/2

    // A child is dropped relative to its parent.
    const QPoint child = drawn(29);
    g.mouseDown(child, GraphButton::Left);
    ASSERT_EQ(g.SelectedNode, 29);
    g.mouseUp(drawn(4) + QPoint(0, -80));
    EXPECT_NEAR(g.node(29).Radius, 80, 1e-9);
    EXPECT_EQ(drawn(29), drawn(4) + QPoint(0, -80));
    EXPECT_EQ(g.node(4).Radius, 100);

    // The base drags the whole graph.
    g.mouseDown(drawn(1), GraphButton::Left);
    EXPECT_EQ(g.SelectedNode, 1);
    g.mouseMove(drawn(1) + QPoint(10, 20));
    g.mouseUp(drawn(1) + QPoint(10, 20));
    EXPECT_EQ(g.centre(), QPoint(310, 220));
    EXPECT_EQ(drawn(4), QPoint(310, 320));
}

TEST_F(BaseGraphTest, TheClickTestFindsOnlyDrawnNodesAndTheFirstOfThem)
{
    BaseGraph fresh;
    fresh.BuildGraphModel(QSize(600, 400), random);
    EXPECT_EQ(fresh.nodeAt(QPoint(300, 200)), 0);  // nothing drawn yet
    // The unused nodes 79..500 never answer, not even at (0, 0).
    EXPECT_EQ(g.nodeAt(QPoint(0, 0)), 0);
    EXPECT_EQ(g.nodeAt(QPoint(2, 3)), 0);
    // Within 4 pixels on both axes, not 5.
    EXPECT_EQ(g.nodeAt(drawn(1) + QPoint(4, -4)), 1);
    EXPECT_EQ(g.nodeAt(drawn(1) + QPoint(5, 0)), 0);
    EXPECT_EQ(g.nodeAt(drawn(1) + QPoint(0, 5)), 0);
    // At scale 0.1 category 2 and its children crowd each other: the category, first in order, wins.
    EXPECT_EQ(g.nodeAt(drawn(2) + QPoint(0, -3)), 2);
}

TEST_F(BaseGraphTest, WheelMovesTheCentreTowardsThePointerAndKeysMoveAndZoom)
{
    g.wheel(QPoint(400, 100), 1);
    EXPECT_EQ(g.centre(), QPoint(310, 190));
    g.wheel(QPoint(410, 90), -2);  // back by a tenth of (100, −100), then of (110, −110)
    EXPECT_EQ(g.centre(), QPoint(289, 211));

    const struct
    {
        views::GraphKeys keys;
        QPoint centre;
    } moves[] = {
        {{.up = true}, {289, 275}},
        {{.down = true, .shift = true}, {289, 20}},
        {{.left = true}, {353, 20}},
        {{.right = true, .shift = true}, {98, 20}},
        {{.up = true, .left = true}, {162, 84}},
    };
    for (const auto& m : moves) {
        EXPECT_TRUE(g.navigate(m.keys));
        EXPECT_EQ(g.centre(), m.centre);
    }
    EXPECT_FALSE(g.navigate({}));
    EXPECT_FALSE(g.zooming());
    EXPECT_TRUE(g.navigate({.zoomIn = true}));
    EXPECT_TRUE(g.zooming());
    while (g.ZoomStep()) { }
    EXPECT_DOUBLE_EQ(g.GraphScale, 1.0);
    g.navigate({.zoomOut = true});
    while (g.ZoomStep()) { }
    EXPECT_DOUBLE_EQ(g.GraphScale, 0.2);
}

// ---- the node pyramid

TEST(NodePyramidTest, LevelsHoldFourToSixtyFourNodesPlacedForTheWidth)
{
    const int counts[] = {4, 8, 16, 32, 64};
    for (int j = 1; j <= 5; ++j)
        EXPECT_EQ(NodePyramid::levelNodes(j), counts[j - 1]);
    NodePyramid p;
    p.placeNodes(720);
    const int level1[] = {249, 323, 397, 471};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(p.node(1, k).NodeX, level1[k - 1]);
        EXPECT_EQ(p.node(1, k).NodeY, 32);
    }
    for (int k = 1; k <= 64; ++k) {
        EXPECT_EQ(p.node(5, k).NodeX, 68 + 9 * k);
        EXPECT_EQ(p.node(5, k).NodeY, 160);
    }
    EXPECT_EQ(p.node(5, 1).NodeX, 77);
    EXPECT_EQ(p.node(5, 64).NodeX, 644);
    // Nodes past a level's count stay where they were: nowhere.
    EXPECT_EQ(p.node(1, 5).NodeX, 0);
    EXPECT_EQ(p.node(6, 1).NodeY, 0);
    EXPECT_THROW(p.node(0, 1), common::RangeError);
    EXPECT_THROW(p.node(36, 1), common::RangeError);
    EXPECT_THROW(p.node(1, 65), common::RangeError);
}

TEST(NodePyramidTest, StatesHaveOneOwnPositionOnLevelFiveAndAboutHalfAreGrey)
{
    int grey = 0, free = 0, offline = 0, online = 0, all = 0;
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        NodePyramid p;
        p.BuildPyramid(random);
        int own = 0;
        for (int j = 1; j <= 5; ++j) {
            for (int k = 1; k <= NodePyramid::levelNodes(j); ++k) {
                const uint8_t s = p.node(j, k).NodeState;
                own += s == views::kStateOwn;
                if (s == views::kStateOwn) {
                    EXPECT_EQ(j, 5);
                }
                grey += s == views::kStateNoData;
                free += s == views::kStateFree;
                offline += s == views::kStateOffline;
                online += s == views::kStateOnline;
                ++all;
            }
            if (j < 5) {
                EXPECT_EQ(p.node(j, NodePyramid::levelNodes(j) + 1).NodeState, 0);
            }
        }
        ASSERT_EQ(own, 1) << seed;
    }
    // 124 nodes a pyramid: half grey; a tenth each offline and online; the rest free.
    EXPECT_NEAR(double(grey) / all, 0.5, 0.02);
    EXPECT_NEAR(double(offline) / all, 0.1, 0.015);
    EXPECT_NEAR(double(online) / all, 0.1, 0.015);
    EXPECT_NEAR(double(free) / all, 0.3, 0.02);
}

namespace {

QVector<PyramidShape> shapesOf(const views::PyramidPicture& picture, PyramidShape::Kind kind)
{
    QVector<PyramidShape> out;
    for (const PyramidShape& s : picture.shapes)
        if (s.kind == kind)
            out.append(s);
    return out;
}

}  // namespace

TEST(NodePyramidTest, PictureHasItsLinesLabelsBoxRowsBarsAndLegendInOrder)
{
    QRandomGenerator random(11);
    NodePyramid p;
    p.BuildPyramid(random);
    const views::PyramidPicture pic = views::layoutPyramid(p, QSize(720, 500));
    using namespace views::pyramid;

    // First the frame, then level 1: the row line and the down-lines under the current pen:
    // dark grey for the first, grey after the first square.
    ASSERT_GE(pic.shapes.size(), 4);
    EXPECT_EQ(pic.shapes[0].kind, PyramidShape::Kind::Rectangle);
    EXPECT_EQ(pic.shapes[0].box, QRect(0, 0, 720, 500));
    EXPECT_EQ(pic.shapes[0].pen, kDarkGreen);
    const PyramidShape& row = pic.shapes[1];
    EXPECT_EQ(row.from, QPoint(249, 32));
    EXPECT_EQ(row.to, QPoint(471, 32));
    EXPECT_EQ(row.pen, kDarkGrey);
    EXPECT_EQ(pic.shapes[2].to, QPoint(p.node(2, 1).NodeX, 64));
    EXPECT_EQ(pic.shapes[2].pen, kDarkGrey);
    EXPECT_EQ(pic.shapes[3].box, QRect(245, 28, 8, 8));
    EXPECT_EQ(pic.shapes[4].pen, kGrey);  // the second down-line

    // Exactly one node is a circle: yellow, a red outline 3 pixels wide, on level 5.
    QVector<PyramidShape> own;
    for (const PyramidShape& s : shapesOf(pic, PyramidShape::Kind::Ellipse))
        if (s.brush == kYellow)
            own.append(s);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].pen, kRed);
    EXPECT_EQ(own[0].penWidth, 3);
    EXPECT_EQ(own[0].box.center().y(), 160 - 1);  // the box (x − 4, y − 4)–(x + 4, y + 4)

    QStringList texts;
    for (const PyramidShape& s : shapesOf(pic, PyramidShape::Kind::Text))
        texts << s.text;
    EXPECT_EQ(texts.mid(0, 5),
              QStringList({QStringLiteral(" A "), QStringLiteral(" B "), QStringLiteral(" C "),
                           QStringLiteral(" D : 32"), QStringLiteral(" E : 64")}));
    EXPECT_EQ(texts.mid(5, 4),
              QStringList({QStringLiteral("f"), QStringLiteral("128"), QStringLiteral("g"), QStringLiteral("256")}));
    EXPECT_EQ(texts.mid(9, 6),
              QStringList({QStringLiteral("m:16384"), QStringLiteral("l:8192"), QStringLiteral("k:4096"),
                           QStringLiteral("j:2048"), QStringLiteral("i:1024"), QStringLiteral("h:512")}));
    EXPECT_EQ(texts.mid(15),
              QStringList({QStringLiteral("Моя позиция"), QStringLiteral("Нет данных"), QStringLiteral("Свободно"),
                           QStringLiteral("Офлайн"), QStringLiteral("Онлайн")}));
    const QVector<PyramidShape> allTexts = shapesOf(pic, PyramidShape::Kind::Text);
    EXPECT_EQ(allTexts[0].at, QPoint(360, 32 - 21));
    EXPECT_EQ(allTexts[4].at, QPoint(360, 160 - 21));

    // Six rows of 64 boxes 9 × 9 at a pitch of c = 592 div 64 = 9 from x = m + 64 = 72, ten pixels apart.
    QVector<QRect> boxes;
    for (const PyramidShape& s : shapesOf(pic, PyramidShape::Kind::Rectangle))
        if (s.box.size() == QSize(9, 9))
            boxes.append(s.box);
    ASSERT_EQ(boxes.size(), 6 * 64);
    EXPECT_EQ(boxes[0].topLeft(), QPoint(72, 180));
    EXPECT_EQ(boxes[1].topLeft(), QPoint(81, 180));
    EXPECT_EQ(boxes[64].topLeft(), QPoint(72, 190));
    EXPECT_EQ(boxes[128].topLeft(), QPoint(72, 208));  // g after 8 pixels of space
    EXPECT_EQ(boxes.last().topLeft(), QPoint(72 + 63 * 9, 238));
    EXPECT_EQ(pic.boxRowsEnd, 256);

    // Bars: b = (500 − 256 − 100) div 2 = 72, each half as high as the one under it and above it.
    QVector<QRect> bars;
    for (const PyramidShape& s : shapesOf(pic, PyramidShape::Kind::Rectangle))
        if (s.box.left() == 64 && s.box.right() == 720 - 65)
            bars.append(s.box);
    ASSERT_EQ(bars.size(), 5);  // the sixth, 2 − 2 pixels high, has no height
    const QRect expected[] = {
        {64, 328, 592, 70}, {64, 292, 592, 34}, {64, 274, 592, 16}, {64, 265, 592, 7}, {64, 261, 592, 2}};
    for (int q = 0; q < 5; ++q)
        EXPECT_EQ(bars[q], expected[q]) << q;
    EXPECT_EQ(allTexts[9].at, QPoint(6, 328));
    EXPECT_EQ(allTexts[11].at, QPoint(6, 274));  // k
    EXPECT_EQ(allTexts[12].at, QPoint(6, 265));  // j
    EXPECT_EQ(allTexts[13].at, QPoint(6, 249));  // after the fourth bar the labels climb by 16
    EXPECT_EQ(allTexts[14].at, QPoint(6, 233));

    // A picture too low for the bars leaves them out.
    const views::PyramidPicture low = views::layoutPyramid(p, QSize(720, 300));
    EXPECT_EQ(shapesOf(low, PyramidShape::Kind::Text).size(), 20 - 6);
}
