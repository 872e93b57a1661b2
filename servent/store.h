// ServentStore: what the servent keeps in its data folder: message numbers, clusters, infoblocks, found-hash counts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace servent {

// A published infoblock: the pieces of its publish message after "infoblock#"
// (piece 2 the identifier, piece 3 the size) and its bytes in the "ib" folder.
struct StoredInfoblock
{
    quint64 serial = 0;  // order of publication in this run; a newer version gets a new one
    QStringList pieces;
    qint64 size = 0;
    QString inib() const { return pieces.value(1).left(10); }
};

// Every file is small text, replaced whole and atomically; a missing file means
// nothing stored yet. The folder is the servent's own: it creates what it needs.
class ServentStore
{
public:
    static constexpr int kClusters = 4096;
    // Message numbers are recorded this many ahead, so a crash never reuses one and
    // the disk is synced rarely (a sync stalls every terminal for its duration).
    static constexpr quint32 kNumberBlock = 100000;

    // Reads the folder (created when missing); false with a reason when it cannot be used.
    bool open(const QString& folder, QString& error);
    // Records the exact last message number.
    void close();
    QString folder() const { return m_folder; }

    quint32 nextMessageNumber();
    quint32 lastMessageNumber() const { return m_number; }

    // Gives `holder` a cluster no other terminal holds; the one it held before counts
    // as done. When every cluster is done or held a new round begins. 0: none left.
    int assignCluster(const QString& holder, bool* newRound = nullptr);
    QString clusterHolder(int cluster) const;
    // The clusters given most recently, newest first.
    QList<int> recentClusters(int count) const;

    // Where the bytes of an infoblock live.
    QString infoblockFile(const QString& inib) const;
    // Records an infoblock whose file is in place; an earlier one with the same
    // identifier is replaced (the new version comes last).
    const StoredInfoblock& addInfoblock(QStringList pieces, qint64 size);
    const std::vector<StoredInfoblock>& infoblocks() const { return m_infoblocks; }
    const StoredInfoblock* infoblock(quint64 serial) const;

    // Valid found hashes of a terminal, kept across runs.
    quint64 addFoundHashes(const QString& userId, int count);
    quint64 foundHashes(const QString& userId) const { return m_found.value(userId); }

private:
    enum class ClusterState : quint8 { Free, Held, Done };
    struct Cluster
    {
        ClusterState state = ClusterState::Free;
        QString holder;
        quint64 order = 0;  // when it was given
    };

    QString path(const QString& name) const;
    void saveNumber(quint32 value);
    void saveClusters() const;
    void saveInfoblocks() const;
    void saveFound() const;
    void loadClusters();
    void loadInfoblocks();
    void loadFound();

    QString m_folder;
    quint32 m_number = 0;
    quint32 m_recorded = 0;
    std::array<Cluster, kClusters + 1> m_clusters{};
    quint64 m_clusterOrder = 0;
    std::vector<StoredInfoblock> m_infoblocks;
    quint64 m_serial = 0;
    QHash<QString, quint64> m_found;
};

// Writes `bytes` to `path` through a temporary file; throws common::Error naming the file.
void writeWhole(const QString& path, const QByteArray& bytes);

}  // namespace servent
