// Grid models over the peer tables: ONLINE (StringGrid11), История (StringGrid16), Список чатлан (StringGrid17).
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace net {

class PeerTables;

// A read-only grid of texts over the peer tables, rebuilt whole when they change:
// they change by one announcement at a time and hold a few hundred entries at most.
class PeerGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    PeerGridModel(PeerTables& peers, QStringList headers, QObject* parent);
    // Counts the rows anew (rows() also gathers what the cells read).
    void refresh();
    virtual int rows() = 0;
    virtual QString cell(int row, int column) const = 0;

    PeerTables& m_peers;

private:
    QStringList m_headers;
    int m_rows = 0;
};

// The nodes online, as RefreshNodeGrid lists them: the node table's entries in
// order without those gone offline, virtual nodes only when asked for.
class NodeGridModel : public PeerGridModel
{
    Q_OBJECT
public:
    explicit NodeGridModel(PeerTables& peers, QObject* parent = nullptr);
    // SpeedButton86 "Виртуалы".
    void setShowVirtuals(bool show);
    bool showVirtuals() const { return m_showVirtuals; }

private:
    int rows() override;
    QString cell(int row, int column) const override;

    std::vector<int> m_entries;  // node table entries shown
    bool m_showVirtuals = false;
};

// The announcement history, newest first.
class PeerHistoryModel : public PeerGridModel
{
    Q_OBJECT
public:
    explicit PeerHistoryModel(PeerTables& peers, QObject* parent = nullptr);

private:
    int rows() override;
    QString cell(int row, int column) const override;
};

// Every node ever announced, in announcement order; at least 20 rows, as the grid shows.
class KnownPeersModel : public PeerGridModel
{
    Q_OBJECT
public:
    explicit KnownPeersModel(PeerTables& peers, QObject* parent = nullptr);
    static constexpr int kVisibleRows = 20;

private:
    int rows() override;
    QString cell(int row, int column) const override;
};

}  // namespace net
