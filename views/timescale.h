// The time scale as geometry: cells, fills, outlines and labels of the eight modes,
// computed without drawing, so the day cells can be checked under a fixed clock.
#pragma once

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <cstdint>

#include "views/daystats.h"

namespace views {

// In the order of the mode buttons "Минуты" … "Пятилетки".
enum class ScaleMode { Minutes, Ctq, Hours, Days, Weeks, Months, Years, FiveYears };

// Colours as 0xRRGGBB.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
// The same colour as the records keep it (0x00BBGGRR).
constexpr uint32_t colorRef(uint32_t c) { return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16; }

namespace scale {
constexpr uint32_t kOutline = rgb(50, 50, 50);
constexpr uint32_t kGreyA = rgb(100, 100, 100);
constexpr uint32_t kGreyB = rgb(160, 160, 160);
constexpr uint32_t kWeekendLift = rgb(40, 40, 40);
constexpr uint32_t kToday = rgb(0, 128, 0);
constexpr uint32_t kSelected = rgb(0, 0, 255);
constexpr uint32_t kFuture = rgb(0, 0, 0);
constexpr uint32_t kText = rgb(0, 0, 0);
constexpr uint32_t kSelectedText = rgb(255, 255, 0);
constexpr uint32_t kDayZeroText = rgb(255, 0, 0);
constexpr int kTodayCell = 102;  // "Сутки": the cell of today; cell k is day k - 101
}  // namespace scale

struct TimeScaleSettings
{
    ScaleMode mode = ScaleMode::Days;
    bool newEra = false;  // "Новая Эра": years counted from 2000
    bool numbering = false;  // "Нумерация": day cells show the system's day count
    int selectedCell = 0;  // "Сутки": the clicked cell, 0 for none
};

struct ScaleText
{
    QRect rect;
    QString text;
    int pointSize = 8;
    bool bold = false;
    uint32_t colour = scale::kText;
    int align = 0;  // Qt::Alignment
};

struct ScaleCell
{
    QRect rect;
    uint32_t fill = 0;
    uint32_t outline = scale::kOutline;
    int index = 0;  // 1-based; in "Сутки" the k of the day (102 = today)
};

struct TimeScaleLayout
{
    ScaleMode mode = ScaleMode::Days;
    QSize size;
    int rows = 0;
    int columns = 0;
    int cellWidth = 0;
    QVector<ScaleCell> cells;
    QVector<ScaleText> texts;
    QString caption;  // the label above the scale ("Сутки" only)
    int focusX = -1;  // x of the cell of now, to scroll to; -1 when the mode has none
};

// Picture width of a mode for a scroll box of `viewportWidth` (the two day modes
// fill the box; the others have fixed widths).
int timeScaleWidth(ScaleMode mode, int viewportWidth);

// The layout for a picture `height` pixels high. In "Сутки" it also writes each
// day's weekday name, day of month and cell colour into `stats` (when given).
TimeScaleLayout computeTimeScale(const TimeScaleSettings& settings, int viewportWidth, int height, const QDateTime& now,
                                 int32_t dayNumber, DayStats* stats);

// Index of the cell under `p`, 0 when there is none.
int cellAt(const TimeScaleLayout& layout, QPoint p);

// "пн" … "вс" for ISO weekday 1..7.
QString weekdayShortName(int isoWeekday);
// "Январь" … "Декабрь" for 1..12.
QString monthName(int month);

}  // namespace views
