// ServentRing: the virtual peers and their links (RebuildVirtualPeers), and the geometry of the ring picture.
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <vector>

namespace net {

class PeerTables;

// What the ring picture draws, in pixels of a canvas of the given size; the
// widgets only paint it.
struct RingPicture
{
    enum class Fill { Lime, Green, Grey };
    struct Node
    {
        QPoint centre;
        Fill fill = Fill::Grey;
        QString label;
        bool labelLeft = false;  // the label ends left of the node instead of starting right of it
    };
    // A cubic Bézier curve from one node to another.
    struct Link
    {
        QPoint from, control1, control2, to;
        int green = 0;  // the link weight, the pen's green
    };

    QSize size;
    bool labels = false;
    std::vector<Link> links;
    std::vector<Node> nodes;  // node 1 first
};

class ServentRing : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxPeers = 255;
    static constexpr int kVirtualPeers = 32;
    static constexpr int kNodeRadius = 7;

    explicit ServentRing(QObject* parent = nullptr);

    quint16 VirtualPeerCount = 0;
    // PeerLinks[i][j], i and j in 1..255; others raise common::RangeError.
    quint8 PeerLinks(int i, int j) const;
    void setPeerLink(int i, int j, quint8 weight);
    // Set by the rebuilds after an announcement and by "Кольцо"; stays set.
    bool namesShown() const { return m_names; }
    void showNames() { m_names = true; }

    // 32 virtual peers, each linked to peer 1 with weight 200 (peer 1 to itself 1).
    void RebuildVirtualPeers();
    // A connection was made: no virtual peers until the next rebuild.
    void clearVirtualPeers();

    // The name of virtual peer entry i (1..32): "Virtual Peer N" + i.
    static QString virtualName(int i);
    // The picture for a canvas of `size`, node i >= 2 standing for known peer i - 2,
    // at day serial `now`.
    RingPicture layout(QSize size, const PeerTables& peers, double now) const;

signals:
    // The picture is to be drawn again.
    void changed();

private:
    std::array<quint8, (kMaxPeers + 1) * (kMaxPeers + 1)> m_links{};
    bool m_names = false;
};

}  // namespace net
