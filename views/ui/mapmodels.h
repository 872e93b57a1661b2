// The grids of the maps: the home towns of "Города", the city nodes of "Узлы сети",
// and the chat's town rooms.
#pragma once

#include <QAbstractTableModel>

#include "views/towns.h"

namespace views {
class MapNodes;
}

namespace views_ui {

// "Город", "Широта", "Долгота", "Карта", "Узлы": 999 rows below the header.
class HomeTownsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit HomeTownsModel(const views::WorldTowns& towns, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The towns were loaded.
    void refresh();

private:
    const views::WorldTowns& m_towns;
};

// "Узел", "Xcord", "Ycord": the nodes placed so far.
class MapNodesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MapNodesModel(const views::MapNodes& nodes, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void refresh();

private:
    const views::MapNodes& m_nodes;
    int m_rows = 0;
};

// The chat's room grid in its "Города" mode (ShowChatTowns): groups of "Код", "Город",
// "Постов", "Минут" side by side.
class ChatTownsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ChatTownsModel(const views::WorldTowns& towns, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Lays the rooms out for a grid panel of this height; the widths to give the columns.
    void ShowChatTowns(int panelHeight);
    const views::ChatRoomGrid& layout() const { return m_grid; }

private:
    const views::WorldTowns& m_towns;
    views::ChatRoomGrid m_grid;
    QHash<qint64, QString> m_cells;
};

}  // namespace views_ui
