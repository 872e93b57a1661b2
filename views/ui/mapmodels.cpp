// Map grids as models over the towns and nodes.
#include "views/ui/mapmodels.h"

#include "views/mapnodes.h"

namespace views_ui {

// Keeps a reference to the towns, which must outlive the model.
HomeTownsModel::HomeTownsModel(const views::WorldTowns& towns, QObject* parent)
    : QAbstractTableModel(parent), m_towns(towns)
{ }

// The row count is fixed at kHomeGridRows; rows past homeTownCount show empty cells through
// data().
int HomeTownsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : views::kHomeGridRows; }
int HomeTownsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant HomeTownsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_towns.homeTownCount())
        return {};
    const views::HomeTownRow& r = m_towns.homeTownRows()[index.row()];
    switch (index.column()) {
    case 0:
        return r.name;
    case 1:
        return r.latitude;
    case 2:
        return r.longitude;
    case 3:
        return r.population;
    default:
        // Column 4, and any column past it, shows the town's number as text.
        return QString::number(r.number);
    }
}

QVariant HomeTownsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString headers[5] = {QStringLiteral("Город"), QStringLiteral("Широта"), QStringLiteral("Долгота"),
                                       QStringLiteral("Карта"), QStringLiteral("Узлы")};
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 5)
        return {};
    return headers[section];
}

// The row count never changes, so a dataChanged over the whole grid is enough. With no towns, no
// signal is sent and views keep what they showed.
void HomeTownsModel::refresh()
{
    if (m_towns.homeTownCount() > 0)
        emit dataChanged(index(0, 0), index(views::kHomeGridRows - 1, 4));
}

MapNodesModel::MapNodesModel(const views::MapNodes& nodes, QObject* parent)
    : QAbstractTableModel(parent), m_nodes(nodes)
{ }

int MapNodesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int MapNodesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant MapNodesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return {};
    // Nodes are numbered from 1, so list row 0 shows node 1.
    const views::MapNode& n = m_nodes.node(index.row() + 1);
    switch (index.column()) {
    case 0:
        return n.Name;
    case 1:
        return QString::number(n.X);
    default:
        return QString::number(n.Y);
    }
}

QVariant MapNodesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString headers[3] = {QStringLiteral("Узел"), QStringLiteral("Xcord"), QStringLiteral("Ycord")};
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 3)
        return {};
    return headers[section];
}

void MapNodesModel::refresh()
{
    beginResetModel();
    // Example: a MapNodeCount of 5 gives 4 rows, nodes 1 to 4. A model reset is used because the
    // row count can change.
    m_rows = m_nodes.MapNodeCount() - 1;
    endResetModel();
}

ChatTownsModel::ChatTownsModel(const views::WorldTowns& towns, QObject* parent)
    : QAbstractTableModel(parent), m_towns(towns)
{ }

int ChatTownsModel::rowCount(const QModelIndex& parent) const
{
    // Grid row 0 has no list row, since data reads grid row row + 1. max keeps an empty grid at 0
    // rows.
    return parent.isValid() ? 0 : std::max(0, m_grid.rowCount - 1);
}

int ChatTownsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_grid.columnCount; }

QVariant ChatTownsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The key packs the grid row into the upper 32 bits and the column into the lower. List row 0,
    // column 2 reads key (1 << 32) | 2. A missing cell gives an empty QVariant, which shows blank.
    return m_cells.value(qint64(index.row() + 1) << 32 | index.column());
}

QVariant ChatTownsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_grid.headers.size())
        return {};
    return m_grid.headers[section];
}

// The reset wraps the rebuild, so views pick up the new row and column counts and headers
// together.
void ChatTownsModel::ShowChatTowns(int panelHeight)
{
    beginResetModel();
    m_grid = views::layoutChatTownRooms(m_towns, panelHeight);
    m_cells.clear();
    for (const auto& c : m_grid.cells)
        m_cells.insert(qint64(c.row) << 32 | c.column, c.text);
    endResetModel();
}

}  // namespace views_ui
