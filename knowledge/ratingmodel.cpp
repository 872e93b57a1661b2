// The rating grid's model.
#include "knowledge/ratingmodel.h"

namespace knowledge {

RatingModel::RatingModel(QObject* parent) : QAbstractTableModel(parent) { }

void RatingModel::click(const QModelIndex& index)
{
    // An invalid index, or one from another model, is ignored, so only cells of this grid get
    // counted.
    if (!index.isValid() || index.model() != this)
        return;
    // RatingTable takes the column first and the row second; data() asks it in the same order.
    m_table.click(index.column(), index.row());
    // One click can change the largest count and with it every cell's shade, so the whole grid
    // from top-left to bottom-right is reported changed.
    emit dataChanged(this->index(0, 0), this->index(RatingTable::kRows - 1, RatingTable::kColumns - 1));
}

int RatingModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RatingTable::kRows; }

int RatingModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RatingTable::kColumns; }

QVariant RatingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case GreyRole:
        return m_table.greyLevel(index.column(), index.row());
    case Qt::ToolTipRole:
        return m_table.count(index.column(), index.row());
    default:
        return {};
    }
}

QVariant RatingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= RatingTable::kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    // One name per column, looked up by section, which the check above keeps below kColumns.
    static const char* const qualities[] = {"бесполезно", "слабо", "средне", "полезно", "актуально"};
    if (role == Qt::DisplayRole)
        return section + 1;
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(qualities[section]);
    return {};
}

}  // namespace knowledge
