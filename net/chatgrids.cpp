// The chat grid's lists.
#include "net/chatgrids.h"

#include "net/chatdata.h"
#include "net/chatstore.h"
#include "net/chatview.h"

namespace net {

// The row count is taken from the view's admin mode here and changes only in rebuild, which runs
// when the view reports the grid was rebuilt; channel-count changes repaint only the counter cells
// of the affected row.
ChannelGridModel::ChannelGridModel(ChatStore& chat, ChatView& view, QObject* parent)
    : QAbstractTableModel(parent), m_chat(chat), m_view(view), m_rows(channelGridRows(view.AdminMode))
{
    connect(&m_view, &ChatView::gridRebuilt, this, &ChannelGridModel::rebuild);
    connect(&m_chat, &ChatStore::channelCountsChanged, this, &ChannelGridModel::countsChanged);
    // The previously marked row is not known here, so the selection mark of every row is
    // refreshed; with no rows there is no valid index range to report.
    connect(&m_view, &ChatView::selectedRowChanged, this, [this] {
        if (m_rows > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, 4), {SelectedRowRole});
    });
}

int ChannelGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int ChannelGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(kColumnWidths.size());
}

int ChannelGridModel::entryOfRow(int modelRow) const { return channelGridEntry(modelRow + 1, m_view.AdminMode); }

// Reverses entryOfRow for the two layouts: in admin mode the grid row equals the entry, otherwise
// it is the entry minus 2. For example, entry 7 shows in row 5, and entries 1 and 2 give 0.
// Results beyond m_rows also give 0.
int ChannelGridModel::rowOfEntry(int entry) const
{
    const int row = m_view.AdminMode ? entry : entry - 2;
    return row >= 1 && row <= m_rows ? row : 0;
}

QVariant ChannelGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role == SelectedRowRole)
        return index.row() + 1 == m_view.selectedRow();
    if (role != Qt::DisplayRole)
        return {};
    const ChannelEntry& e = m_chat.channels().entry(entryOfRow(index.row()));
    // A counter of zero shows as an empty cell rather than "0".
    auto count = [](quint16 n) { return n == 0 ? QString() : QString::number(n); };
    switch (index.column()) {
    case 0:
        return e.Name;
    case 1:
        return ChannelTable::description(e.Channel);
    case 2:
        return count(e.Posts);
    case 3:
        return count(e.New);
    case 4: {
        // m_ageText is indexed by the 1-based grid row; a null text means no upload wrote this
        // row, so the entry's own Age is shown.
        const QString& age = m_ageText[static_cast<size_t>(index.row() + 1)];
        return age.isNull() ? QString::number(e.Age) : age;
    }
    default:
        return {};
    }
}

QVariant ChannelGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers = {QStringLiteral("Канал"), QStringLiteral("Описание"), QStringLiteral("Постов"),
                                        QStringLiteral("Новых"), QStringLiteral("Возраст")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return {};
}

void ChannelGridModel::setAgeText(int row, const QString& text)
{
    if (row < 1 || row > m_rows)
        return;
    // A null text is stored as an empty string so the cell stays blank instead of falling back to
    // the entry's age in data.
    m_ageText[static_cast<size_t>(row)] = text.isNull() ? QStringLiteral("") : text;
    emit dataChanged(index(row - 1, 4), index(row - 1, 4), {Qt::DisplayRole});
}

void ChannelGridModel::rebuild()
{
    beginResetModel();
    m_rows = channelGridRows(m_view.AdminMode);
    // Resetting every text to null makes the entries' own ages show again.
    m_ageText.fill(QString());
    endResetModel();
}

void ChannelGridModel::countsChanged(int entry)
{
    // Only the Posts and New columns (2 and 3) are repainted; an entry that no grid row shows is
    // ignored.
    if (const int row = rowOfEntry(entry))
        emit dataChanged(index(row - 1, 2), index(row - 1, 3), {Qt::DisplayRole});
}

void MiniblogModel::setEntries(const QVector<MiniblogEntry>& entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int MiniblogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

int MiniblogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(kColumnWidths.size());
}

QVariant MiniblogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    // The miniblog list never marks a row as selected.
    if (role == SelectedRowRole)
        return false;
    if (role != Qt::DisplayRole)
        return {};
    const MiniblogEntry& e = m_entries[index.row()];
    switch (index.column()) {
    case 0:
        return e.dateTime;
    case 1:
        return e.author;
    case 2:
        return e.text;
    case 3:
        // The length counts the UTF-16 code units of the QString.
        return QString::number(e.text.size());
    default:
        return {};
    }
}

QVariant MiniblogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers = {QStringLiteral("Дата время"), QStringLiteral("Автор"), QStringLiteral("Запись"),
                                        QStringLiteral("Длина")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return {};
}

}  // namespace net
