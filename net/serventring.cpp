// ServentRing: virtual peers and the ring's geometry.
#include "net/serventring.h"

#include <cmath>
#include <numbers>

#include "common/dates.h"
#include "common/errors.h"
#include "net/peertables.h"

namespace net {
namespace {

// Every pixel coordinate of the picture passes through this conversion of
// common::roundHalfEvenInt's result to int.
int round(double v) { return static_cast<int>(common::roundHalfEvenInt(v)); }

// Seen less than this many days ago: shown as recently online.
constexpr double kRecentDays = 0.01;

}  // namespace

ServentRing::ServentRing(QObject* parent) : QObject(parent) { }

quint8 ServentRing::PeerLinks(int i, int j) const
{
    if (i < 1 || i > kMaxPeers || j < 1 || j > kMaxPeers)
        throw common::RangeError(QStringLiteral("связь %1-%2 вне 1..255").arg(i).arg(j));
    // The links sit in one flat 256 × 256 array indexed i·256 + j, so pair (2, 3) is element 515;
    // row 0 and column 0 are never reached.
    return m_links[static_cast<size_t>(i * (kMaxPeers + 1) + j)];
}

void ServentRing::setPeerLink(int i, int j, quint8 weight)
{
    // Called only for its range check, so an out-of-range pair throws before anything is written.
    PeerLinks(i, j);  // range check
    m_links[static_cast<size_t>(i * (kMaxPeers + 1) + j)] = weight;
}

void ServentRing::RebuildVirtualPeers()
{
    VirtualPeerCount = kVirtualPeers;
    for (int i = 1; i <= kVirtualPeers; ++i) {
        // Only the links between peer 1 and peers 1..32 are rewritten; other weights stay as they
        // were.
        const quint8 w = i == 1 ? 1 : 200;
        setPeerLink(i, 1, w);
        setPeerLink(1, i, w);
    }
    emit changed();
}

void ServentRing::clearVirtualPeers()
{
    // The link weights stay in place; layout draws nothing while the count is zero.
    VirtualPeerCount = 0;
    emit changed();
}

QString ServentRing::virtualName(int i) { return QStringLiteral("Virtual Peer N") + QString::number(i); }

RingPicture ServentRing::layout(QSize size, const PeerTables& peers, double now) const
{
    RingPicture p;
    p.size = size;
    p.labels = m_names;
    const int n = VirtualPeerCount;
    if (n == 0)
        return p;
    const int cx = size.width() / 2, cy = size.height() / 2;
    // The radii are five sixths of the half sizes: a 600 × 400 canvas gives centre (300, 200), rx
    // 250 and ry 200 − round(33.3) = 167.
    const int rx = cx - round(cx / 6.0), ry = cy - round(cy / 6.0);
    auto at = [&](int i, int radiusX, int radiusY) {
        // Node 1 sits at angle π, the right end of the ellipse; with y growing downward, later
        // nodes follow counter-clockwise on screen.
        const double theta = 2 * std::numbers::pi * (i - 1) / n + std::numbers::pi;
        return QPoint(cx - round(radiusX * std::cos(theta)), cy + round(radiusY * std::sin(theta)));
    };

    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const quint8 w = PeerLinks(i, j);
            // Weight 0 (no link) and peer 1's self-link of 1 are not drawn; each direction with a
            // weight adds its own curve, so each pair set by RebuildVirtualPeers gives two.
            if (w < 2)
                continue;
            int d = std::abs(i - j);
            if (d > n / 2)
                d = n - d;
            // With n = 32, nodes 1 and 9 are 8 apart, so shrink is 8 / 32 · 400 = 100 and the
            // control points lie 100 pixels further in on both radii.
            const int shrink = round(static_cast<double>(d) / n * 400);
            p.links.push_back(
                {at(i, rx, ry), at(i, rx - shrink, ry - shrink), at(j, rx - shrink, ry - shrink), at(j, rx, ry), w});
        }
    }

    for (int i = 1; i <= n; ++i) {
        RingPicture::Node node;
        node.centre = at(i, rx, ry);
        node.labelLeft = node.centre.x() < cx;
        if (i == 1) {
            node.fill = RingPicture::Fill::Lime;
            node.label = QStringLiteral("NORVANE сервер");
        } else {
            // A known node shows under its own name; the entries no announcement has
            // filled stand for the virtual peers.
            const int entry = i - 2;
            const PeerEntry& k = peers.known(entry);
            // Lime for status 'L', green when seen less than 0.01 day (14.4 minutes) before `now`,
            // otherwise the default grey.
            if (k.Status == QLatin1Char('L'))
                node.fill = RingPicture::Fill::Lime;
            else if (now - k.Seen < kRecentDays)
                node.fill = RingPicture::Fill::Green;
            // A node whose entry has no PeerId takes the virtual name of its entry number, so node
            // 3 shows "Virtual Peer N1", while node 2 (entry 0) stays unlabelled.
            if (!k.PeerId.isEmpty())
                node.label = k.Name;
            else if (entry >= 1 && entry <= kVirtualPeers)
                node.label = virtualName(entry);
        }
        p.nodes.push_back(node);
    }
    return p;
}

}  // namespace net
