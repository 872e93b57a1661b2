// The infoblock list StringGrid1 as a table model over the listed records, in the normal and the compact view.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "knowledge/infoblocktable.h"

namespace knowledge {

class InfoblockListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 7;  // the normal view
    static constexpr int kCompactColumns = 6;  // the compact view's fewest
    enum Role : int {
        RecNoRole = Qt::UserRole + 1,  // the record number of the cell's infoblock, 0 for an empty cell
        InibRole,
    };

    explicit InfoblockListModel(QObject* parent = nullptr);

    const std::vector<ListRow>& rows() const { return m_rows; }
    // Replaces the listed records. Records added behind an unchanged list arrive as inserted
    // rows, so a view keeps its selection and position; any other change resets the model.
    void setRows(std::vector<ListRow> rows);

    bool isCompact() const { return m_compact; }
    int compactRows() const { return m_compactRows; }
    // The compact view shows names only, `rowsPerColumn` down a column and on at the top of
    // the next; there are at least six columns.
    void setCompact(bool compact, int rowsPerColumn);

    // Search results: the last column shows each hit's fragment under "Найдено".
    void setSearching(bool searching);
    bool isSearching() const { return m_searching; }

    // A blank row below the records for the infoblock being created (normal view only); it
    // names no record.
    void setNewRow(bool shown);
    bool hasNewRow() const { return m_newRow; }
    // The blank row's index, invalid when it is not shown.
    QModelIndex newRowIndex() const;

    // The listed record a cell shows; nullptr for an empty cell.
    const ListRow* rowAt(const QModelIndex& index) const;
    const ListRow* rowAt(int row, int column) const;
    // The cell that shows the record, invalid when it is not listed.
    QModelIndex indexOfRecord(int recNo) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int listIndex(int row, int column) const;

    std::vector<ListRow> m_rows;
    bool m_compact = false;
    bool m_newRow = false;
    bool m_searching = false;
    int m_compactRows = 2;
    QChar m_dateSeparator;
};

}  // namespace knowledge
