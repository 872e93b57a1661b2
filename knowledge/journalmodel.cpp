// The journal grid's model.
#include "knowledge/journalmodel.h"

namespace knowledge {

// Shows a Journal as a read-only 50-by-3 grid of identifier, marker and opening time. The model
// holds a reference to the journal, so the journal must outlive it. Because the model keeps no
// rows of its own, whoever calls Journal::add must then call rowsShifted so views repaint every
// cell. View row r is journal row r+1.
JournalModel::JournalModel(const Journal& journal, QObject* parent)
    : QAbstractTableModel(parent), m_journal(journal) { }

// Every entry moves down by one after an add, so all 50 rows and 3 columns are reported as
// changed.
void JournalModel::rowsShifted() { emit dataChanged(index(0, 0), index(Journal::kRows - 1, 2)); }

int JournalModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Journal::kRows; }

int JournalModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // Journal rows are 1-based, while view rows start at 0.
    const JournalEntry& e = m_journal.row(index.row() + 1);
    switch (index.column()) {
    case 0:
        return e.inib;
    case 1:
        return e.marker;
    case 2:
        return e.openedAt;
    default:
        return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QString headers[] = {QStringLiteral("ИНИБ"), QStringLiteral("Инфоблок"),
                                      QStringLiteral("Время открытия")};
    return section >= 0 && section < 3 ? QVariant(headers[section]) : QVariant();
}

}  // namespace knowledge
