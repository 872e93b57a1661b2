// ChannelGrid: the chat grid and its drawing.
#include "net/ui/channelgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "common/guard.h"
#include "net/chatgrids.h"

namespace net_ui {

void ChannelGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The highlight comes from the model's SelectedRowRole, not from the view's selection, so the
    // blue row can differ from the cursor row.
    const bool selected = index.data(net::SelectedRowRole).toBool();
    painter->save();
    // Model row 0 becomes grid row 1, which is odd and gets kOddRow (160,0,0); model row 1 gets
    // kEvenRow.
    painter->fillRect(option.rect, fillOf(index.row() + 1, selected));
    QFont font = option.font;
    font.setBold(selected);
    painter->setFont(font);
    painter->setPen(selected ? kSelectedText : kText);
    // The text rectangle is 2 px in on the left, top and right, with the bottom unchanged; the
    // text is elided to that width.
    const QRect text = option.rect.adjusted(2, 2, -2, 0);
    const QString shown = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    painter->restore();
}

ChannelGrid::ChannelGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("StringGrid8"));
    setItemDelegate(new ChannelGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    // The last column takes what the given widths leave, so no bare strip stays at the right.
    horizontalHeader()->setStretchLastSection(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(60, 0, 0));
    setPalette(p);
    // The model's 0-based row is reported 1-based, so a click on model row 0 emits rowChosen(1).
    // Invalid indexes, such as clicks on empty space, emit nothing.
    connect(this, &QTableView::clicked, this, common::guarded([this](const QModelIndex& i) {
                if (i.isValid())
                    emit rowChosen(i.row() + 1);
            }));
}

void ChannelGrid::showList(QAbstractItemModel* model, const QList<int>& widths)
{
    // setModel() replaces the selection model, so it is skipped when the same model is shown again
    // and the current row is kept.
    if (this->model() != model)
        setModel(model);
    // Columns beyond the end of widths, and those given 0, keep their current width.
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)  // 0: the column keeps the width it has
            setColumnWidth(c, widths[c]);
}

void ChannelGrid::setCursorRow(int row)
{
    // Rows outside 1..rowCount, or a missing model, are ignored.
    if (!model() || row < 1 || row > model()->rowCount())
        return;
    // The selection model's signals are held back while the cursor moves, so nothing listening to
    // them reacts to this move.
    const QSignalBlocker block(selectionModel());
    selectionModel()->setCurrentIndex(model()->index(row - 1, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ChannelGrid::keyPressEvent(QKeyEvent* event)
{
    // The base class moves the cursor first, so currentIndex() already holds the row the key
    // landed on. A key that cannot move the cursor, such as Home on row 1, still emits that row.
    QTableView::keyPressEvent(event);
    // Moving the cursor with the keys chooses the row it lands on, as a click does.
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
        || key == Qt::Key_Home || key == Qt::Key_End) {
        common::runGuarded([this] {
            if (currentIndex().isValid())
                emit rowChosen(currentIndex().row() + 1);
        });
    }
}

}  // namespace net_ui
