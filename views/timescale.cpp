// The time scale's geometry for each mode.
#include "views/timescale.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "common/dates.h"

namespace views {
namespace {

// One mode's row and column counts, fixed cell width, picture width and header band height in
// pixels. computeTimeScale fills in the zero fields from the scroll box.
struct ModeShape
{
    int rows;
    int columns;
    int cellWidth;  // 0: the box's width shared by the columns
    int width;  // 0: the box's width less 16
    int band;  // header band above the cells
};

// Each mode's rows times columns is exactly the number of cells its builder adds. For example,
// Days is 7 × 120 = 840 day cells. The fallback after the switch is reached only for values
// outside the enum.
ModeShape shapeOf(ScaleMode m)
{
    switch (m) {
    case ScaleMode::Minutes:
        return {60, 24, 0, 0, 14};
    case ScaleMode::Ctq:
        return {25, 24, 0, 0, 14};
    case ScaleMode::Hours:
        return {12, 240, 29, 7000, 28};
    case ScaleMode::Days:
        return {7, 120, 36, 4340, 4};
    case ScaleMode::Weeks:
        return {10, 50, 32, 1620, 4};
    case ScaleMode::Months:
        return {12, 100, 50, 5020, 14};
    case ScaleMode::Years:
        return {5, 400, 32, 12820, 4};
    case ScaleMode::FiveYears:
        return {10, 100, 40, 4020, 14};
    }
    return {1, 1, 1, 1, 0};
}

constexpr int kMargin = 10;  // left margin of the fixed-width modes
constexpr int kBottomMargin = 4;

// Adds `by` to `c` channel by channel, capping each channel at 255. kGreyA (100,100,100) lifted by
// kWeekendLift (40,40,40) gives (140,140,140), while a channel of 240 plus 40 stays at 255.
uint32_t lifted(uint32_t c, uint32_t by)
{
    auto ch = [](uint32_t v, int shift) { return std::min<uint32_t>(255, v >> shift & 0xFF); };
    const uint32_t r = std::min<uint32_t>(255, ch(c, 16) + ch(by, 16));
    const uint32_t g = std::min<uint32_t>(255, ch(c, 8) + ch(by, 8));
    const uint32_t b = std::min<uint32_t>(255, ch(c, 0) + ch(by, 0));
    return r << 16 | g << 8 | b;
}

// Alternates the two greys by the parity of a group number. A negative odd group leaves a
// remainder of −1, which is not 0, so it still takes kGreyB.
uint32_t grey(int64_t group) { return group % 2 == 0 ? scale::kGreyA : scale::kGreyB; }

// Division rounded toward minus infinity. For −7 / 2 the truncated quotient −3 is lowered by one,
// because the remainder is nonzero and the signs differ, giving −4.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

class Builder
{
public:
    // The rows share the height left under the band and above the bottom margin, with at least one
    // pixel each. A Days picture 300 high gives (300 − 4 − 4) / 7 ≈ 41.71 per row.
    Builder(TimeScaleLayout& l, const ModeShape& s, int height) : m_l(l), m_s(s)
    {
        m_rowHeight = std::max(1.0, double(height - s.band - kBottomMargin) / s.rows);
    }

    // Cell of column `col` (from the left) and row `row` (from the top).
    QRect rect(int col, int row) const
    {
        // Both edges are rounded from the unrounded row height, so one row's bottom is the next
        // row's top and no gap opens. With 41.71 and band 4, row 2 runs from 4 + 83 = 87 to 4 +
        // 125 = 129, 42 pixels high.
        const int x = m_left + col * m_l.cellWidth;
        const int y0 = m_s.band + int(std::lround(row * m_rowHeight));
        const int y1 = m_s.band + int(std::lround((row + 1) * m_rowHeight));
        return QRect(x, y0, m_l.cellWidth, std::max(1, y1 - y0));
    }
    QRect headerRect(int col, int line = 0, int span = 1) const
    {
        // Header lines are 14 pixels each, stacked from the top. A band of 28 holds two lines and
        // a band of 14 holds one; `span` widens the rectangle over several columns.
        return QRect(m_left + col * m_l.cellWidth, line * 14, m_l.cellWidth * span, 14);
    }
    // The returned reference points into the layout's cell vector. computeTimeScale reserves rows
    // × columns cells and every builder adds exactly that many, so later adds stay within the
    // reserved room.
    ScaleCell& add(int col, int row, uint32_t fill, int index)
    {
        ScaleCell c;
        c.rect = rect(col, row);
        c.fill = fill;
        c.index = index;
        m_l.cells.push_back(c);
        return m_l.cells.back();
    }
    void text(const QRect& r, const QString& t, int pt, bool bold = false, uint32_t colour = scale::kText,
              int align = Qt::AlignCenter)
    {
        m_l.texts.push_back({r, t, pt, bold, colour, align});
    }
    // Cell text only where the row is tall enough to read it.
    bool roomy(int pointSize) const { return m_rowHeight >= pointSize + 3; }
    // The two today modes start their columns at x 0; the other modes start at kMargin.
    void setLeft(int left) { m_left = left; }

private:
    TimeScaleLayout& m_l;
    const ModeShape& m_s;
    double m_rowHeight = 1;
    int m_left = kMargin;
};

// Writes the 24 hour labels into header line `line`, one per column, with the first one spelled
// out.
void hourHeaders(Builder& b, int line)
{
    for (int h = 0; h < 24; ++h)
        b.text(b.headerRect(h, line), h == 0 ? QStringLiteral("час 0") : QString::number(h), 7, false,
               rgb(192, 192, 192));
}

// "Минуты" and "CTQ": the slots of today, one column an hour; slots after now are black.
void buildToday(Builder& b, TimeScaleLayout& l, const QDateTime& now, int slotsPerHour)
{
    const QTime t = now.time();
    const double timeOfDay = t.msecsSinceStartOfDay() / 86400000.0;
    // The current slot is the fraction of the day elapsed times the day's slot count, rounded half
    // to even. At 13:30 with 60 slots an hour, 0.5625 × 1440 = 810, which is column 13, row 30.
    const int64_t current = common::roundHalfEvenInt(timeOfDay * 24 * slotsPerHour);
    b.setLeft(0);
    for (int col = 0; col < 24; ++col) {
        for (int row = 0; row < slotsPerHour; ++row) {
            // Slots run down each column, an hour per column, and the cell index is the slot plus
            // one.
            const int slot = col * slotsPerHour + row;
            uint32_t fill = grey(col);
            // Past slots keep their hour's grey, the current slot is drawn in kToday and every
            // later slot in kFuture.
            if (slot > current)
                fill = scale::kFuture;
            else if (slot == current)
                fill = scale::kToday;
            ScaleCell& c = b.add(col, row, fill, slot + 1);
            // focusX is the x the view scrolls to so that the current slot shows.
            if (slot == current)
                l.focusX = c.rect.center().x();
        }
    }
    hourHeaders(b, 0);
}

void buildHours(Builder& b)
{
    // Ten days of hours, five-minute rows; every 24 columns the day of the month.
    for (int col = 0; col < 240; ++col) {
        // Each group of 24 columns is one day and shares one grey. The index col × 12 + row + 1
        // numbers the five-minute rows in order across all ten days.
        const int day = col / 24;
        for (int row = 0; row < 12; ++row)
            b.add(col, row, grey(day), col * 12 + row + 1);
        if (col % 24 == 0)
            b.text(b.headerRect(col, 0, 24), QString::number(30 - day), 8, true, rgb(192, 192, 192), Qt::AlignLeft);
        b.text(b.headerRect(col, 1), QString::number(col % 24), 7, false, rgb(160, 160, 160));
    }
}

void buildDays(Builder& b, TimeScaleLayout& l, const TimeScaleSettings& s, QDate today, int32_t dayNumber,
               DayStats* stats)
{
    const int columns = 120;
    const bool roomy = b.roomy(10);
    // k counts cells from the right edge, seven to a column. k 1..7 fill the rightmost column, k
    // 8..14 the column left of it, and so on.
    for (int k = 1; k <= columns * 7; ++k) {
        const int fromRight = (k - 1) / 7;
        const int row = (k - 1) % 7;
        // Cell k shows the date kTodayCell − k days after today. k 102 is today, k 1 is 101 days
        // ahead and k 840 is 738 days back.
        const QDate date = today.addDays(scale::kTodayCell - k);
        const int day = k - (scale::kTodayCell - 1);  // DayStats index; 1 is today
        // The grey alternates with the calendar month, counted as year × 12 + month so that a
        // December and the following January also differ.
        uint32_t fill = grey(int64_t(date.year()) * 12 + date.month());
        if (date.dayOfWeek() >= 6)
            fill = lifted(fill, scale::kWeekendLift);
        // Later assignments win: the selection overrides today, which overrides the weekend lift
        // and the month grey.
        if (k == scale::kTodayCell)
            fill = scale::kToday;
        const bool selected = s.selectedCell == k;
        if (selected)
            fill = scale::kSelected;

        ScaleCell& c = b.add(columns - 1 - fromRight, row, fill, k);
        bool hasData = false;
        // Cells are written back only when a stats table was passed and the cell's day index lies
        // in 1..kLast. For those cells, days with data get a black outline and a bold number.
        if (day >= 1 && day <= DayStats::kLast && stats) {
            DayRecord& r = (*stats)[day];
            if (r.showsData())
                c.outline = rgb(0, 0, 0);
            hasData = r.HasData != 0;
            r.setWeekdayName(weekdayShortName(date.dayOfWeek()));
            r.MonthDay = static_cast<uint8_t>(date.day());
            // The record keeps the fill in colorRef's 0x00BBGGRR order.
            r.CellColour = colorRef(fill);
        }
        if (k == scale::kTodayCell)
            l.focusX = c.rect.center().x();

        uint32_t colour = selected ? scale::kSelectedText : scale::kText;
        bool bold = hasData;
        // The cell whose day index equals dayNumber is always bold and, unless selected, uses
        // kDayZeroText.
        if (day == dayNumber) {
            colour = selected ? colour : scale::kDayZeroText;
            bold = true;
        }
        // Labels sit two pixels in from the sides and one pixel in from the top and bottom.
        const QRect r = c.rect.adjusted(2, 1, -2, -1);
        // The weekday name is written only when rows are at least 13 pixels tall, the 10-point
        // test made above.
        if (roomy)
            b.text(r, weekdayShortName(date.dayOfWeek()), 5, false, colour, Qt::AlignLeft | Qt::AlignTop);
        // With numbering on, the cell shows DayOffset − k − 101 while that value is above −100.
        // Otherwise it shows the day of the month, centred when the row is too low for the weekday
        // line.
        const int systemDay = common::DayOffset - k - 101;
        if (s.numbering && systemDay > -100)
            b.text(r, QString::number(systemDay), 8, bold, colour, Qt::AlignRight | Qt::AlignBottom);
        else
            b.text(r, QString::number(date.day()), 10, bold, colour,
                   roomy ? Qt::AlignRight | Qt::AlignBottom : Qt::AlignCenter);
    }
    l.caption = QStringLiteral("Система работает: %1 сутки").arg(dayNumber - common::DayOffset);
}

void buildWeeks(Builder& b)
{
    for (int i = 0; i < 500; ++i) {
        // Ten weeks to a column, top to bottom, with the grey changing every 52 cells.
        ScaleCell& c = b.add(i / 10, i % 10, grey(i / 52), i + 1);
        // The labels count down from 52 to 1 and start again: cell 0 shows 52, cell 51 shows 1 and
        // cell 52 shows 52.
        if (b.roomy(7))
            b.text(c.rect, QString::number(52 - i % 52), 7);
    }
}

void buildMonths(Builder& b, TimeScaleLayout& l, QDate today)
{
    for (int col = 0; col < 100; ++col) {
        // Each column going right is one year earlier, and its twelve rows are the months, with
        // index col × 12 + m.
        const int year = 2030 - col;
        b.text(b.headerRect(col), QString::number(year), 8, true, rgb(192, 192, 192));
        for (int m = 1; m <= 12; ++m) {
            const bool now = year == today.year() && m == today.month();
            ScaleCell& c = b.add(col, m - 1, now ? scale::kToday : grey(col), col * 12 + m);
            if (now)
                l.focusX = c.rect.center().x();
            if (b.roomy(6))
                b.text(c.rect, monthName(m), 6);
        }
    }
}

void buildYears(Builder& b, TimeScaleLayout& l, const TimeScaleSettings& s, QDate today)
{
    for (int i = 0; i < 2000; ++i) {
        // Five years to a column, newest at the top left, each later cell one year earlier. The
        // greys alternate by decade through floorDiv.
        const int year = 2199 - i;
        const bool now = year == today.year();
        ScaleCell& c = b.add(i / 5, i % 5, now ? scale::kToday : grey(floorDiv(year, 10)), i + 1);
        if (now)
            l.focusX = c.rect.center().x();
        // With newEra set, the label is the year less 2000.
        if (b.roomy(7))
            b.text(c.rect, QString::number(s.newEra ? year - 2000 : year), 7);
    }
}

void buildFiveYears(Builder& b, TimeScaleLayout& l, QDate today)
{
    // A column a decade, counting down by ten; the two five-year halves alternate.
    for (int col = 0; col < 100; ++col) {
        const int decade = 2190 - 10 * col;
        b.text(b.headerRect(col), QString::number(decade), 8, true, rgb(192, 192, 192));
        for (int row = 0; row < 10; ++row) {
            const int year = decade + row;
            const bool now = year == today.year();
            // grey(col + row / 5) flips at row 5 and again from one column to the next. In column
            // 0, rows 0–4 take kGreyA and rows 5–9 kGreyB; column 1 starts with kGreyB.
            ScaleCell& c = b.add(col, row, now ? scale::kToday : grey(col + row / 5), col * 10 + row + 1);
            if (now)
                l.focusX = c.rect.center().x();
            if (b.roomy(7))
                b.text(c.rect, QString::number(year), 7);
        }
    }
}

}  // namespace

QString weekdayShortName(int isoWeekday)
{
    static const QStringList names = {QStringLiteral("пн"), QStringLiteral("вт"), QStringLiteral("ср"),
                                      QStringLiteral("чт"), QStringLiteral("пт"), QStringLiteral("сб"),
                                      QStringLiteral("вс")};
    // A weekday outside 1..7 gives an empty string rather than an error.
    return isoWeekday >= 1 && isoWeekday <= 7 ? names[isoWeekday - 1] : QString();
}

QString monthName(int month)
{
    static const QStringList names = {QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
                                      QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
                                      QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
                                      QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

int timeScaleWidth(ScaleMode mode, int viewportWidth)
{
    const ModeShape s = shapeOf(mode);
    // Fixed widths come from the shape. The two day modes take the box width less 16, never below
    // 24.
    return s.width > 0 ? s.width : std::max(24, viewportWidth - 16);
}

TimeScaleLayout computeTimeScale(const TimeScaleSettings& settings, int viewportWidth, int height, const QDateTime& now,
                                 int32_t dayNumber, DayStats* stats)
{
    const ModeShape shape = shapeOf(settings.mode);
    TimeScaleLayout l;
    l.mode = settings.mode;
    l.rows = shape.rows;
    l.columns = shape.columns;
    // The height is raised to at least band + rows + 4, so after the band and bottom margin each
    // row keeps at least one pixel.
    l.size = QSize(timeScaleWidth(settings.mode, viewportWidth), std::max(height, shape.band + shape.rows + 4));
    // Filling modes split the width evenly and drop the remainder: 984 pixels over 24 columns
    // gives 41.
    l.cellWidth = shape.cellWidth > 0 ? shape.cellWidth : l.size.width() / shape.columns;
    l.cells.reserve(shape.rows * shape.columns);
    // The Builder keeps references to `l` and `shape`, both of which outlive it in this function.
    Builder b(l, shape, l.size.height());
    const QDate today = now.date();
    switch (settings.mode) {
    case ScaleMode::Minutes:
        buildToday(b, l, now, 60);
        break;
    case ScaleMode::Ctq:
        buildToday(b, l, now, 25);
        break;
    case ScaleMode::Hours:
        buildHours(b);
        break;
    case ScaleMode::Days:
        buildDays(b, l, settings, today, dayNumber, stats);
        break;
    case ScaleMode::Weeks:
        buildWeeks(b);
        break;
    case ScaleMode::Months:
        buildMonths(b, l, today);
        break;
    case ScaleMode::Years:
        buildYears(b, l, settings, today);
        break;
    case ScaleMode::FiveYears:
        buildFiveYears(b, l, today);
        break;
    }
    return l;
}

int cellAt(const TimeScaleLayout& layout, QPoint p)
{
    // Returns the first cell, in the order cells were added, whose rectangle contains `p`. The 0
    // for a miss cannot clash with a cell, since indices start at 1.
    for (const ScaleCell& c : layout.cells)
        if (c.rect.contains(p))
            return c.index;
    return 0;
}

}  // namespace views
