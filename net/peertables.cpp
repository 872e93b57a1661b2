// The peer tables and the announcement step.
#include "net/peertables.h"

#include <algorithm>
#include <cmath>

#include "common/dates.h"
#include "common/errors.h"
#include "common/texts.h"
#include "net/protocol.h"
#include "net/toneplayer.h"

namespace net {

QString FormatAge(double ageDays)
{
    // The negated test also catches zero, negative ages and NaN.
    if (!(ageDays > 0))
        return QStringLiteral("0 сек");
    // Whole seconds of the age, read to the millisecond as a time of day is.
    const qint64 total = static_cast<qint64>(std::llround(ageDays * 86400000.0) / 1000);
    // Keeps at most the first two digits of a part.
    auto two = [](qint64 v) { return QString::number(v).left(2); };
    QString text;
    // Under 300 s the plain count of seconds is shown, so 299 s reads "299 сек".
    if (total < 300) {
        text = QString::number(total).left(8) + QStringLiteral(" сек");
    } else {
        const qint64 d = total / 86400, h = total / 3600 % 24, m = total / 60 % 60, s = total % 60;
        if (d > 0)
            text = two(d) + QStringLiteral(" сут. ") + two(h) + QStringLiteral(" час");
        else if (h > 0)
            text = two(h) + QStringLiteral(" час ") + two(m) + QStringLiteral(" мин");
        else if (m > 0)
            text = two(m) + QStringLiteral(" мин ");
        else
            text = two(s) + QStringLiteral(" сек");
    }
    return text.left(16);
}

PeerAnnouncement parseAnnouncement(const QString& text)
{
    PeerAnnouncement a;
    const QChar blank = QLatin1Char(' ');
    // Words are taken by their positions in "#addpeer id login word status colour"; word 4 is
    // skipped.
    a.peerId = common::GetField(text, blank, 2).left(12);
    const QString login = common::GetField(text, blank, 3);
    a.login = login.left(16);
    // The name is the login again, cut to 24 instead of 16.
    a.name = login.left(24);
    a.status = common::GetField(text, blank, 5).left(3);
    // Only the first two characters are read: "7" gives 7, "123" gives 12, and "-5" fails the
    // range check.
    const QString colour = common::GetField(text, blank, 6).left(2);
    bool ok = false;
    const int c = colour.toInt(&ok);
    if (!ok)
        throw common::ConvertError(QStringLiteral("цвет: '") + colour + QStringLiteral("' не является целым числом"));
    if (c < 0 || c > 255)
        throw common::RangeError(QStringLiteral("цвет: значение ") + colour + QStringLiteral(" вне диапазона"));
    a.colour = static_cast<quint8>(c);
    return a;
}

PeerTables::PeerTables(const common::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) { }

double PeerTables::now() const { return common::toDaySerial(m_clock.now()); }

const NodeEntry& PeerTables::node(int i) const { return const_cast<PeerTables*>(this)->nodeAt(i); }

NodeEntry& PeerTables::nodeAt(int i)
{
    if (i < 1 || i > kNodeTableSize)
        throw common::RangeError(QStringLiteral("узел %1 вне таблицы 1..255").arg(i));
    // The arrays are one longer than their tables so that entries are indexed from 1.
    return m_nodes[static_cast<size_t>(i)];
}

const PeerEntry& PeerTables::peer(int i) const
{
    if (i < 1 || i > kPeerListSize)
        throw common::RangeError();
    return m_peers[static_cast<size_t>(i)];
}

const PeerEntry& PeerTables::known(int i) const
{
    if (i < 0 || i > kKnownPeersSize)
        throw common::RangeError();
    return m_known[static_cast<size_t>(i)];
}

int PeerTables::knownCount() const
{
    int n = 0;
    // Counts the leading run of filled entries from 1; AddPeer fills the first empty slot, so no
    // gap comes before it.
    while (n < kKnownPeersSize && !m_known[static_cast<size_t>(n + 1)].PeerId.isEmpty())
        ++n;
    return n;
}

void PeerTables::tone(int frequency, int durationMs, int volume)
{
    if (m_tones)
        m_tones->play(frequency, durationMs, volume);
}

bool PeerTables::isLive(const NodeEntry& n) { return !n.Name.isEmpty() && n.Name != QLatin1String("OFFLINE"); }

void PeerTables::announce(const PeerAnnouncement& a, bool record)
{
    if (a.online()) {
        // Only an unrecorded announcement can hit this limit; with `record`, AddPeer recounts
        // NodeCount from the table and throws itself when no entry is free.
        if (m_nodeCount >= kNodeTableSize && !record)
            throw common::RangeError(QStringLiteral("таблица узлов заполнена (255)"));
        ++m_nodeCount;
    } else {
        m_nodeCount = std::max(0, m_nodeCount - 1);
    }
    if (record) {
        // If AddPeer throws, peerAnnounced is not emitted.
        AddPeer(a.peerId, a.login, a.name, now(), a.online(), a.colour);
        emit peerAnnounced();
    }
}

void PeerTables::AddPeer(const QString& peerId, const QString& login, const QString& name, double now, bool online,
                         quint8 colour)
{
    // The node table holds exactly the nodes announced online and not gone since:
    // an arrival takes the first free entry, a departure marks its node's entry,
    // and NodeCount is the number of nodes online.
    if (online) {
        // The loop also visits entry 0, which is never given a name and so never matches.
        for (NodeEntry& n : m_nodes) {
            if (isLive(n) && n.Login == login) {
                n.LastSeen = now;  // announced again while online: only seen anew
                recount();
                return;
            }
        }
    }

    // m_peerListCount is the slot written next, 1..64; after 64 it wraps to 1, overwriting the
    // oldest entry.
    PeerEntry& p = m_peers[static_cast<size_t>(m_peerListCount)];
    p = PeerEntry{peerId, login, name, online ? QLatin1Char('L') : QLatin1Char('n'), now, colour};
    m_peerListCount = m_peerListCount % kPeerListSize + 1;
    m_peerListFilled = std::min(m_peerListFilled + 1, kPeerListSize);

    if (online) {
        tone(600, 20, 50);
        int free = 0;
        // The first entry that is not live, whether empty or marked OFFLINE, is reused.
        for (int i = 1; i <= kNodeTableSize && !free; ++i)
            if (!isLive(m_nodes[static_cast<size_t>(i)]))
                free = i;
        if (!free) {
            // NodeCount is brought to 255 first; the announcement stays in PeerList, but the known
            // list and both signals are skipped.
            recount();
            throw common::RangeError(QStringLiteral("таблица узлов заполнена (255)"));
        }
        m_nodes[static_cast<size_t>(free)] = NodeEntry{peerId, login, name, now, now, colour};
    } else {
        tone(150, 20, 60);
        // Only the first live entry with this login is marked; an unknown login changes no node.
        for (NodeEntry& n : m_nodes) {
            if (isLive(n) && n.Login == login) {
                n.Name = QStringLiteral("OFFLINE");
                break;
            }
        }
    }
    recount();

    int freeSlot = 0;
    bool knownAlready = false;
    // The scan stops at the first empty slot or at an entry with the same id and login; with all
    // 512 filled and no match the node is not added.
    for (int i = 1; i <= kKnownPeersSize; ++i) {
        const PeerEntry& k = m_known[static_cast<size_t>(i)];
        if (k.PeerId.isEmpty()) {
            freeSlot = i;
            break;
        }
        if (k.PeerId == peerId && k.Login == login) {
            knownAlready = true;
            break;
        }
    }
    if (!knownAlready && freeSlot > 0) {
        m_known[static_cast<size_t>(freeSlot)] =
            PeerEntry{peerId, login, name, online ? QLatin1Char('L') : QLatin1Char('n'), now, colour};
        emit knownPeersChanged();
    }
    // Emitted for every recorded announcement except the repeat of a node already online, which
    // returned above.
    emit peerListChanged();
}

void PeerTables::recount()
{
    m_nodeCount = static_cast<int>(std::count_if(m_nodes.begin() + 1, m_nodes.end(), isLive));
    RefreshNodeGrid();
}

void PeerTables::clearNodeCount()
{
    // Every entry, including those marked OFFLINE, becomes empty, unlike ResetNodeTable.
    std::fill(m_nodes.begin(), m_nodes.end(), NodeEntry{});
    m_nodeCount = 0;
    RefreshNodeGrid();
}

void PeerTables::ResetNodeTable()
{
    for (NodeEntry& n : m_nodes) {
        // Any used entry, live or OFFLINE, is emptied and named OFFLINE; its login is cleared, so
        // a later departure cannot match it.
        if (!n.Name.isEmpty()) {
            n = NodeEntry{};
            n.Name = QStringLiteral("OFFLINE");
        }
    }
    m_nodeCount = 0;
    RefreshNodeGrid();
}

}  // namespace net
