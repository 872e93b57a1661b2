// The base graph of the knowledge tab: its nodes, the view over them (centre, scale, turn)
// and the mouse, wheel, key and zoom steps that change them.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QRandomGenerator;

namespace views {

struct GraphNode
{
    uint16_t Parent = 0;  // 1 for the categories
    double Radius = 0;  // distance from the parent, pixels at scale 1
    double Angle = 0;  // direction from the parent, radians
    int32_t X = 0;  // last drawn position
    int32_t Y = 0;
    QString Name;  // at most 32 characters
};

// A point seen from an origin: its distance at scale 1 and its direction in 0..2π,
// where π/2 is straight below and 3π/2 straight above (screen y grows downwards).
struct GraphPolar
{
    double radius = 0;
    double angle = 0;
};
GraphPolar polarPosition(QPointF point, QPointF origin, double scale);

enum class GraphButton { Left, Right };

// The navigation keys of one poll.
struct GraphKeys
{
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool zoomIn = false;
    bool zoomOut = false;
    bool shift = false;
};

class BaseGraph
{
public:
    static constexpr int kNodes = 500;
    static constexpr int kModelNodes = 78;  // the base, seven categories, ten children each
    static constexpr int kHitNodes = 200;  // the click test looks at nodes 1..200
    static constexpr int kHitDistance = 4;
    static constexpr double kCategoryRadius = 200;
    static constexpr double kChildRadius = 50;
    static constexpr double kStartScale = 0.1;
    static constexpr double kZoomStep = 0.3;
    static constexpr double kZoomMin = 0.2;
    static constexpr double kZoomMax = 1.0;
    // Turning changes the scale freely; it never reaches zero or flips the picture,
    // since a drop divides by the scale.
    static constexpr double kTurnScaleMin = 0.05;
    static constexpr double kTurnScaleMax = 20;
    static constexpr int kKeyStep = 64;
    static constexpr int kKeyStepShift = 255;
    static constexpr int kWheelShare = 10;  // a wheel notch moves the centre a tenth of the way
    static constexpr int kCentreLimit = 1000000;  // keeps every drawn position an int

    // The titles of the category nodes 2..8 (the eighth category gets no node).
    static const QStringList& categoryTitles();
    static QString baseName();
    // The characters of a child node's placeholder name.
    static const QString& nameAlphabet();

    // The base, the categories at radius 200 and their children at radius 50 with random
    // names; the centre goes to the middle of the surface.
    void BuildGraphModel(QSize surface, QRandomGenerator& random);

    GraphNode& node(int index);  // 1..500; common::RangeError outside
    const GraphNode& node(int index) const;
    int modelCount() const { return m_count; }  // nodes 1..modelCount() are the model's

    int GraphCentreX = 0;
    int GraphCentreY = 0;
    double GraphScale = kStartScale;
    double GraphTurn = 0;  // radians, 0..2π
    bool ZoomingIn = false;
    int SelectedNode = 0;  // 0 = none

    // The sub-tab was resized: the centre goes to its middle.
    void setSurfaceSize(QSize surface);
    QPoint centre() const { return {GraphCentreX, GraphCentreY}; }

    // Where node `index` lies under the current centre, scale and turn.
    QPointF position(int index) const;
    // X and Y of the model's nodes from the current view, as they are about to be drawn.
    void layoutNodes();
    bool laidOut() const { return m_laidOut; }
    // The first drawn node 1..200 whose X and Y both lie within 4 pixels of p; 0 for none.
    int nodeAt(QPoint p) const;

    // Button down: on a drawn node the left button grabs it (the base drags the whole
    // graph); anywhere else the left button drags the centre and the right button turns,
    // and the zoom animation starts in the other direction than the last time.
    void mouseDown(QPoint p, GraphButton button);
    // True when the picture is to be redrawn (|dx| + |dy| even).
    bool mouseMove(QPoint p);
    // Drops a grabbed node at p; returns the drawn node under p afterwards (0 for none).
    int mouseUp(QPoint p);
    bool dragging() const { return m_dragging; }
    bool turning() const { return m_turning; }

    // One 10 ms step of the zoom animation; false once it has stopped.
    bool ZoomStep();
    bool zooming() const { return m_zooming; }
    void startZoom(bool in);

    // Wheel notches at `pointer` (positive: turned away from the user) move the centre
    // towards the pointer, negative ones away from it.
    void wheel(QPoint pointer, int notches);

    // Arrows move the centre by 64 pixels (255 with Shift) the way the map's keys move
    // the map; + and − zoom in and out. True when anything changed.
    bool navigate(const GraphKeys& keys);

private:
    void dropNode(int index, QPointF p);
    void moveCentre(int dx, int dy);

    std::array<GraphNode, kNodes + 1> m_nodes{};  // [0] unused
    int m_count = 0;
    bool m_laidOut = false;
    bool m_zooming = false;
    bool m_dragging = false;
    bool m_turning = false;
    QPoint m_last;
};

}  // namespace views
