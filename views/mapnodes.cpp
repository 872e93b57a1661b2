// City map nodes.
#include "views/mapnodes.h"

#include <QRandomGenerator>

#include "common/errors.h"
#include "common/texts.h"
#include "views/mercator.h"

#include <algorithm>

namespace views {

const MapNode& MapNodes::node(int index) const
{
    // Entry 0 is never handed out; indices 1 to kCapacity are, whether filled or not.
    if (index < 1 || index > kCapacity)
        throw common::RangeError();
    return m_nodes[index];
}

bool MapNodes::append(const MapNode& node)
{
    // m_count is the next free index, so after 1000 appends it is 1001 and later appends are
    // refused.
    if (m_count > kCapacity)
        return false;
    MapNode& n = m_nodes[m_count];
    n = node;
    n.Name = common::bounded(node.Name, 32);
    ++m_count;
    return true;
}

void MapNodes::createTestNodes(QRandomGenerator& random)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The list restarts at 1, so earlier nodes are overwritten.
    m_count = 1;
    for (int i = 0; i < kTestNodes; ++i) {
        MapNode n;
        // bounded(low, high) excludes high, so X runs from -2000 to 1999 metres.
        n.X = random.bounded(-2000, 2000);
        n.Y = random.bounded(-1250, 1250);
        n.Name = QStringLiteral("vp");
        for (int k = 0; k < 10; ++k)
            n.Name += QLatin1Char(alphabet[random.bounded(36)]);
        append(n);
    }
}

namespace {

// The city's zero point in the picture at a drawing level.
QPoint basePoint(int level, int32_t mapOffsetX, int32_t mapOffsetY)
{
    // There is one zero point for each of levels 2, 3 and 4; any other level is clamped into that
    // range.
    static constexpr int base[3][2] = {{2128, 1614}, {4080, 2811}, {7775, 5243}};
    const int i = std::clamp(level, 2, 4) - 2;
    // Subtracting the remainder modulo 384 keeps only whole tiles of the offset, with the sign
    // that C++ % gives.
    return QPoint(int(int64_t(mapOffsetX) + base[i][0] - (mapOffsetX % 384)),
                  int(int64_t(mapOffsetY) + base[i][1] - (mapOffsetY % 384)));
}

}  // namespace

MapNode MapNodes::markAt(QPoint p, int level, int32_t mapOffsetX, int32_t mapOffsetY, double metresPerPixel)
{
    const QPoint b = basePoint(level, mapOffsetX, mapOffsetY);
    // A scale of zero or below is taken as 1 metre per pixel.
    const double mpp = metresPerPixel > 0 ? metresPerPixel : 1.0;
    MapNode n;
    n.X = int32_t(roundEven((p.x() - b.x()) * mpp));
    n.Y = int32_t(roundEven((p.y() - b.y()) * mpp));
    return n;
}

QPoint MapNodes::nodePoint(const MapNode& node, int level, int32_t mapOffsetX, int32_t mapOffsetY,
                           double metresPerPixel)
{
    const QPoint b = basePoint(level, mapOffsetX, mapOffsetY);
    const double mpp = metresPerPixel > 0 ? metresPerPixel : 1.0;
    // This is the inverse of markAt: at 2 metres per pixel, a node with X = 100 lies 50 pixels
    // right of the zero point.
    return QPoint(int(roundEven(node.X / mpp + b.x())), int(roundEven(node.Y / mpp + b.y())));
}

}  // namespace views
