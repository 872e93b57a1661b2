// Nodes placed on the city map: up to 1000, in metres east and south of the city's zero point.
#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>

class QRandomGenerator;

namespace views {

struct MapNode
{
    int32_t X = 0;  // metres east of the city's zero point
    int32_t Y = 0;  // metres south
    int32_t Unused = 0;
    QString Name;  // at most 32 characters
};

class MapNodes
{
public:
    static constexpr int kCapacity = 1000;
    static constexpr int kTestNodes = 500;

    // 1..1000; RangeError outside.
    const MapNode& node(int index) const;
    // The index of the next free entry, 1 at start; it stops at 1001.
    uint16_t MapNodeCount() const { return m_count; }

    // Appends a node; false (and nothing written) when all 1000 entries are taken.
    bool append(const MapNode& node);
    // "Создать узлы": starts again with 500 random nodes within 2 km east-west and 1.25 km north-south.
    void createTestNodes(QRandomGenerator& random);

    // "Поставить метку": the node at a point of the picture, in metres from the city's zero
    // point, so that it is drawn where it was put.
    static MapNode markAt(QPoint picturePoint, int level, int32_t mapOffsetX, int32_t mapOffsetY,
                          double metresPerPixel);
    // The node's point in the picture at a drawing level (2..4) and scale.
    static QPoint nodePoint(const MapNode& node, int level, int32_t mapOffsetX, int32_t mapOffsetY,
                            double metresPerPixel);

private:
    std::array<MapNode, kCapacity + 1> m_nodes{};
    uint16_t m_count = 1;
};

}  // namespace views
