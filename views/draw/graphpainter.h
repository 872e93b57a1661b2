// Painting the base graph's surface: the grid of boxes, the model's nodes and the marks of the mouse.
#pragma once

#include <QImage>
#include <QPoint>

namespace views {
class BaseGraph;
}

namespace views_draw {

namespace graph {
constexpr int kColumns = 21;
constexpr int kRows = 41;
constexpr int kPitchX = 60;
constexpr int kPitchY = 30;
constexpr int kBoxWidth = 55;
constexpr int kBoxHeight = 25;
constexpr int kMarkRadius = 9;
}  // namespace graph

// Black, a frame in RGB(20, 20, 80), and 21 × 41 silver boxes of 55 × 25 pixels at a pitch of 60 × 30.
void DrawGraphBackground(QImage& surface);
// The model's nodes at their drawn positions (X, Y): each linked to its parent, the grabbed
// one ringed in red, names where the scale leaves room for them.
void drawGraphNodes(QImage& surface, const views::BaseGraph& graph);
// The grey box of a button press, 200 × 100 pixels around p.
void drawPressBox(QImage& surface, QPoint p);
// Where a button was released: a red disc with a yellow outline, radius 9.
void drawReleaseMark(QImage& surface, QPoint p);

}  // namespace views_draw
