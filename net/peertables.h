// The peer tables: nodes online (NodeTable), recent announcements (PeerList) and
// every node ever announced (KnownPeers); AddPeer and FormatAge.
#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "common/clock.h"

namespace platform {
class SoundOutput;
}

namespace net {

class TonePlayer;

struct NodeEntry
{
    QString PeerId;  // up to 12
    QString Login;  // up to 16
    QString Name;  // up to 24; "OFFLINE" once gone
    double FirstSeen = 0;
    double LastSeen = 0;
    quint8 Colour = 0;
};

struct PeerEntry
{
    QString PeerId;
    QString Login;
    QString Name;
    QChar Status;  // 'L' online, 'n' offline
    double Seen = 0;
    quint8 Colour = 0;
};

inline constexpr int kNodeTableSize = 255;
inline constexpr int kPeerListSize = 64;
inline constexpr int kKnownPeersSize = 512;

// The text for an elapsed time given in days ("0 сек", "42 сек", "5 мин ", "2 час 5 мин", "3 сут. 4 час").
QString FormatAge(double ageDays);

// A parsed "#addpeer" text: id, login, a word not read, status, colour.
struct PeerAnnouncement
{
    QString peerId;
    QString login;
    QString name;
    QString status;
    quint8 colour = 0;
    bool online() const { return status == QLatin1String("Onl"); }
};
// Reads the words of "#addpeer id login word status colour"; a colour that is
// not a number 0..255 raises common::ConvertError or RangeError.
PeerAnnouncement parseAnnouncement(const QString& text);

class PeerTables : public QObject
{
    Q_OBJECT
public:
    explicit PeerTables(const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);

    // Tones of announcements; none when not set.
    void setTonePlayer(TonePlayer* tones) { m_tones = tones; }

    const NodeEntry& node(int i) const;  // 1..255
    const PeerEntry& peer(int i) const;  // 1..64
    const PeerEntry& known(int i) const;  // 0..512
    int NodeCount() const { return m_nodeCount; }
    int PeerListCount() const { return m_peerListCount; }
    // Announcements recorded in PeerList so far, at most 64.
    int peerListFilled() const { return m_peerListFilled; }
    int knownCount() const;

    // The announcement step: NodeCount up for "Onl", down (not below 0) otherwise;
    // then, when `record` (modes 1 and 3), AddPeer with the current time, after
    // which NodeCount is the number of nodes in the table.
    void announce(const PeerAnnouncement& a, bool record);
    void AddPeer(const QString& peerId, const QString& login, const QString& name, double now, bool online,
                 quint8 colour);
    // "#clpeerstab": the servent sends its table anew; no node is online until announced.
    void clearNodeCount();
    // Every entry offline and emptied, NodeCount 0.
    void ResetNodeTable();
    // An entry that stands for a node online.
    static bool isLive(const NodeEntry& n);
    // Redraws the node grid.
    void RefreshNodeGrid() { emit nodesChanged(); }

    double now() const;

signals:
    void nodesChanged();
    void peerListChanged();
    void knownPeersChanged();
    // A node was recorded (the servent ring rebuilds its virtual peers then).
    void peerAnnounced();

private:
    NodeEntry& nodeAt(int i);
    void recount();
    void tone(int frequency, int durationMs, int volume);

    const common::Clock& m_clock;
    TonePlayer* m_tones = nullptr;
    std::array<NodeEntry, kNodeTableSize + 1> m_nodes{};
    std::array<PeerEntry, kPeerListSize + 1> m_peers{};
    std::array<PeerEntry, kKnownPeersSize + 1> m_known{};
    int m_nodeCount = 1;
    int m_peerListCount = 1;
    int m_peerListFilled = 0;
};

}  // namespace net
