// The journal grid SG_Journal as a table model over the journal's fifty rows.
#pragma once

#include <QAbstractTableModel>

#include "knowledge/journal.h"

namespace knowledge {

class JournalModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit JournalModel(const Journal& journal, QObject* parent = nullptr);

    // The journal's rows changed (an entry was added): every row moved down by one.
    void rowsShifted();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Journal& m_journal;
};

}  // namespace knowledge
