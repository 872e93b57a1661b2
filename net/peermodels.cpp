// Grid models over the peer tables.
#include "net/peermodels.h"

#include "net/peertables.h"

namespace net {

PeerGridModel::PeerGridModel(PeerTables& peers, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_peers(peers), m_headers(std::move(headers))
{ }

void PeerGridModel::refresh()
{
    // rows() runs between beginResetModel and endResetModel, so the entries that subclasses gather
    // are replaced while views hold no index into them.
    beginResetModel();
    m_rows = rows();
    endResetModel();
}

int PeerGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int PeerGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant PeerGridModel::data(const QModelIndex& index, int role) const
{
    // Only display texts are given; an index beyond the rows or headers counted at the last
    // refresh gives an empty QVariant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || index.column() >= m_headers.size())
        return {};
    return cell(index.row(), index.column());
}

QVariant PeerGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return {};
    return m_headers[section];
}

NodeGridModel::NodeGridModel(PeerTables& peers, QObject* parent)
    : PeerGridModel(
        peers, {QStringLiteral("Узел"), QStringLiteral("В сети"), QStringLiteral("ID узла"), QStringLiteral("Логин")},
        parent)
{
    // Rebuilt on each nodesChanged, which the node table emits after every recount, clear or
    // reset.
    connect(&m_peers, &PeerTables::nodesChanged, this, &NodeGridModel::refresh);
    refresh();
}

void NodeGridModel::setShowVirtuals(bool show)
{
    m_showVirtuals = show;
    refresh();
}

int NodeGridModel::rows()
{
    m_entries.clear();
    // Entries 1..255 are read in table order, skipping entries that are not live and, unless
    // virtuals are shown, names starting "VirPeer".
    for (int i = 1; i <= kNodeTableSize; ++i) {
        const NodeEntry& n = m_peers.node(i);
        if (PeerTables::isLive(n) && (m_showVirtuals || !n.Name.startsWith(QLatin1String("VirPeer"))))
            m_entries.push_back(i);
    }
    return static_cast<int>(m_entries.size());
}

QString NodeGridModel::cell(int row, int column) const
{
    // m_entries maps a grid row to the node table entry gathered by the last rows().
    const NodeEntry& n = m_peers.node(m_entries[static_cast<size_t>(row)]);
    switch (column) {
    case 0:
        return n.Name;
    case 1:
        // A FirstSeen later than now, as a clock set back gives, is shown as zero.
        return FormatAge(std::max(0.0, m_peers.now() - n.FirstSeen));
    case 2:
        return n.PeerId;
    default:
        return n.Login;
    }
}

PeerHistoryModel::PeerHistoryModel(PeerTables& peers, QObject* parent)
    : PeerGridModel(peers,
                    {QStringLiteral("Узел"), QStringLiteral("Статус"), QStringLiteral("Давность"),
                     QStringLiteral("ID узла"), QStringLiteral("Логин")},
                    parent)
{
    connect(&m_peers, &PeerTables::peerListChanged, this, &PeerHistoryModel::refresh);
    refresh();
}

int PeerHistoryModel::rows() { return m_peers.peerListFilled(); }

QString PeerHistoryModel::cell(int row, int column) const
{
    // Row 0 is the newest: the entry just before the one filled next.
    const int entry = ((m_peers.PeerListCount() - 2 - row) % kPeerListSize + kPeerListSize) % kPeerListSize + 1;
    const PeerEntry& p = m_peers.peer(entry);
    switch (column) {
    case 0:
        return p.Name;
    case 1:
        return p.Status == QLatin1Char('L') ? QStringLiteral("ONLINE") : QStringLiteral("offline");
    case 2:
        return FormatAge(m_peers.now() - p.Seen);
    case 3:
        return p.PeerId;
    default:
        return p.Login;
    }
}

KnownPeersModel::KnownPeersModel(PeerTables& peers, QObject* parent)
    : PeerGridModel(peers, {QStringLiteral("Узел"), QStringLiteral("ID узла"), QStringLiteral("Логин")}, parent)
{
    connect(&m_peers, &PeerTables::knownPeersChanged, this, &KnownPeersModel::refresh);
    refresh();
}

// Rows past knownCount read empty known entries, so the grid shows blank lines up to 20.
int KnownPeersModel::rows() { return std::max(kVisibleRows, m_peers.knownCount()); }

QString KnownPeersModel::cell(int row, int column) const
{
    if (row >= kKnownPeersSize)
        return {};
    // Grid row 0 is known entry 1; entry 0 is never filled.
    const PeerEntry& p = m_peers.known(row + 1);
    return column == 0 ? p.Name : column == 1 ? p.PeerId : p.Login;
}

}  // namespace net
