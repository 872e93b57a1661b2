// The rating grid StringGrid2 as a table model over the click counters.
#pragma once

#include <QAbstractTableModel>

#include "knowledge/rating.h"

namespace knowledge {

class RatingModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The shade of a cell's disc, 255 (never clicked) to 0 (the most-clicked cell).
    static constexpr int GreyRole = Qt::UserRole + 1;

    explicit RatingModel(QObject* parent = nullptr);

    const RatingTable& table() const { return m_table; }
    // Counts a selection of the cell; the shades of all cells follow the new largest count.
    void click(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RatingTable m_table;
};

}  // namespace knowledge
