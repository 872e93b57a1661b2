// BaseGraph: the model, the positions of its nodes and the steps of the mouse, wheel, keys and zoom.
#include "views/basegraph.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/errors.h"

namespace views {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Non-finite values become 0. Other values are limited to ±kCentreLimit and then rounded to the
// nearest integer.
int clampCoordinate(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(
        std::lround(std::clamp(v, double(-BaseGraph::kCentreLimit), double(BaseGraph::kCentreLimit))));
}

}  // namespace

// Returns the radius divided by scale, so the stored radius stays unscaled, and an angle shifted
// into [0, 2π]. For example, the point (3, 4) from the origin at scale 2 gives radius 2.5 and
// angle about 0.93.
GraphPolar polarPosition(QPointF point, QPointF origin, double scale)
{
    const double dx = point.x() - origin.x();
    const double dy = point.y() - origin.y();
    double angle = std::atan2(dy, dx);
    if (angle < 0)
        angle += kTwoPi;
    return {std::hypot(dx, dy) / scale, angle};
}

// The seven titles go, in order, to nodes 2 to 8.
const QStringList& BaseGraph::categoryTitles()
{
    // "Искусcтво" is written with a Latin "c", as the category list has always had it.
    static const QStringList titles = {
        QStringLiteral("ИТ сфера (компьютеры, сети)"),
        QStringLiteral("Новости (события, факты)"),
        QStringLiteral("Политика, религия, войны"),
        QStringLiteral("Научные темы"),
        QStringLiteral("Социальные темы"),
        QStringLiteral("Искусcтво литература, философия"),
        QStringLiteral("Развлечения (кино, игры)"),
    };
    return titles;
}

QString BaseGraph::baseName() { return QStringLiteral("База знаний"); }

// Provides the 62 characters from which each child's random ten-character name is drawn.
const QString& BaseGraph::nameAlphabet()
{
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return alphabet;
}

// Node 1 is the base. Nodes 2 to 8 are categories a quarter-π apart, from 0 to 3π/2. Each category
// then gets ten children, 36° apart starting at 3π/2, numbered from 9 up; the loop leaves i at 79,
// so m_count is 78. Hit tests find nothing until layoutNodes runs.
void BaseGraph::BuildGraphModel(QSize surface, QRandomGenerator& random)
{
    m_nodes = {};
    m_nodes[1].Name = baseName();
    const QStringList& titles = categoryTitles();
    for (int q = 2; q <= 8; ++q) {
        GraphNode& n = m_nodes[q];
        n.Parent = 1;
        n.Radius = kCategoryRadius;
        n.Angle = (q - 2) * kPi / 4;
        n.Name = titles[q - 2];
    }
    const QString& alphabet = nameAlphabet();
    int i = 9;
    for (int q = 2; q <= 8; ++q) {
        for (int k = 0; k < 10; ++k, ++i) {
            GraphNode& n = m_nodes[i];
            n.Parent = static_cast<uint16_t>(q);
            n.Radius = kChildRadius;
            n.Angle = 3 * kPi / 2 + k * kTwoPi / 10;
            QString name(10, QChar());
            for (QChar& c : name)
                c = alphabet[static_cast<int>(random.bounded(alphabet.size()))];
            n.Name = name;
        }
    }
    m_count = i - 1;
    m_laidOut = false;
    setSurfaceSize(surface);
}

// Indices are 1-based. Anything outside 1 to kNodes throws RangeError.
GraphNode& BaseGraph::node(int index)
{
    if (index < 1 || index > kNodes)
        throw common::RangeError();
    return m_nodes[static_cast<size_t>(index)];
}

// The const form reuses the range check of the non-const one.
const GraphNode& BaseGraph::node(int index) const { return const_cast<BaseGraph*>(this)->node(index); }

// The centre is half the surface size, truncated: a width of 801 gives 400.
void BaseGraph::setSurfaceSize(QSize surface)
{
    GraphCentreX = surface.width() / 2;
    GraphCentreY = surface.height() / 2;
}

// Each node sits at its parent's position plus its polar offset, turned by GraphTurn and scaled by
// GraphScale. Because a parent must have a lower index, the recursion always ends at the centre.
QPointF BaseGraph::position(int index) const
{
    const GraphNode& n = node(index);
    // The base and any node without an earlier parent sit at the centre.
    if (index == 1 || n.Parent < 1 || n.Parent >= index)
        return QPointF(GraphCentreX, GraphCentreY);
    const double a = n.Angle + GraphTurn;
    return position(n.Parent) + QPointF(std::cos(a), std::sin(a)) * (n.Radius * GraphScale);
}

// Caches each node's clamped integer position for nodeAt, which uses only these cached values.
void BaseGraph::layoutNodes()
{
    for (int i = 1; i <= m_count; ++i) {
        const QPointF p = position(i);
        m_nodes[i].X = clampCoordinate(p.x());
        m_nodes[i].Y = clampCoordinate(p.y());
    }
    m_laidOut = true;
}

// A hit is any point within kHitDistance on both axes, so the hit area is a square. Only the first
// kHitNodes nodes are tested, the lowest index wins, and 0 means no hit.
int BaseGraph::nodeAt(QPoint p) const
{
    if (!m_laidOut)
        return 0;
    const int last = std::min(kHitNodes, m_count);
    for (int i = 1; i <= last; ++i) {
        const GraphNode& n = m_nodes[i];
        if (std::abs(n.X - p.x()) <= kHitDistance && std::abs(n.Y - p.y()) <= kHitDistance)
            return i;
    }
    return 0;
}

// A left press on a node selects it and returns without zooming. A left press on empty space, or
// any other button, flips the zoom direction and starts zooming. Non-left buttons also start
// turning.
void BaseGraph::mouseDown(QPoint p, GraphButton button)
{
    m_last = p;
    if (button == GraphButton::Left) {
        SelectedNode = 0;
        m_dragging = true;
        if (const int hit = nodeAt(p)) {
            SelectedNode = hit;
            return;
        }
    } else {
        m_turning = true;
    }
    startZoom(!ZoomingIn);
}

// While dragging, an unselected drag or one on the base pans the view, and any other node follows
// the pointer. While turning, each horizontal pixel changes the scale by 1/50. Vertical motion
// turns the graph in opposite directions on the two sides of the centre, wrapping at 0 and 2π.
// Returns true when |dx|+|dy| is even: (3, 1) gives true and (2, 1) false.
bool BaseGraph::mouseMove(QPoint p)
{
    const QPoint d = p - m_last;
    if (m_dragging) {
        if (SelectedNode <= 1)
            moveCentre(d.x(), d.y());
        else
            dropNode(SelectedNode, p);  // the grabbed node follows the pointer
    }
    if (m_turning) {
        GraphScale = std::clamp(GraphScale + d.x() / 50.0, kTurnScaleMin, kTurnScaleMax);
        if (p.x() > GraphCentreX) {
            GraphTurn -= d.y() / 100.0;
            if (GraphTurn < 0)
                GraphTurn = kTwoPi;
        } else {
            GraphTurn += d.y() / 100.0;
            if (GraphTurn > kTwoPi)
                GraphTurn = 0;
        }
    }
    m_last += d;
    return (std::abs(d.x()) + std::abs(d.y())) % 2 == 0;
}

// Places a grabbed node one last time, ends dragging and turning, refreshes the cached positions,
// and returns the node under the release point.
int BaseGraph::mouseUp(QPoint p)
{
    if (SelectedNode > 1)
        dropNode(SelectedNode, p);
    SelectedNode = 0;
    m_dragging = false;
    m_turning = false;
    layoutNodes();
    return nodeAt(p);
}

// Subtracting GraphTurn and unscaling the radius lets position() put the node back exactly at p.
void BaseGraph::dropNode(int index, QPointF p)
{
    GraphNode& n = node(index);
    // Seen from its parent: for a category that is the centre.
    const GraphPolar polar = polarPosition(p, position(n.Parent), GraphScale);
    n.Radius = polar.radius;
    n.Angle = polar.angle - GraphTurn;
}

// Each centre coordinate stays within ±kCentreLimit.
void BaseGraph::moveCentre(int dx, int dy)
{
    GraphCentreX = std::clamp(GraphCentreX + dx, -kCentreLimit, kCentreLimit);
    GraphCentreY = std::clamp(GraphCentreY + dy, -kCentreLimit, kCentreLimit);
}

void BaseGraph::startZoom(bool in)
{
    ZoomingIn = in;
    m_zooming = true;
}

// Takes one zoom step per call and stops at kZoomMin or kZoomMax. The return value says whether
// another step is due.
bool BaseGraph::ZoomStep()
{
    if (!m_zooming)
        return false;
    GraphScale += ZoomingIn ? kZoomStep : -kZoomStep;
    if (GraphScale > kZoomMax) {
        GraphScale = kZoomMax;
        m_zooming = false;
    } else if (GraphScale < kZoomMin) {
        GraphScale = kZoomMin;
        m_zooming = false;
    }
    return m_zooming;
}

// Each notch moves the centre by 1/kWheelShare of its distance to the pointer: toward the pointer
// for positive notches, away for negative. The distance is taken again after every notch. Integer
// division means that within kWheelShare pixels of the centre there is no move.
void BaseGraph::wheel(QPoint pointer, int notches)
{
    for (int i = 0; i < std::abs(notches); ++i) {
        const int dx = (pointer.x() - GraphCentreX) / kWheelShare;
        const int dy = (pointer.y() - GraphCentreY) / kWheelShare;
        if (notches > 0)
            moveCentre(dx, dy);
        else
            moveCentre(-dx, -dy);
    }
}

// Opposite keys cancel each other's move, and zoom starts only when exactly one zoom key is down.
// The return value is true if any key was held, even when the moves cancelled out.
bool BaseGraph::navigate(const GraphKeys& keys)
{
    const int step = keys.shift ? kKeyStepShift : kKeyStep;
    const int dx = (keys.left ? step : 0) - (keys.right ? step : 0);
    const int dy = (keys.up ? step : 0) - (keys.down ? step : 0);
    moveCentre(dx, dy);
    if (keys.zoomIn != keys.zoomOut)
        startZoom(keys.zoomIn);
    return keys.up || keys.down || keys.left || keys.right || keys.zoomIn || keys.zoomOut;
}

}  // namespace views
