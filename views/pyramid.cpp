// NodePyramid: building the states, placing the nodes and laying out the picture shape by shape.
#include "views/pyramid.h"

#include <QRandomGenerator>
#include <algorithm>

#include "common/errors.h"

namespace views {
namespace {

using namespace pyramid;

// Negative positions become 0 and large ones 65535, instead of wrapping in the cast.
uint16_t toPixel(int v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); }

// A box as the drawing calls name it, (left, top) to (right, bottom) with the right
// and bottom edges outside the box.
QRect box(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

// The shapes with the pen carried from one to the next, as a canvas does.
class Canvas
{
public:
    // The canvas holds a reference, so the vector must outlive it. Each shape takes the pen
    // current at the moment it is added.
    explicit Canvas(QVector<PyramidShape>& shapes) : m_shapes(shapes) { }

    void setPen(uint32_t colour, int width = 1)
    {
        m_pen = colour;
        m_penWidth = width;
    }
    void line(QPoint from, QPoint to)
    {
        PyramidShape s;
        s.kind = PyramidShape::Kind::Line;
        s.from = from;
        s.to = to;
        s.pen = m_pen;
        s.penWidth = m_penWidth;
        m_shapes.append(s);
    }
    void rectangle(QRect r, uint32_t fill) { m_shapes.append(shape(PyramidShape::Kind::Rectangle, r, fill)); }
    void ellipse(QRect r, uint32_t fill) { m_shapes.append(shape(PyramidShape::Kind::Ellipse, r, fill)); }
    void text(QPoint at, const QString& text, uint32_t colour, int pixelSize, bool arial = false)
    {
        PyramidShape s;
        s.kind = PyramidShape::Kind::Text;
        s.at = at;
        s.text = text;
        s.pen = colour;
        s.pixelSize = pixelSize;
        s.arial = arial;
        // Every text is drawn on a black background.
        s.background = kBlack;
        m_shapes.append(s);
    }

private:
    PyramidShape shape(PyramidShape::Kind kind, QRect r, uint32_t fill) const
    {
        PyramidShape s;
        s.kind = kind;
        s.box = r;
        s.pen = m_pen;
        s.penWidth = m_penWidth;
        // Rectangles and ellipses are always filled with the given colour and outlined with the
        // current pen.
        s.filled = true;
        s.brush = fill;
        return s;
    }

    QVector<PyramidShape>& m_shapes;
    uint32_t m_pen = kBlack;
    int m_penWidth = 1;
};

}  // namespace

// The count doubles with each level and is capped at kWidth: level 1 → 4, level 5 → 64, and level
// 6 would also give 64.
int NodePyramid::levelNodes(int level) { return std::min(4 << (level - 1), kWidth); }

PyramidNode& NodePyramid::node(int level, int k)
{
    // Both indices are 1-based and checked against the full 35 × 64 array, not against levelNodes.
    if (level < 1 || level > kLevels || k < 1 || k > kWidth)
        throw common::RangeError();
    return m_nodes[static_cast<size_t>(level - 1)][static_cast<size_t>(k - 1)];
}

// The const overload reuses the checked non-const lookup, which itself modifies nothing.
const PyramidNode& NodePyramid::node(int level, int k) const { return const_cast<NodePyramid*>(this)->node(level, k); }

void NodePyramid::BuildPyramid(QRandomGenerator& random)
{
    // n follows levelNodes(j): 4, 8, 16, 32, 64.
    int n = 4;
    for (int j = 1; j <= kUsedLevels; ++j) {
        for (int k = 1; k <= n; ++k) {
            const double r = random.generateDouble();
            uint8_t& state = node(j, k).NodeState;
            // The shares are 50% no data, 10% each for free, offline and online; the remaining 20%
            // keep their previous state, which for a new pyramid is the zero-initialised
            // kStateFree.
            if (r < 0.5)
                state = kStateNoData;
            else if (r < 0.6)
                state = kStateFree;
            else if (r < 0.7)
                state = kStateOffline;
            else if (r < 0.8)
                state = kStateOnline;
        }
        n = std::min(2 * n, 64);
    }
    // bounded(64) yields 0..63, so k is 1..64 and that node's drawn state is overwritten. An own
    // node from an earlier call stays own unless the loop drew a new state for it.
    node(kUsedLevels, 1 + static_cast<int>(random.bounded(kWidth))).NodeState = kStateOwn;
}

void NodePyramid::placeNodes(int width)
{
    for (int j = 1; j <= kUsedLevels; ++j) {
        const int n = levelNodes(j);
        // The spacing divides the width less a 128-pixel margin into n + 5 − j steps. For width
        // 800, level 1 gets s = 84 and its first node x = 400 − 168 + 84 − 42 = 274; level 5 gets
        // s = 10 and first x = 85. Rows lie 32 pixels apart.
        const int s = (width - 128) / (n + 5 - j);
        for (int k = 1; k <= n; ++k) {
            PyramidNode& p = node(j, k);
            p.NodeX = toPixel(width / 2 - (s * n) / 2 + s * k - s / 2);
            p.NodeY = toPixel(32 * j);
        }
    }
}

uint32_t pyramidStateColour(uint8_t state)
{
    switch (state) {
    case kStateNoData:
        return kGrey;
    case kStateOffline:
        return kDarkGreen;
    case kStateOnline:
        return kGreen;
    case kStateOwn:
        return kYellow;
    default:
        return kBlack;
    }
}

PyramidPicture layoutPyramid(NodePyramid& pyramid, QSize size)
{
    PyramidPicture picture;
    picture.size = size;
    const int W = size.width();
    const int H = size.height();
    Canvas canvas(picture.shapes);

    canvas.setPen(kDarkGreen);
    canvas.rectangle(box(0, 0, W, H), kBlack);

    // Node positions depend on W, so they are placed before any line or box uses them.
    pyramid.placeNodes(W);
    auto at = [&](int level, int k) {
        const PyramidNode& p = pyramid.node(level, k);
        return QPoint(p.NodeX, p.NodeY);
    };
    for (int j = 1; j <= NodePyramid::kUsedLevels; ++j) {
        const int n = NodePyramid::levelNodes(j);
        canvas.setPen(kDarkGrey);
        // Each level is drawn as one line from its first node to its last. Each node then gets a
        // line down to the node with the same k on the next level.
        canvas.line(at(j, 1), at(j, n));
        for (int k = 1; k <= n; ++k) {
            const QPoint c = at(j, k);
            if (j < NodePyramid::kUsedLevels)
                canvas.line(c, at(j + 1, k));
            // The box runs from c − 4 to c + 3 in both directions, since its right and bottom
            // edges lie outside.
            const QRect r = box(c.x() - 4, c.y() - 4, c.x() + 4, c.y() + 4);
            const uint8_t state = pyramid.node(j, k).NodeState;
            if (state == kStateOwn) {
                canvas.setPen(kRed, 3);
                canvas.ellipse(r, kYellow);
                // Restores the one-pixel dark grey pen, so the next connecting line is not drawn
                // three pixels wide in red.
                canvas.setPen(kDarkGrey, 1);
            } else {
                canvas.setPen(kGrey);
                canvas.rectangle(r, pyramidStateColour(state));
            }
        }
        // 64 + j gives 'A'..'E'. Levels 4 and 5 add their node count, for example " E : 64".
        const QChar letter(64 + j);
        const QString label =
            j <= 3 ? QStringLiteral(" %1 ").arg(letter) : QStringLiteral(" %1 : %2").arg(letter).arg(n);
        canvas.text(QPoint(W / 2, at(j, 1).y() - 21), label, kSilver, kLabelPixels);
    }

    // The two levels below, too wide to draw node by node: rows of 64 small boxes.
    int y = kBoxRowsTop;
    canvas.setPen(kDarkGrey);
    // c is the column step and m centres the leftover pixels. For W = 800, c = 10 and m = 0, so
    // boxes start at x = 64. Row 'f' takes 2 rows and row 'g' takes 4; each row is 10 pixels, with
    // 8 more after each group. Starting from 180, this ends at 256.
    const int c = (W - 128) / 64;
    const int m = ((W - 128) % 64) / 2;
    for (const auto& [letter, count] : {std::pair{'f', 128}, std::pair{'g', 256}}) {
        canvas.text(QPoint(10, y), QString(QLatin1Char(letter)), kSilver, kLabelPixels);
        canvas.text(QPoint(10, y + 16), QString::number(count), kSilver, kLabelPixels);
        for (int row = 0; row < count / 64; ++row, y += 10)
            for (int i = 0; i < 64; ++i)
                canvas.rectangle(QRect(m + 64 + i * c, y, 9, 9), kDarkGrey);
        y += 8;
    }
    picture.boxRowsEnd = y;

    // The six deepest levels as bars, each half as high as the one under it. A picture
    // too low for them leaves them out.
    int b = (H - y - 100) / 2;
    if (b >= 2) {
        canvas.setPen(kDarkGrey);
        y += b;
        int t = y;
        int count = 16384;
        for (int q = 0; q <= 5; ++q) {
            // Once b reaches 2 or less the bar is skipped, but its label is still drawn.
            if (b - 2 > 0)
                canvas.rectangle(box(64, y, W - 64, y + b - 2), kDarkGrey);
            // Letters run from 'm' (109) down to 'h', and counts from 16384 halving to 512.
            canvas.text(QPoint(6, t), QStringLiteral("%1:%2").arg(QChar(109 - q)).arg(count), kSilver, kLabelPixels);
            y -= b / 2;
            // The first three labels follow the bar tops; from the fourth on they climb 16 pixels
            // each, since the bars are by then too thin to hold them apart.
            t = q < 3 ? y : t - 16;
            b /= 2;
            count /= 2;
        }
    }

    // Each legend row pairs a text at x 30 with a 10-pixel swatch at x 10 filled as
    // pyramidStateColour fills that state; the own position is shown as a red circle instead.
    const struct
    {
        int y;
        const char* text;
    } legend[] = {{10, "Моя позиция"}, {30, "Нет данных"}, {50, "Свободно"}, {70, "Офлайн"}, {90, "Онлайн"}};
    for (const auto& l : legend)
        canvas.text(QPoint(30, l.y), QString::fromUtf8(l.text), kYellow, kLegendPixels, true);
    canvas.setPen(kYellow);
    canvas.ellipse(box(8, 8, 22, 22), kRed);
    canvas.setPen(kDarkGreen);
    canvas.rectangle(box(10, 30, 20, 40), kGrey);
    canvas.rectangle(box(10, 50, 20, 60), kBlack);
    canvas.rectangle(box(10, 70, 20, 80), kDarkGreen);
    canvas.rectangle(box(10, 90, 20, 100), kGreen);
    return picture;
}

}  // namespace views
