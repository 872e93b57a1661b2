// The found-table picture PictureHashs with its block grid, and the cluster map Image6.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

class QScrollBar;

namespace mining {
class HashStats;
class MiningState;
}  // namespace mining

namespace mining_ui {

// Green of a table cell: 8 for an empty slot, 40 for levels 1..10, (level − 5) × 8 above, at most 255.
int cellGreen(int level);

// PictureHashs: one cell per table slot 0..256 and, with the block grid, one per
// block of the cluster. The cells follow the widget's size (the panel around it).
class TablePicture : public QWidget
{
    Q_OBJECT
public:
    TablePicture(const mining::HashStats& stats, const mining::MiningState& state, QWidget* parent = nullptr);

    // RedrawTablePicture
    void redraw(bool withBlocks);
    // DrawTableCell
    void drawCell(int slot);
    bool withBlocks() const { return m_withBlocks; }
    QRect cellRect(int slot) const;
    QRect blockRect(int block) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout
    {
        int cell = 8;
        int columns = 32;  // cells in a row
        int tableTop = 20;
        int blocksTitle = 0;
        int blocksTop = 0;
    };
    Layout layout() const;

    const mining::HashStats& m_stats;
    const mining::MiningState& m_state;
    bool m_withBlocks = true;
};

// Image6 with ScrollBar3: a cell per cluster with its progress; the scroll bar (and
// dragging on the picture) chooses the first cluster shown.
class ClusterMap : public QWidget
{
    Q_OBJECT
public:
    ClusterMap(const mining::MiningState& state, QScrollBar* scrollBar, QWidget* parent = nullptr);

    static constexpr int kCellWidth = 46;
    static constexpr int kCellHeight = 22;
    int visibleCells() const;
    // The cluster shown in cell j.
    int clusterAt(int cell) const;
    static QString label(int cluster) { return QString::number(cluster, 16).toUpper(); }
    // The scroll position a drag from x0 to x gives, from the position at the press.
    static int dragPosition(int startPosition, int x0, int x, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateRange();

    const mining::MiningState& m_state;
    QScrollBar* m_scroll;
    bool m_dragging = false;
    int m_x0 = 0;
    int m_startPosition = 0;
};

}  // namespace mining_ui
