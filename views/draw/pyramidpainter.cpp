// paintPyramid: the pyramid's shapes with QPainter.
#include "views/draw/pyramidpainter.h"

#include <QFontMetrics>
#include <QPainter>

#include "views/draw/painters.h"

namespace views_draw {

void paintPyramid(const views::PyramidPicture& picture, QImage& image)
{
    QPainter p(&image);
    // Smoothing is off, so lines, boxes and ellipses keep hard pixel edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const views::PyramidShape& s : picture.shapes) {
        switch (s.kind) {
        case views::PyramidShape::Kind::Line:
            p.setPen(QPen(colour(s.pen), s.penWidth));
            p.drawLine(s.from, s.to);
            break;
        case views::PyramidShape::Kind::Rectangle:
            // The fill comes before the outline so the outline stays visible; an unfilled
            // rectangle is outline only.
            if (s.filled)
                p.fillRect(s.box, colour(s.brush));
            p.setPen(QPen(colour(s.pen), s.penWidth));
            p.setBrush(Qt::NoBrush);
            // Shrinking the box by one pixel keeps a 1-pixel outline inside s.box.
            p.drawRect(s.box.adjusted(0, 0, -1, -1));
            break;
        case views::PyramidShape::Kind::Ellipse:
            p.setPen(QPen(colour(s.pen), s.penWidth));
            p.setBrush(s.filled ? QBrush(colour(s.brush)) : QBrush(Qt::NoBrush));
            p.drawEllipse(s.box.adjusted(0, 0, -1, -1));
            break;
        case views::PyramidShape::Kind::Text: {
            // When arial is false, the text uses the default QFont, resized to pixelSize.
            QFont f = s.arial ? QFont(QStringLiteral("Arial")) : QFont();
            f.setPixelSize(s.pixelSize);
            p.setFont(f);
            const QFontMetrics m(f);
            // The cell is exactly as wide as the text's advance and as high as the font's line
            // height, starting at s.at.
            const QRect cell(s.at, QSize(m.horizontalAdvance(s.text), m.height()));
            // The background is filled before the text, so the text stands on an opaque box of its
            // own size.
            p.fillRect(cell, colour(s.background));
            p.setPen(colour(s.pen));
            p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, s.text);
            break;
        }
        }
    }
}

QImage DrawPyramid(views::NodePyramid& pyramid, QSize size)
{
    // The size is at least 1 x 1, and layoutPyramid is given the image's actual size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::black);
    paintPyramid(views::layoutPyramid(pyramid, image.size()), image);
    return image;
}

}  // namespace views_draw
