// DrawServentRing: QPainter over the ring's geometry.
#include "net/ui/ringpainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace net_ui {
namespace {

QColor fillColour(net::RingPicture::Fill f)
{
    switch (f) {
    case net::RingPicture::Fill::Lime:
        return QColor(0, 255, 0);
    case net::RingPicture::Fill::Green:
        return QColor(0, 128, 0);
    case net::RingPicture::Fill::Grey:
        break;
    }
    return QColor(128, 128, 128);
}

// Arial in a character cell 12 pixels high (an em of about 10 pixels) and 8 wide on
// average, italic: wider than the face's own proportions, so it is stretched to that width.
QFont labelFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setItalic(true);
    const int natural = QFontMetrics(f).averageCharWidth();
    if (natural > 0)
        f.setStretch(std::clamp(static_cast<int>(std::lround(800.0 / natural)), 50, 200));
    return f;
}

}  // namespace

QImage DrawServentRing(const net::RingPicture& picture)
{
    QImage image(picture.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(QColor(0, 128, 0));
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);

    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    for (const net::RingPicture::Link& l : picture.links) {
        QPainterPath path(l.from);
        path.cubicTo(l.control1, l.control2, l.to);
        p.setPen(QColor(0, l.green, 0));
        p.drawPath(path);
    }
    const int r = net::ServentRing::kNodeRadius;
    p.setPen(QColor(192, 192, 192));
    for (const net::RingPicture::Node& n : picture.nodes) {
        p.setBrush(fillColour(n.fill));
        p.drawEllipse(n.centre, r, r);
    }
    if (!picture.labels)
        return image;

    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(labelFont());
    p.setPen(QColor(128, 128, 128));
    const QFontMetrics metrics(p.font());
    for (const net::RingPicture::Node& n : picture.nodes) {
        if (n.label.isEmpty())
            continue;
        const int width = metrics.horizontalAdvance(n.label);
        const int left = n.labelLeft ? n.centre.x() - 16 - width : n.centre.x() + 10;
        p.drawText(QRect(left, n.centre.y() - 5, width + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, n.label);
    }
    return image;
}

}  // namespace net_ui
