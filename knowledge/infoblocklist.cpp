// The infoblock list model.
#include "knowledge/infoblocklist.h"

#include <algorithm>

namespace knowledge {

// Presents a vector of ListRow records as a Qt table in two layouts: the normal view gives each
// record one row across seven columns, and the compact view shows names only, running down columns
// of m_compactRows cells. setRows, setNewRow, setSearching and setCompact change the state and
// emit the matching insert, remove, change or reset signals, so attached views stay consistent
// with what rowCount and columnCount report. rowAt and indexOfRecord convert between cells and
// list positions through listIndex. The constructor reads the date separator once, so data does
// not query the locale for each date cell.
InfoblockListModel::InfoblockListModel(QObject* parent)
    : QAbstractTableModel(parent), m_dateSeparator(InfoblockTable::dateSeparator())
{ }

void InfoblockListModel::setRows(std::vector<ListRow> rows)
{
    if (rows == m_rows)
        return;
    const size_t old = m_rows.size();
    // Growth with the old rows as an unchanged prefix becomes a plain insertion at the end; for
    // example, 3 rows growing to 5 inserts rows 3..4. The compact view is excluded because its
    // cells are laid out by column.
    if (!m_compact && rows.size() > old && std::equal(m_rows.begin(), m_rows.end(), rows.begin())) {
        beginInsertRows({}, static_cast<int>(old), static_cast<int>(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
        return;
    }
    const auto sameRecord = [](const ListRow& a, const ListRow& b) { return a.recNo == b.recNo; };
    // The same record numbers in the same order, with some contents changed.
    if (!m_compact && rows.size() == old && std::equal(m_rows.begin(), m_rows.end(), rows.begin(), sameRecord)) {
        // The same records with new contents (a record replaced in place).
        size_t first = 0;
        // Both scans stop inside the vector: the sizes are equal and the rows differ, so at least
        // one position differs. If positions 2 and 4 of 6 differ, rows 2..4 are reported across
        // all columns.
        while (m_rows[first] == rows[first])
            ++first;
        size_t last = old - 1;
        while (m_rows[last] == rows[last])
            --last;
        m_rows = std::move(rows);
        emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), kColumns - 1));
        return;
    }
    // Any other change, including any change in the compact view, rebuilds the whole model.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void InfoblockListModel::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    // Only the last column's title depends on the search mode.
    emit headerDataChanged(Qt::Horizontal, kColumns - 1, kColumns - 1);
}

// The fragment in its cell: the match marks dropped.
static QString plainFragment(const QString& fragment)
{
    // Fragments mark the match with \x02 and \x03; the cell shows the text without these marks.
    QString out = fragment;
    out.remove(QChar(2));
    out.remove(QChar(3));
    return out;
}

// The fragment in the tooltip, under the name: the match in bold.
static QString richFragment(const QString& name, const QString& fragment)
{
    // The text is escaped before the marks become tags, so the bold tags survive and any markup
    // characters in the text appear literally.
    QString marked = fragment.toHtmlEscaped();
    marked.replace(QChar(2), QStringLiteral("<b>"));
    marked.replace(QChar(3), QStringLiteral("</b>"));
    return QStringLiteral("<qt>") + name.toHtmlEscaped() + QStringLiteral("<br>") + marked + QStringLiteral("</qt>");
}

void InfoblockListModel::setNewRow(bool shown)
{
    if (shown == m_newRow)
        return;
    // The blank row always sits just after the last record.
    const int at = static_cast<int>(m_rows.size());
    // The compact view has no blank row, so only the flag changes; it appears again through the
    // reset when the compact view is left.
    if (m_compact) {
        m_newRow = shown;
        return;
    }
    if (shown) {
        beginInsertRows({}, at, at);
        m_newRow = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, at, at);
        m_newRow = false;
        endRemoveRows();
    }
}

QModelIndex InfoblockListModel::newRowIndex() const
{
    return m_newRow && !m_compact ? index(static_cast<int>(m_rows.size()), 0) : QModelIndex();
}

void InfoblockListModel::setCompact(bool compact, int rowsPerColumn)
{
    // Clamping to at least one keeps the divisions in columnCount and indexOfRecord valid.
    rowsPerColumn = std::max(1, rowsPerColumn);
    // The row count only matters in the compact view, so setCompact(false, 5) in the normal view
    // does nothing and leaves m_compactRows unchanged.
    if (compact == m_compact && (!compact || rowsPerColumn == m_compactRows))
        return;
    beginResetModel();
    m_compact = compact;
    m_compactRows = rowsPerColumn;
    endResetModel();
}

int InfoblockListModel::listIndex(int row, int column) const
{
    if (row < 0 || column < 0)
        return -1;
    // The compact view is column-major; with 4 rows per column, the cell at row 1, column 2 is
    // list entry 2*4+1 = 9. qint64 keeps the product from overflowing.
    const qint64 i = m_compact ? qint64(column) * m_compactRows + row : row;
    // A row past the column height would alias an entry of the next column.
    if (m_compact && row >= m_compactRows)
        return -1;
    // Cells past the end are empty; in the normal view this includes the blank row, so rowAt
    // returns nullptr for it.
    return i < qint64(m_rows.size()) ? static_cast<int>(i) : -1;
}

const ListRow* InfoblockListModel::rowAt(int row, int column) const
{
    const int i = listIndex(row, column);
    return i < 0 ? nullptr : &m_rows[static_cast<size_t>(i)];
}

const ListRow* InfoblockListModel::rowAt(const QModelIndex& index) const
{
    // An index from another model is refused rather than read as coordinates here.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return rowAt(index.row(), index.column());
}

QModelIndex InfoblockListModel::indexOfRecord(int recNo) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [recNo](const ListRow& r) { return r.recNo == recNo; });
    if (it == m_rows.end())
        return {};
    const int i = static_cast<int>(it - m_rows.begin());
    // Inverse of listIndex: entry 9 with 4 rows per column is row 1, column 2. Only the first row
    // with that record number is found.
    return m_compact ? index(i % m_compactRows, i / m_compactRows) : index(i, 0);
}

int InfoblockListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int n = static_cast<int>(m_rows.size());
    // In the compact view, a list shorter than one column gives a shorter grid: 3 names with 4
    // rows per column give 3 rows.
    return m_compact ? std::min(n, m_compactRows) : n + (m_newRow ? 1 : 0);
}

int InfoblockListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_compact)
        return kColumns;
    // More names than six columns hold get further columns rather than being lost.
    const int n = static_cast<int>(m_rows.size());
    // Rounds up: 30 names with 4 rows per column give 8 columns, while 10 names still give the
    // minimum of 6.
    return std::max(kCompactColumns, (n + m_compactRows - 1) / m_compactRows);
}

QVariant InfoblockListModel::data(const QModelIndex& index, int role) const
{
    const ListRow* r = rowAt(index);
    if (!r)
        return {};
    switch (role) {
    case RecNoRole:
        return r->recNo;
    case InibRole:
        return r->inib;
    case Qt::ToolTipRole:
        // During a search, the highlighted fragment appears as the tooltip on the name and
        // fragment cells, or on any cell in the compact view.
        if (m_searching && !r->fragment.isEmpty()
            && (m_compact || index.column() == 0 || index.column() == kColumns - 1))
            return richFragment(r->name, r->fragment);
        return m_compact || index.column() == 0 ? QVariant(r->name) : QVariant();
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    // Every compact cell shows just the name.
    if (m_compact)
        return r->name;
    switch (index.column()) {
    case 0:
        return r->name;
    case 1:
        return r->inib;
    case 2:
        return InfoblockTable::dateText(r->created, m_dateSeparator);
    case 3:
        return InfoblockTable::dateText(r->updated, m_dateSeparator);
    case 4:
        return r->id;
    case 5:
        return r->recNo;
    case kColumns - 1:
        // The fragment column is blank outside a search.
        return m_searching ? QVariant(plainFragment(r->fragment)) : QVariant();
    default:
        return {};
    }
}

QVariant InfoblockListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (m_compact)
        return QStringLiteral("Инфоблок");
    static const QString headers[kColumns] = {
        QStringLiteral("Название ИнфоБлока"),
        QStringLiteral("Иниб"),
        QStringLiteral("Дата созд."),
        QStringLiteral("Дата обн."),
        QStringLiteral("Загружено"),
        QStringLiteral("N"),
        QStringLiteral("Размер"),
    };
    // During a search, the last column is titled for the hits instead of its usual title.
    if (m_searching && section == kColumns - 1)
        return QStringLiteral("Найдено");
    return section >= 0 && section < kColumns ? QVariant(headers[section]) : QVariant();
}

}  // namespace knowledge
