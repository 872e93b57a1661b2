// Grid models over the peer tables: ONLINE (StringGrid11), История (StringGrid16), Список чатлан (StringGrid17).
#pragma once

#include <QAbstractTableModel>
#include <vector>

namespace net {

class PeerTables;

// The nodes online, as RefreshNodeGrid lists them: the node table's entries in
// order without those gone offline, virtual nodes only when asked for.
class NodeGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit NodeGridModel(PeerTables& peers, QObject* parent = nullptr);

    // SpeedButton86 "Виртуалы".
    void setShowVirtuals(bool show);
    bool showVirtuals() const { return m_showVirtuals; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refresh();

    PeerTables& m_peers;
    std::vector<int> m_rows;  // node table entries shown
    bool m_showVirtuals = false;
};

// The announcement history, newest first.
class PeerHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PeerHistoryModel(PeerTables& peers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    PeerTables& m_peers;
    int m_rows = 0;
};

// Every node ever announced, in announcement order; at least 20 rows, as the grid shows.
class KnownPeersModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit KnownPeersModel(PeerTables& peers, QObject* parent = nullptr);

    static constexpr int kVisibleRows = 20;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    PeerTables& m_peers;
    int m_rows = kVisibleRows;
};

}  // namespace net
