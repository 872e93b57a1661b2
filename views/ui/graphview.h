// GraphView: the drawing surface of the knowledge tab's sub-tab "Граф базы".
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace views {
class BaseGraph;
}

namespace views_ui {

// Shows the surface it draws and hands the mouse to the graph; the graph keeps the state.
// The zoom animation runs on the window's 10 ms timer (Timer6); the window's wheel and
// key poll reach the graph through FormMouseWheel and pollKeys.
class GraphView : public QWidget
{
    Q_OBJECT
public:
    explicit GraphView(views::BaseGraph& graph, QWidget* parent = nullptr);

    // The timer of the zoom animation; until one is given the view uses its own.
    void useTimer(QTimer* timer6);
    QTimer* zoomTimer() const { return m_timer; }

    // The grid, then the model's nodes at their places under the current view; the marks
    // of the mouse go.
    void DrawGraphBackground();
    // One step of the zoom animation.
    void Timer6Timer();
    // The graph's part of the window's wheel handler: while the surface is shown and the
    // pointer is on it, the centre moves towards the pointer or away from it, with a tone.
    // `angleDelta` in eighths of a degree, 120 a notch.
    void FormMouseWheel(QPoint globalPos, int angleDelta);
    // The graph's part of the key poll, while the surface is shown. `pressed` answers
    // "down now or pressed since the last query" for a Qt::Key.
    void pollKeys(const std::function<bool(int key)>& pressed, bool shiftDown);

    const QImage& surface() const { return m_surface; }

signals:
    // A short tone: a node hit by a click, a wheel step.
    void toneRequested(int frequency, int durationMs, int volume);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The grey box of a press or the red mark of a release, kept until the next
    // DrawGraphBackground so that the zoom's steps, which move the nodes, keep them.
    struct Mark
    {
        bool release = false;
        QPoint at;
    };
    void paintSurface();
    void addMark(const Mark& mark);
    void startZoomTimer();

    views::BaseGraph& m_graph;
    QImage m_surface;
    QList<Mark> m_marks;
    QPointer<QTimer> m_timer;
    Qt::MouseButtons m_held;
    int m_wheelRest = 0;  // eighths of a degree short of a notch
    bool m_keysArmed = false;
};

}  // namespace views_ui
