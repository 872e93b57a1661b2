// The base graph's surface with QPainter.
#include "views/draw/graphpainter.h"

#include <QFontMetrics>
#include <QPainter>

#include "views/basegraph.h"

namespace views_draw {
namespace {

const QColor kFrame(20, 20, 80);
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kLink(0, 96, 192);
const QColor kBase(255, 200, 0);
const QColor kCategory(0, 160, 255);
const QColor kChild(255, 255, 255);
const QColor kOutline(0, 0, 0);
const QColor kGrabbed(255, 0, 0);
const QColor kLabel(255, 255, 255);
const QColor kLabelBack(0, 0, 0);

// Radii within the click test's reach, so that a press on any part of a node finds it.
int nodeRadius(int index) { return index <= 8 ? 4 : 3; }

// Names crowd each other when the graph is small: the categories' show from 0.4, the
// children's (ten around each category) from 2.
bool nameShown(int index, double scale)
{
    if (index == 1)
        return true;
    return index <= 8 ? scale >= 0.4 : scale >= 2.0;
}

}  // namespace

// The frame is drawn at width - 1 and height - 1 so its 1-pixel line lies inside the image. The
// boxes start at 10, 10, and the last ones end at 10 + 60 × 20 + 55 = 1265 across and 10 + 30 × 40
// + 25 = 1235 down, so a smaller surface clips them.
void DrawGraphBackground(QImage& surface)
{
    surface.fill(Qt::black);
    QPainter p(&surface);
    p.setPen(kFrame);
    p.drawRect(0, 0, surface.width() - 1, surface.height() - 1);
    for (int i = 0; i < graph::kColumns; ++i)
        for (int j = 0; j < graph::kRows; ++j)
            p.fillRect(10 + graph::kPitchX * i, 10 + graph::kPitchY * j, graph::kBoxWidth, graph::kBoxHeight, kSilver);
}

void drawGraphNodes(QImage& surface, const views::BaseGraph& graph)
{
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing);
    const int count = graph.modelCount();
    auto at = [&](int i) { return QPoint(graph.node(i).X, graph.node(i).Y); };

    // Links are drawn first so the discs cover their ends, and names last so they lie above both.
    p.setPen(QPen(kLink, 1));
    for (int i = 2; i <= count; ++i) {
        const int parent = graph.node(i).Parent;
        // A line is drawn only to a parent with a lower index, so a zero, self or forward parent
        // leaves the node unlinked.
        if (parent >= 1 && parent < i)
            p.drawLine(at(parent), at(i));
    }
    for (int i = 1; i <= count; ++i) {
        const int r = nodeRadius(i);
        p.setPen(QPen(kOutline, 1));
        // Node 1 is the base, 2..8 the categories and the rest children.
        p.setBrush(i == 1 ? kBase : i <= 8 ? kCategory : kChild);
        p.drawEllipse(at(i), r, r);
        // The grabbed node gets a 2-pixel ring 3 pixels outside its disc.
        if (i == graph.SelectedNode) {
            p.setPen(QPen(kGrabbed, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at(i), r + 3, r + 3);
        }
    }

    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics m(font);
    for (int i = 1; i <= count; ++i) {
        if (!nameShown(i, graph.GraphScale))
            continue;
        const QString& name = graph.node(i).Name;
        const QPoint c = at(i);
        // The label starts 3 pixels past the disc's edge, is centred on the node's height and is 4
        // pixels wider than the text; for node 5 at (100, 50), radius 4, it starts at x = 107.
        const QRect cell(c.x() + nodeRadius(i) + 3, c.y() - m.height() / 2, m.horizontalAdvance(name) + 4, m.height());
        p.fillRect(cell, kLabelBack);
        p.setPen(kLabel);
        p.drawText(cell, Qt::AlignCenter, name);
    }
}

void drawPressBox(QImage& surface, QPoint p)
{
    QPainter(&surface).fillRect(QRect(p.x() - 100, p.y() - 50, 200, 100), kGrey);
}

void drawReleaseMark(QImage& surface, QPoint p)
{
    QPainter painter(&surface);
    painter.setPen(QColor(255, 255, 0));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(p, graph::kMarkRadius, graph::kMarkRadius);
}

}  // namespace views_draw
