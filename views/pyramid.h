// The node pyramid of the contacts tab: sample node states of five levels and the picture
// drawn from them, as an ordered list of shapes in the picture's own colours.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

class QRandomGenerator;

namespace views {

struct PyramidNode
{
    uint16_t NodeX = 0;
    uint16_t NodeY = 0;
    uint8_t NodeState = 0;
};

enum PyramidState : uint8_t {
    kStateFree = 0,  // "Свободно"
    kStateNoData = 1,  // "Нет данных"
    kStateOffline = 2,  // "Офлайн"
    kStateOnline = 3,  // "Онлайн"
    kStateOwn = 4,  // "Моя позиция"
};

class NodePyramid
{
public:
    static constexpr int kLevels = 35;
    static constexpr int kWidth = 64;
    static constexpr int kUsedLevels = 5;

    // 4, 8, 16, 32, 64 for levels 1..5.
    static int levelNodes(int level);

    // Random states for levels 1..5 and one own position on level 5.
    void BuildPyramid(QRandomGenerator& random);
    // Positions of levels 1..5 for a picture `width` pixels wide; the states are kept.
    void placeNodes(int width);

    PyramidNode& node(int level, int k);  // level 1..35, k 1..64; common::RangeError outside
    const PyramidNode& node(int level, int k) const;

private:
    std::array<std::array<PyramidNode, kWidth>, kLevels> m_nodes{};
};

// One shape of the picture. Boxes are the pixels a shape covers (an outline lies on their
// edge); a text's point is the top left corner of its cell, on an opaque background.
struct PyramidShape
{
    enum class Kind { Line, Rectangle, Ellipse, Text };
    Kind kind = Kind::Line;
    QPoint from;  // Line
    QPoint to;
    QRect box;  // Rectangle, Ellipse
    uint32_t pen = 0;  // 0xRRGGBB
    int penWidth = 1;
    bool filled = false;
    uint32_t brush = 0;
    QPoint at;  // Text
    QString text;
    int pixelSize = 13;
    bool arial = false;
    uint32_t background = 0;
};

struct PyramidPicture
{
    QSize size;
    QVector<PyramidShape> shapes;  // in drawing order
    int boxRowsEnd = 0;  // y under the rows of small boxes
};

namespace pyramid {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kDarkGrey = 0x404040;
constexpr uint32_t kDarkGreen = 0x008000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr int kLabelPixels = 13;  // size 10
constexpr int kLegendPixels = 11;  // Arial size 8
constexpr int kBoxRowsTop = 180;
}  // namespace pyramid

// The fill of a node state.
uint32_t pyramidStateColour(uint8_t state);

// Every shape of the picture for `size`; places the nodes first.
PyramidPicture layoutPyramid(NodePyramid& pyramid, QSize size);

}  // namespace views
