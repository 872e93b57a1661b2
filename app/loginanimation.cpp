// The login window's turning network.
#include "app/loginanimation.h"

#include <QPainter>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "common/guard.h"

namespace app {
namespace {

// Radius (share of the half picture) and turn per step of each ring; neighbours turn apart.
constexpr std::array<double, 4> kRadius{0.2, 0.42, 0.66, 0.92};
// Turns are in radians per step: at one step every 20 ms, the inner ring's 0.021 makes a full turn
// in about 2π / 0.021 ≈ 299 steps, close to 6 s.
constexpr std::array<double, 4> kTurn{0.021, -0.013, 0.008, -0.0045};

// Gives the index of a ring's first node in the flat node list, which is the sum of the sizes of
// the rings inside it: firstOf(0) = 0, firstOf(2) = 4 + 8 = 12, firstOf(3) = 28.
int firstOf(int ring)
{
    int n = 0;
    for (int r = 0; r < ring; ++r)
        n += NetworkAnimation::kRing[static_cast<size_t>(r)];
    return n;
}

}  // namespace

QVector<QPointF> NetworkAnimation::positions(double width, double height) const
{
    QVector<QPointF> out;
    const QPointF centre(width / 2, height / 2);
    // For a 300 × 200 picture the centre is (150, 100) and half is 100, so the rings sit near
    // radii 20, 42, 66 and 92, each swinging by up to 4 %.
    const double half = std::min(width, height) / 2;
    // Nodes are appended ring by ring, inner ring first, so their indices match firstOf, links()
    // and the running index in paintEvent; there are 60 nodes in all.
    for (size_t r = 0; r < kRing.size(); ++r) {
        const int n = kRing[r];
        for (int i = 0; i < n; ++i) {
            const double angle = 2 * std::numbers::pi * i / n + kTurn[r] * m_step + 0.3 * double(r);
            // The outer rings breathe a little, so the links' lengths change as they turn.
            const double radius = half * kRadius[r] * (1 + 0.04 * std::sin(0.05 * m_step + i));
            out << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
    }
    return out;
}

const QVector<NetworkAnimation::Link>& NetworkAnimation::links()
{
    // Built once, on the first call, as a function-local static shared by every widget: each node
    // of rings 0 to 2 gets three links, 3 × (4 + 8 + 16) = 84.
    static const QVector<Link> pattern = [] {
        QVector<Link> l;
        for (size_t r = 0; r + 1 < kRing.size(); ++r) {
            const int inner = firstOf(int(r)), outer = firstOf(int(r) + 1);
            const int next = kRing[r + 1];
            for (int i = 0; i < kRing[r]; ++i) {
                // The next ring has twice as many nodes, so only the last node wraps: in ring 0,
                // node 3 joins nodes 6, 7 and 0 of ring 1.
                l.push_back({inner + i, outer + (2 * i) % next});
                l.push_back({inner + i, outer + (2 * i + 1) % next});
                l.push_back({inner + i, outer + (2 * i + 2) % next});
            }
        }
        return l;
    }();
    return pattern;
}

LoginAnimation::LoginAnimation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setMinimumSize(220, 220);
    // With WA_OpaquePaintEvent Qt does not clear the background first, so paintEvent has to cover
    // every pixel, which the black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(kIntervalMs);
    connect(Timer2, &QTimer::timeout, this, common::guarded(this, &LoginAnimation::Timer2Timer));
}

void LoginAnimation::reset()
{
    m_animation.reset();
    update();
}

void LoginAnimation::Timer2Timer()
{
    m_animation.advance();
    update();
}

void LoginAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Timer2->start();
}

void LoginAnimation::hideEvent(QHideEvent* event)
{
    // Nothing turns while nobody looks.
    Timer2->stop();
    QWidget::hideEvent(event);
}

void LoginAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const QVector<QPointF> nodes = m_animation.positions(width(), height());
    const double reach = std::min(width(), height()) * 0.45;
    for (const NetworkAnimation::Link& l : NetworkAnimation::links()) {
        const QPointF a = nodes[l.from], b = nodes[l.to];
        // Short links shine, long ones fade.
        const double d = std::hypot(a.x() - b.x(), a.y() - b.y());
        // At the minimum 220 × 220 size, reach is 99. A 49.5-pixel link gets alpha 127, a link of
        // 99 pixels or more gets the floor of 40, and a zero-length link gets the cap of 230.
        const int alpha = std::clamp(int(255 * (1.0 - d / reach)), 40, 230);
        p.setPen(QPen(QColor(0, 200, 120, alpha), 1.0));
        p.drawLine(a, b);
    }
    p.setPen(Qt::NoPen);
    int index = 0;
    for (size_t r = 0; r < NetworkAnimation::kRing.size(); ++r) {
        const double size = 6.0 - double(r);
        p.setBrush(r == 0 ? QColor(255, 220, 60) : QColor(80, 200 + int(r) * 15, 255));
        for (int i = 0; i < NetworkAnimation::kRing[r]; ++i, ++index)
            p.drawEllipse(nodes[index], size, size);
    }
}

}  // namespace app
