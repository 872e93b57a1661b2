// Painting the node pyramid of the contacts tab.
#pragma once

#include <QImage>
#include <QSize>

#include "views/pyramid.h"

namespace views_draw {

// The shapes in their order onto `image`, without smoothing, as the picture is pixel art.
void paintPyramid(const views::PyramidPicture& picture, QImage& image);
// A new picture of `size`: the nodes placed for its width, then every shape.
QImage DrawPyramid(views::NodePyramid& pyramid, QSize size);

}  // namespace views_draw
