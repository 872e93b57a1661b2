// Painting the daily chart and the time scale into images.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>

#include "views/chart.h"
#include "views/timescale.h"

namespace views_draw {

inline QColor colour(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

// The chart into an image of the chart's size, and the horizontal lines' labels into
// `labels` (the separate picture on the chart's right, as high as the chart).
void paintDailyChart(const views::ChartData& data, QImage& chart, QImage& labels);

// The time scale into an image of the layout's size.
void paintTimeScale(const views::TimeScaleLayout& layout, QImage& image);

}  // namespace views_draw
