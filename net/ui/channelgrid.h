// ChannelGrid: the chat tab's grid StringGrid8 over whichever list the mode shows, drawn
// in dark red rows with the remembered row blue.
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace net_ui {

// Rows alternate dark reds; the row of the last channel selection is blue with yellow bold
// text; texts sit 2 pixels in from the cell's left and top edges. The header draws as usual.
class ChannelGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static inline const QColor kOddRow{160, 0, 0};
    static inline const QColor kEvenRow{140, 0, 0};
    static inline const QColor kSelectedRow{0, 0, 255};
    static inline const QColor kSelectedText{255, 255, 0};
    static inline const QColor kText{235, 235, 235};

    // The fill of grid row `row` (1-based below the header).
    static QColor fillOf(int row, bool selected) { return selected ? kSelectedRow : row % 2 ? kOddRow : kEvenRow; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ChannelGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ChannelGrid(QWidget* parent = nullptr);

    // Shows a list with its column widths (0: the column keeps its width).
    void showList(QAbstractItemModel* model, const QList<int>& widths);
    // Puts the grid's cursor on row `row` (1-based) without selecting a channel.
    void setCursorRow(int row);

signals:
    // A row was clicked or chosen with the keyboard (1-based).
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace net_ui
