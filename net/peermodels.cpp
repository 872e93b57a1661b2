// Grid models over the peer tables.
#include "net/peermodels.h"

#include "net/peertables.h"

namespace net {
namespace {

QVariant header(const QStringList& names, int section, Qt::Orientation o, int role)
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= names.size())
        return {};
    return names[section];
}

}  // namespace

NodeGridModel::NodeGridModel(PeerTables& peers, QObject* parent) : QAbstractTableModel(parent), m_peers(peers)
{
    connect(&m_peers, &PeerTables::nodesChanged, this, &NodeGridModel::refresh);
    refresh();
}

void NodeGridModel::setShowVirtuals(bool show)
{
    m_showVirtuals = show;
    refresh();
}

void NodeGridModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    for (int i = 1; i <= kNodeTableSize; ++i) {
        const QString& name = m_peers.node(i).Name;
        if (!PeerTables::isLive(m_peers.node(i)))
            continue;
        if (name.startsWith(QLatin1String("VirPeer")) && !m_showVirtuals)
            continue;
        m_rows.push_back(i);
    }
    endResetModel();
}

int NodeGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int NodeGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant NodeGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const NodeEntry& n = m_peers.node(m_rows[static_cast<size_t>(index.row())]);
    switch (index.column()) {
    case 0:
        return n.Name;
    case 1:
        return FormatAge(std::max(0.0, m_peers.now() - n.FirstSeen));
    case 2:
        return n.PeerId;
    case 3:
        return n.Login;
    }
    return {};
}

QVariant NodeGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    return header(
        {QStringLiteral("Узел"), QStringLiteral("В сети"), QStringLiteral("ID узла"), QStringLiteral("Логин")}, section,
        o, role);
}

PeerHistoryModel::PeerHistoryModel(PeerTables& peers, QObject* parent) : QAbstractTableModel(parent), m_peers(peers)
{
    connect(&m_peers, &PeerTables::peerListChanged, this, [this] {
        beginResetModel();
        m_rows = m_peers.peerListFilled();
        endResetModel();
    });
    m_rows = m_peers.peerListFilled();
}

int PeerHistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int PeerHistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant PeerHistoryModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return {};
    // Row 0 is the newest: the entry just before the one filled next.
    const int entry = ((m_peers.PeerListCount() - 2 - index.row()) % kPeerListSize + kPeerListSize) % kPeerListSize + 1;
    const PeerEntry& p = m_peers.peer(entry);
    switch (index.column()) {
    case 0:
        return p.Name;
    case 1:
        return p.Status == QLatin1Char('L') ? QStringLiteral("ONLINE") : QStringLiteral("offline");
    case 2:
        return FormatAge(m_peers.now() - p.Seen);
    case 3:
        return p.PeerId;
    case 4:
        return p.Login;
    }
    return {};
}

QVariant PeerHistoryModel::headerData(int section, Qt::Orientation o, int role) const
{
    return header({QStringLiteral("Узел"), QStringLiteral("Статус"), QStringLiteral("Давность"),
                   QStringLiteral("ID узла"), QStringLiteral("Логин")},
                  section, o, role);
}

KnownPeersModel::KnownPeersModel(PeerTables& peers, QObject* parent) : QAbstractTableModel(parent), m_peers(peers)
{
    connect(&m_peers, &PeerTables::knownPeersChanged, this, [this] {
        beginResetModel();
        m_rows = std::max(kVisibleRows, m_peers.knownCount());
        endResetModel();
    });
    m_rows = std::max(kVisibleRows, m_peers.knownCount());
}

int KnownPeersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int KnownPeersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant KnownPeersModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || index.row() >= kKnownPeersSize)
        return {};
    const PeerEntry& p = m_peers.known(index.row() + 1);
    switch (index.column()) {
    case 0:
        return p.Name;
    case 1:
        return p.PeerId;
    case 2:
        return p.Login;
    }
    return {};
}

QVariant KnownPeersModel::headerData(int section, Qt::Orientation o, int role) const
{
    return header({QStringLiteral("Узел"), QStringLiteral("ID узла"), QStringLiteral("Логин")}, section, o, role);
}

}  // namespace net
