// DrawServentRing: paints the servent ring picture (nodes, Bézier links, names) into an image.
#pragma once

#include <QImage>

#include "net/serventring.h"

namespace net_ui {

// A canvas of the picture's size: black, a green frame, the links, then the nodes
// and, when the picture says so, their names.
QImage DrawServentRing(const net::RingPicture& picture);

}  // namespace net_ui
