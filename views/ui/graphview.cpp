// GraphView: the surface's mouse, wheel, keys and zoom timer.
#include "views/ui/graphview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "common/guard.h"
#include "views/basegraph.h"
#include "views/draw/graphpainter.h"

namespace views_ui {
namespace {

// Sent with toneRequested for a wheel step and for a click that hits a node: frequency, duration
// in ms and volume.
constexpr int kToneFrequency = 1000;
constexpr int kToneMs = 10;
constexpr int kToneVolume = 100;

}  // namespace

// Opaque painting suits paintEvent, which covers the whole rect every time. The view's own 10 ms
// timer serves until useTimer hands it another.
GraphView::GraphView(views::BaseGraph& graph, QWidget* parent) : QWidget(parent), m_graph(graph)
{
    setObjectName(QStringLiteral("ImageGraph"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* own = new QTimer(this);
    own->setInterval(10);
    useTimer(own);
}

// Only the old timer's connections to this view are cut, so a shared timer keeps its other
// receivers. Passing null leaves no zoom timer, and m_timer, a QPointer, becomes null if its timer
// is deleted.
void GraphView::useTimer(QTimer* timer6)
{
    if (m_timer)
        disconnect(m_timer, nullptr, this, nullptr);
    m_timer = timer6;
    if (m_timer)
        connect(m_timer, &QTimer::timeout, this, common::guarded(this, &GraphView::Timer6Timer));
}

void GraphView::DrawGraphBackground()
{
    m_marks.clear();
    paintSurface();
}

void GraphView::paintSurface()
{
    // The image is reallocated only when the widget size changed. Expanding to 1×1 keeps a
    // zero-size widget from getting a null image.
    if (m_surface.size() != size())
        m_surface = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Nodes are laid out before drawing, and the kept marks are drawn last so they stay on top of
    // the nodes.
    m_graph.layoutNodes();
    views_draw::DrawGraphBackground(m_surface);
    views_draw::drawGraphNodes(m_surface, m_graph);
    for (const Mark& m : std::as_const(m_marks)) {
        if (m.release)
            views_draw::drawReleaseMark(m_surface, m.at);
        else
            views_draw::drawPressBox(m_surface, m.at);
    }
    update();
}

// Draws only the new mark onto the existing surface instead of repainting everything.
void GraphView::addMark(const Mark& mark)
{
    m_marks.append(mark);
    if (mark.release)
        views_draw::drawReleaseMark(m_surface, mark.at);
    else
        views_draw::drawPressBox(m_surface, mark.at);
    update();
}

void GraphView::Timer6Timer()
{
    // When ZoomStep reports no further step, the timer stops; the final position is still painted.
    if (!m_graph.ZoomStep() && m_timer)
        m_timer->stop();
    paintSurface();
}

void GraphView::startZoomTimer()
{
    // Starts only while the graph is zooming and the timer is idle, so repeated input does not
    // restart the interval.
    if (m_graph.zooming() && m_timer && !m_timer->isActive())
        m_timer->start();
}

void GraphView::FormMouseWheel(QPoint globalPos, int angleDelta)
{
    const QPoint p = mapFromGlobal(globalPos);
    if (!isVisible() || !rect().contains(p))
        return;
    // Example: three touchpad deltas of 40 reach 120, giving one notch and 0 left over. A delta of
    // -200 gives -1 notch and keeps -80, as C++ division truncates toward zero.
    m_wheelRest += angleDelta;
    const int notches = m_wheelRest / 120;
    m_wheelRest %= 120;
    if (notches == 0)
        return;
    // DrawGraphBackground clears the mouse marks after each wheel step.
    m_graph.wheel(p, notches);
    DrawGraphBackground();
    emit toneRequested(kToneFrequency, kToneMs, kToneVolume);
}

void GraphView::pollKeys(const std::function<bool(int key)>& pressed, bool shiftDown)
{
    // While hidden, the poll disarms, so the first poll after showing again is discarded.
    if (!isVisible()) {
        m_keysArmed = false;
        return;
    }
    views::GraphKeys keys;
    keys.up = pressed(Qt::Key_Up);
    keys.down = pressed(Qt::Key_Down);
    keys.left = pressed(Qt::Key_Left);
    keys.right = pressed(Qt::Key_Right);
    // "+" is also the "=" key without Shift.
    keys.zoomIn = pressed(Qt::Key_Plus) | pressed(Qt::Key_Equal);
    keys.zoomOut = pressed(Qt::Key_Minus);
    keys.shift = shiftDown;
    // Presses made while the surface was away (typing in another field) are dropped.
    if (!m_keysArmed) {
        m_keysArmed = true;
        return;
    }
    // When navigate reports no change, nothing is redrawn and the zoom timer is left alone.
    if (!m_graph.navigate(keys))
        return;
    startZoomTimer();
    DrawGraphBackground();
}

void GraphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before the first resize the surface is null, so the widget is painted black.
    if (m_surface.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, m_surface);
}

void GraphView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    common::runGuarded([this] {
        // The graph learns the new size before the redraw lays its nodes out again.
        m_graph.setSurfaceSize(size());
        DrawGraphBackground();
    });
}

void GraphView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_keysArmed = false;
}

// Only the left and right buttons are handled. m_held collects them for the move and release
// checks, and a stale-sized surface is rebuilt first so the grey box lands on the current image.
void GraphView::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton b = event->button();
    if (b != Qt::LeftButton && b != Qt::RightButton)
        return;
    common::runGuarded([&] {
        const QPoint p = event->position().toPoint();
        m_held |= b;
        if (m_surface.size() != size())
            paintSurface();
        m_graph.mouseDown(p, b == Qt::LeftButton ? views::GraphButton::Left : views::GraphButton::Right);
        addMark({false, p});
        startZoomTimer();
    });
}

void GraphView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count only while a handled button is held.
    if (!m_held)
        return;
    common::runGuarded([&] {
        if (m_graph.mouseMove(event->position().toPoint()))
            DrawGraphBackground();
    });
}

void GraphView::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton b = event->button();
    // A release of a button that was not pressed here is ignored; a matching release clears all
    // held buttons at once.
    if (!(m_held & b))
        return;
    common::runGuarded([&] {
        m_held = Qt::NoButton;
        const QPoint p = event->position().toPoint();
        // DrawGraphBackground drops the press box, so after a release only the red release mark is
        // kept. A non-zero hit adds a tone.
        const int hit = m_graph.mouseUp(p);
        DrawGraphBackground();
        if (hit)
            emit toneRequested(kToneFrequency, kToneMs, kToneVolume);
        addMark({true, p});
    });
}

}  // namespace views_ui
