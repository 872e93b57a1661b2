// The login window's picture Image1: a network turning on black, rings of 4, 8, 16 and 32 nodes
// joined to their neighbours, redrawn every 20 ms while the window is on screen.
#pragma once

#include <QPointF>
#include <QVector>
#include <QWidget>
#include <array>

class QTimer;

namespace app {

// The picture's geometry: node positions for a step, links between neighbouring rings.
class NetworkAnimation
{
public:
    static constexpr std::array<int, 4> kRing{4, 8, 16, 32};
    struct Link
    {
        int from;  // node indices into positions()
        int to;
    };

    void reset() { m_step = 0; }
    void advance() { ++m_step; }
    int step() const { return m_step; }
    // Node positions around the centre of a w × h picture.
    QVector<QPointF> positions(double width, double height) const;
    // The fixed pattern: node i of a ring joins nodes 2i and 2i + 1 of the next and node 2i + 2.
    static const QVector<Link>& links();

private:
    int m_step = 0;
};

class LoginAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit LoginAnimation(QWidget* parent = nullptr);

    static constexpr int kIntervalMs = 20;
    QTimer* Timer2 = nullptr;
    const NetworkAnimation& animation() const { return m_animation; }
    void reset();
    // One step of the animation and its redraw.
    void Timer2Timer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    NetworkAnimation m_animation;
};

}  // namespace app
