// Painting the daily chart and the time scale.
#include "views/draw/painters.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <map>

namespace views_draw {
namespace {

const QColor kBackground(16, 16, 16);
const QColor kGrid(50, 50, 50);
const QColor kAxisLabel(192, 192, 192);  // silver
const QColor kDate(128, 128, 128);
const QColor kLine(255, 255, 0);

QFont labelFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    return f;
}

// The dates' font: 12 pixels high, heavy, italic, turned to run upwards.
QFont dateFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setWeight(QFont::Black);
    f.setItalic(true);
    return f;
}

// A 6 x 6 rounded square centred on (x, y), filled red with a white 1-pixel outline; it changes
// the painter's pen and brush.
void marker(QPainter& p, int x, int y)
{
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(255, 0, 0));
    p.drawRoundedRect(QRectF(x - 3, y - 3, 6, 6), 2, 2);
}

}  // namespace

void paintDailyChart(const views::ChartData& d, QImage& chart, QImage& labels)
{
    // expandedTo keeps each side at least 1 pixel, so an empty or negative size still gives a
    // usable 1 x 1 image instead of a null one.
    const QSize size = d.size.expandedTo(QSize(1, 1));
    // The existing buffer is reused when its size and format already match, and the fill below
    // clears it either way.
    if (chart.size() != size || chart.format() != QImage::Format_RGB32)
        chart = QImage(size, QImage::Format_RGB32);
    chart.fill(kBackground);
    // The labels picture keeps the width the caller gave it and falls back to 64 pixels when it is
    // null, but always takes the chart's height.
    const int labelWidth = labels.isNull() ? 64 : labels.width();
    if (labels.size() != QSize(labelWidth, size.height()) || labels.format() != QImage::Format_RGB32)
        labels = QImage(QSize(labelWidth, size.height()), QImage::Format_RGB32);
    labels.fill(kBackground);

    QPainter p(&chart);
    p.setPen(QColor(0, 0, 255));
    // Drawing to width - 1 and height - 1 keeps the one-pixel border inside the image, because a
    // 1-pixel pen covers w + 1 by h + 1 pixels.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    // When fewer than 10 pixels lie between kLeft (used here as the top) and H0, only the
    // background and the border are drawn.
    if (d.H0 - views::ChartData::kLeft < 10)
        return;

    const int top = views::ChartData::kLeft;
    p.setPen(kGrid);
    for (int x : d.columnX)
        p.drawLine(x, top, x, d.H0);
    for (const views::ChartGridLine& line : d.lines)
        p.drawLine(views::ChartData::kLeft, line.y, size.width() - 2, line.y);

    {
        // A second painter works on the labels picture; its block ends before the chart painter
        // goes on.
        QPainter lp(&labels);
        lp.setFont(labelFont());
        lp.setPen(kAxisLabel);
        for (const views::ChartGridLine& line : d.lines)
            if (!line.label.isEmpty())
                lp.drawText(QRect(10, line.y - 7, labelWidth - 12, 14), Qt::AlignLeft | Qt::AlignVCenter, line.label);
    }

    p.setFont(dateFont());
    p.setPen(kDate);
    for (const views::ChartDate& date : d.dates) {
        // save and restore stop each date's translate and rotate from adding up over the following
        // dates.
        p.save();
        p.translate(date.x + 4, d.H0 + 50);
        // After the -90 degree turn, the text runs upwards from a baseline 50 pixels below H0 and
        // 4 pixels right of its column.
        p.rotate(-90);
        p.drawText(0, 0, date.text);
        p.restore();
    }

    // Smoothing is switched on only after the grid and the text, so those stay crisp and only the
    // curve and the markers are smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLine, 1.5));
    // Starting at 1 joins each point to the one before it, so zero or one point draws no line.
    for (qsizetype i = 1; i < d.points.size(); ++i)
        p.drawLine(QPoint(d.points[i - 1].x, d.points[i - 1].y), QPoint(d.points[i].x, d.points[i].y));
    // Markers go after all the segments so that every marker sits on top of the lines.
    for (const views::ChartPoint& pt : d.points)
        marker(p, pt.x, pt.y);
}

void paintTimeScale(const views::TimeScaleLayout& l, QImage& image)
{
    const QSize size = l.size.expandedTo(QSize(1, 1));
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    // Unlike the chart, the time scale is cleared to plain black before its cells are drawn.
    image.fill(Qt::black);
    QPainter p(&image);
    for (const views::ScaleCell& c : l.cells) {
        p.fillRect(c.rect, colour(c.fill));
        p.setPen(colour(c.outline));
        // The outline is drawn one pixel smaller than the cell, so it lies inside the area that
        // was just filled.
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
    }
    // Fonts are cached per (point size, bold) pair, so each combination is built only once per
    // call.
    std::map<std::pair<int, bool>, QFont> fonts;
    for (const views::ScaleText& t : l.texts) {
        auto it = fonts.find({t.pointSize, t.bold});
        if (it == fonts.end()) {
            QFont f(QStringLiteral("Arial"));
            f.setPointSize(t.pointSize);
            f.setBold(t.bold);
            it = fonts.emplace(std::make_pair(t.pointSize, t.bold), f).first;
        }
        p.setFont(it->second);
        p.setPen(colour(t.colour));
        p.drawText(t.rect, t.align, t.text);
    }
}

}  // namespace views_draw
