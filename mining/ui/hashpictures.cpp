// Drawing the found-table picture and the cluster map.
#include "mining/ui/hashpictures.h"

#include "common/guard.h"
#include "mining/hashstats.h"
#include "mining/miningstate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace mining_ui {
namespace {

// Background and text colours of the table picture; paintEvent fills the whole widget with kBack
// before drawing, and both title lines use kText.
const QColor kBack(0x10, 0x18, 0x10);
const QColor kText(0xd0, 0xe0, 0xd0);

}  // namespace

// Maps a slot's level to the green channel of its cell. For example, level 0 or below gives 8,
// level 7 gives 40, level 11 gives (11 − 5) × 8 = 48, and level 37 gives 256, which is capped at
// 255. The jump from 40 at level 10 to 48 at level 11 comes from the formula taking over.
int cellGreen(int level)
{
    if (level <= 0)
        return 8;
    if (level <= 10)
        return 40;
    return std::min((level - 5) * 8, 255);
}

// ---- PictureHashs ----

TablePicture::TablePicture(const mining::HashStats& stats, const mining::MiningState& state, QWidget* parent)
    : QWidget(parent), m_stats(stats), m_state(state)
{
    setObjectName(QStringLiteral("PictureHashs"));
    setMinimumSize(260, 160);
    // paintEvent always fills rect() with kBack before drawing anything else, so Qt does not need
    // to erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TablePicture::Layout TablePicture::layout() const
{
    // The largest square cells with which the 257 slots and, below them, the blocks
    // fit the picture, each group under its line of text.
    Layout l;
    // One text line is the font height plus 4 pixels of padding. It is used for the table title
    // and for the blocks title.
    const int line = fontMetrics().height() + 4;
    // The block count is capped at kBlockSlots, the same cap that paintEvent uses, so the layout
    // and the drawing agree on the number of block cells. Without the block grid it is 0 and adds
    // no rows.
    const int blocks = m_withBlocks ? std::min<int>(m_state.BlocksPerCluster.load(), mining::kBlockSlots) : 0;
    const int lines = m_withBlocks ? 2 : 1;
    // Ceiling division. For example, 257 slots in 32 columns need (257 + 31) / 32 = 9 rows.
    auto rowsOf = [](int n, int columns) { return (n + columns - 1) / columns; };
    // Fallback for when no size from 40 down to 4 fits: 3-pixel cells on a 4-pixel pitch, as many
    // columns as the width allows.
    l.cell = 3;
    l.columns = std::max(1, (width() - 8) / 4);
    // Tries sizes from the largest down and keeps the first that fits. For example, at 520×400
    // with a 20-pixel line and no blocks, size 26 gives 18 columns and 15 rows, which is 405
    // pixels and too tall. Size 25 gives 19 columns and 14 rows, 364 pixels, which fits.
    for (int cell = 40; cell > 3; --cell) {
        const int columns = std::max(1, (width() - 8) / (cell + 1));
        const int rows = rowsOf(mining::HashStats::kSlots, columns) + rowsOf(blocks, columns);
        // Each row takes cell + 1 pixels because of the one-pixel gap. The 12 pixels are a margin
        // at the bottom.
        if (lines * line + rows * (cell + 1) + 12 <= height()) {
            l.cell = cell;
            l.columns = columns;
            break;
        }
    }
    l.tableTop = line;
    // The blocks title starts 4 pixels below the last row of the table, and the blocks start one
    // text line below that title.
    l.blocksTitle = l.tableTop + rowsOf(mining::HashStats::kSlots, l.columns) * (l.cell + 1) + 4;
    l.blocksTop = l.blocksTitle + line;
    return l;
}

QRect TablePicture::cellRect(int slot) const
{
    // Recomputes the layout on every call, so a rectangle always matches the current size and
    // m_withBlocks. Slots fill rows left to right: with 19 columns, slot 20 sits in column 1 of
    // row 1.
    const Layout l = layout();
    return QRect(4 + (slot % l.columns) * (l.cell + 1), l.tableTop + (slot / l.columns) * (l.cell + 1), l.cell, l.cell);
}

QRect TablePicture::blockRect(int block) const
{
    // Blocks use the same cell size and columns as the table, but start at blocksTop.
    const Layout l = layout();
    return QRect(4 + (block % l.columns) * (l.cell + 1), l.blocksTop + (block / l.columns) * (l.cell + 1), l.cell,
                 l.cell);
}

void TablePicture::redraw(bool withBlocks)
{
    // The layout depends on this flag, so the whole widget is repainted rather than single cells.
    m_withBlocks = withBlocks;
    update();
}

void TablePicture::drawCell(int slot)
{
    // A slot outside 0..kSlots − 1 is ignored. Otherwise only that cell's rectangle is queued for
    // repainting.
    if (slot >= 0 && slot < mining::HashStats::kSlots)
        update(cellRect(slot));
}

void TablePicture::paintEvent(QPaintEvent*)
{
    common::runGuarded([this] {
        QPainter p(this);
        p.fillRect(rect(), kBack);
        const Layout l = layout();
        p.setPen(kText);
        p.drawText(QRect(4, 0, width() - 8, l.tableTop), Qt::AlignVCenter,
                   QStringLiteral("256 отобранных (лучших) хешей"));
        // Each slot is drawn as pure green whose strength comes from cellGreen of its level.
        for (int s = 0; s < mining::HashStats::kSlots; ++s)
            p.fillRect(cellRect(s), QColor(0, cellGreen(m_stats.SlotLevel[size_t(s)]), 0));
        // Without the block grid, drawing stops after the table and its title.
        if (!m_withBlocks)
            return;
        const int blocks = std::min<int>(m_state.BlocksPerCluster.load(), mining::kBlockSlots);
        p.setPen(kText);
        p.drawText(QRect(4, l.blocksTitle, width() - 8, l.blocksTop - l.blocksTitle), Qt::AlignVCenter,
                   QString::number(blocks) + QStringLiteral(" блоков, в блоке ")
                       + QString::number(m_state.HashesPerBlock.load()) + QStringLiteral(" проверенных хеш"));
        // A finished block is bright green and an unfinished one dark green. The current block is
        // yellow, but only while generation is on.
        const int current = m_state.BlockIndex.load();
        for (int b = 0; b < blocks; ++b) {
            QColor c = m_state.BlockDone[size_t(b)].load() ? QColor(0, 200, 0) : QColor(0, 40, 0);
            if (b == current && m_state.GenerationOn.load())
                c = QColor(200, 200, 0);
            p.fillRect(blockRect(b), c);
        }
    });
}

// ---- Image6 ----

ClusterMap::ClusterMap(const mining::MiningState& state, QScrollBar* scrollBar, QWidget* parent)
    : QWidget(parent), m_state(state), m_scroll(scrollBar)
{
    setObjectName(QStringLiteral("Image6"));
    // The minimum size holds four cells across and two down.
    setMinimumSize(kCellWidth * 4, kCellHeight * 2);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scroll->setObjectName(QStringLiteral("ScrollBar3"));
    // Placeholder range. updateRange replaces it on every resize.
    m_scroll->setRange(0, 1024);
    m_scroll->setPageStep(50);
    m_scroll->setValue(0);
    // Any change of the scroll value, whether from the bar or from dragging, repaints the map from
    // the new first cluster.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { update(); });
}

// Whole cells across times whole cells down, at least one of each. For example, 300×100 pixels
// gives 6 × 4 = 24 cells.
int ClusterMap::visibleCells() const { return std::max(1, width() / kCellWidth) * std::max(1, height() / kCellHeight); }

// The scroll value is the first cluster shown, and the cells follow it row by row.
int ClusterMap::clusterAt(int cell) const { return m_scroll->value() + cell; }

// Dragging across the full width moves the position by 5 × 50 = 250 clusters, and dragging right
// lowers it. For example, a 46-pixel drag right on a 460-pixel widget gives start − 25. A width of
// 0 or less leaves the position unchanged. The scroll bar's setValue keeps the result within its
// range.
int ClusterMap::dragPosition(int startPosition, int x0, int x, int width)
{
    if (width <= 0)
        return startPosition;
    return startPosition - int(std::lround(double(x - x0) * 5.0 / width * 50.0));
}

void ClusterMap::updateRange()
{
    // Every cluster 0..4096 can be brought into view.
    m_scroll->setRange(0, std::max(0, mining::kClusterSlots - visibleCells()));
}

void ClusterMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The number of visible cells depends on the new size, so the range is recomputed after the
    // base handler has run.
    common::runGuarded([this] { updateRange(); });
}

void ClusterMap::paintEvent(QPaintEvent*)
{
    common::runGuarded([this] {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x12, 0x14, 0x1c));
        const int columns = std::max(1, width() / kCellWidth);
        const int cells = visibleCells();
        // Kept at least 1 so that the progress division below can never divide by zero.
        const int perCluster = std::max<int>(1, m_state.BlocksPerCluster.load());
        const int64_t current = m_state.ClusterNo.load();
        QFont normal = font();
        normal.setPointSizeF(std::max(6.0, normal.pointSizeF() - 1));
        QFont bold = normal;
        bold.setBold(true);
        for (int j = 0; j < cells; ++j) {
            const int c = clusterAt(j);
            // Stops at the first cell past kMaxCluster. The cells after it keep only the
            // background.
            if (c > mining::kMaxCluster)
                break;
            const QRect r((j % columns) * kCellWidth + 1, (j / columns) * kCellHeight + 1, kCellWidth - 2,
                          kCellHeight - 2);
            const uint32_t done = m_state.ClusterBlocks[size_t(c)].load();
            // Cluster 0 is never marked as current, so a ClusterNo of 0 highlights nothing.
            const bool isCurrent = c == current && current != 0;
            p.fillRect(r, isCurrent ? QColor(0x60, 0x10, 0x10) : QColor(0x28, 0x2c, 0x38));
            if (done > 0) {
                // The progress bar's width is done / perCluster of the cell, capped at the full
                // width. The product is taken in 64 bits. For example, a 44-pixel cell with 3 of 8
                // blocks done gives 44 × 3 / 8 = 16 pixels.
                const int w = int(std::min<int64_t>(r.width(), int64_t(r.width()) * done / perCluster));
                p.fillRect(QRect(r.left(), r.top(), w, r.height()),
                           isCurrent ? QColor(0xd0, 0x20, 0x20) : QColor(0x20, 0x50, 0xd0));
            }
            p.setFont(isCurrent ? bold : normal);
            // White text marks clusters with progress or the current one; untouched clusters get
            // grey text.
            p.setPen(done > 0 || isCurrent ? Qt::white : QColor(0x80, 0x88, 0x98));
            // Labels are uppercase hexadecimal, so cluster 255 reads "FF".
            p.drawText(r, Qt::AlignCenter, label(c));
        }
    });
}

void ClusterMap::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Remembers where the press happened and the scroll value at that moment. mouseMoveEvent
        // measures each later position against them, so the drag does not accumulate rounding.
        m_dragging = true;
        m_x0 = int(event->position().x());
        m_startPosition = m_scroll->value();
    }
}

void ClusterMap::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        m_scroll->setValue(dragPosition(m_startPosition, m_x0, int(event->position().x()), width()));
}

void ClusterMap::mouseReleaseEvent(QMouseEvent* event)
{
    // Only releasing the left button ends the drag, matching the button that started it.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

}  // namespace mining_ui
