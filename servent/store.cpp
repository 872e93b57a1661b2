// ServentStore: the data folder's files.
#include "servent/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "common/errors.h"
#include "common/texts.h"

namespace servent {
namespace {

// A missing or unreadable file gives an empty array, which the loaders treat as nothing stored.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Trimming also removes a '\r' before each '\n'. Blank lines are skipped.
QList<QByteArray> lines(const QString& path)
{
    QList<QByteArray> out;
    for (const QByteArray& l : readAll(path).split('\n'))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

}  // namespace

// QSaveFile writes to a temporary file and commit() replaces the target, so a short write or
// failed commit throws and leaves the old file untouched.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw common::Error(QStringLiteral("не удалось записать %1: %2").arg(path, f.errorString()));
}

// mkpath creates the folder and its "ib" subfolder in one step. An unreadable or non-numeric
// msgnum.txt restarts numbering at 0.
bool ServentStore::open(const QString& folder, QString& error)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("ib"))) {
        error = QStringLiteral("cannot create the data folder %1").arg(folder);
        return false;
    }
    m_folder = dir.absolutePath();
    bool ok = false;
    // The file holds the ceiling reserved in the last run, so numbering resumes above anything
    // handed out before a crash.
    m_number = readAll(path(QStringLiteral("msgnum.txt"))).trimmed().toUInt(&ok);
    if (!ok)
        m_number = 0;
    m_recorded = m_number;
    try {
        saveNumber(m_number);  // proves the folder writable before anyone connects
    } catch (const common::Error& e) {
        error = e.text();
        return false;
    }
    loadClusters();
    loadInfoblocks();
    loadFound();
    return true;
}

// This replaces the reserved ceiling with the exact last number; a store that was never opened
// writes nothing.
void ServentStore::close()
{
    if (!m_folder.isEmpty())
        saveNumber(m_number);
}

QString ServentStore::path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

// Zero is skipped: after 0xFFFFFFFF comes 1. A new block is reserved once the number passes the
// recorded ceiling, or on the wrap to 1. For example, with 5 read at open: 6 records 100005,
// 7..100005 write nothing, and 100006 records 200005.
quint32 ServentStore::nextMessageNumber()
{
    m_number = m_number == 0xFFFFFFFFu ? 1 : m_number + 1;
    if (m_number > m_recorded || m_number == 1)
        saveNumber(m_number + kNumberBlock - 1);
    return m_number;
}

void ServentStore::saveNumber(quint32 value)
{
    writeWhole(path(QStringLiteral("msgnum.txt")), QByteArray::number(value) + '\n');
    m_recorded = value;
}

// First, any cluster the holder still holds becomes Done. Then the lowest-numbered Free cluster is
// taken. If none is free, every Done cluster is freed while Held ones stay, and the round
// restarts. Only when all 4096 are held does it return 0 without assigning. The file is rewritten
// in every case.
int ServentStore::assignCluster(const QString& holder, bool* newRound)
{
    if (newRound)
        *newRound = false;
    for (Cluster& c : m_clusters)
        if (c.state == ClusterState::Held && c.holder == holder)
            c.state = ClusterState::Done;
    auto firstFree = [this] {
        for (int n = 1; n <= kClusters; ++n)
            if (m_clusters[static_cast<size_t>(n)].state == ClusterState::Free)
                return n;
        return 0;
    };
    int n = firstFree();
    if (n == 0) {
        for (Cluster& c : m_clusters)
            if (c.state == ClusterState::Done)
                c.state = ClusterState::Free;
        if (newRound)
            *newRound = true;
        n = firstFree();
    }
    if (n > 0) {
        Cluster& c = m_clusters[static_cast<size_t>(n)];
        // Each grant gets the next order value; recentClusters and the saved file use it.
        c = Cluster{ClusterState::Held, holder, ++m_clusterOrder};
    }
    saveClusters();
    return n;
}

QString ServentStore::clusterHolder(int cluster) const
{
    // An out-of-range number, or a cluster that is free or done, gives an empty holder.
    if (cluster < 1 || cluster > kClusters)
        return {};
    const Cluster& c = m_clusters[static_cast<size_t>(cluster)];
    return c.state == ClusterState::Held ? c.holder : QString();
}

// Held and done clusters are ranked by the order they were given, newest first. mid() returns
// fewer when fewer were given.
QList<int> ServentStore::recentClusters(int count) const
{
    QList<int> given;
    for (int n = 1; n <= kClusters; ++n)
        if (m_clusters[static_cast<size_t>(n)].state != ClusterState::Free)
            given << n;
    std::sort(given.begin(), given.end(), [this](int a, int b) {
        return m_clusters[static_cast<size_t>(a)].order > m_clusters[static_cast<size_t>(b)].order;
    });
    return given.mid(0, count);
}

void ServentStore::saveClusters() const
{
    // One line per cluster given: number, H (held) or D (done), order, holder.
    QByteArray out;
    for (int n = 1; n <= kClusters; ++n) {
        const Cluster& c = m_clusters[static_cast<size_t>(n)];
        // Free clusters are not written; on loading, a missing line leaves the default Free state.
        if (c.state == ClusterState::Free)
            continue;
        out += QByteArray::number(n) + '\t' + (c.state == ClusterState::Held ? 'H' : 'D') + '\t'
            + QByteArray::number(c.order) + '\t' + common::toCp1251(c.holder) + '\n';
    }
    writeWhole(path(QStringLiteral("klasters.txt")), out);
}

// Malformed lines are skipped. Any state other than "H" loads as Done. m_clusterOrder becomes the
// largest loaded order, so new grants rank after the old ones.
void ServentStore::loadClusters()
{
    for (const QByteArray& l : lines(path(QStringLiteral("klasters.txt")))) {
        const QList<QByteArray> f = l.split('\t');
        bool ok = false;
        const int n = f.value(0).toInt(&ok);
        if (!ok || n < 1 || n > kClusters || f.size() < 4)
            continue;
        Cluster& c = m_clusters[static_cast<size_t>(n)];
        c.state = f[1] == "H" ? ClusterState::Held : ClusterState::Done;
        c.order = f[2].toULongLong();
        c.holder = common::fromCp1251(f[3]);
        m_clusterOrder = std::max(m_clusterOrder, c.order);
    }
}

// The first 10 characters of piece 2 are used directly as the file name in the "ib" folder.
QString ServentStore::infoblockFile(const QString& inib) const
{
    return path(QStringLiteral("ib/") + inib + QStringLiteral(".iba"));
}

// Line breaks become spaces because each infoblock is one line in infoblocks.txt. The returned
// reference points into the vector and is valid only until it next changes.
const StoredInfoblock& ServentStore::addInfoblock(QStringList pieces, qint64 size)
{
    for (QString& p : pieces)
        p.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    StoredInfoblock ib{++m_serial, std::move(pieces), size};
    const QString inib = ib.inib();
    // Any earlier record with the same identifier is removed, and the new one gets a fresh serial
    // and goes last.
    std::erase_if(m_infoblocks, [&inib](const StoredInfoblock& o) { return o.inib() == inib; });
    m_infoblocks.push_back(std::move(ib));
    saveInfoblocks();
    return m_infoblocks.back();
}

const StoredInfoblock* ServentStore::infoblock(quint64 serial) const
{
    for (const StoredInfoblock& ib : m_infoblocks)
        if (ib.serial == serial)
            return &ib;
    return nullptr;
}

void ServentStore::saveInfoblocks() const
{
    // In publish order, each as its publish header.
    QByteArray out;
    for (const StoredInfoblock& ib : m_infoblocks)
        out += "infoblock#" + common::toCp1251(ib.pieces.join(QLatin1Char('#'))) + "#\n";
    writeWhole(path(QStringLiteral("infoblocks.txt")), out);
}

void ServentStore::loadInfoblocks()
{
    for (const QByteArray& l : lines(path(QStringLiteral("infoblocks.txt")))) {
        if (!l.startsWith("infoblock#") || !l.endsWith('#'))
            continue;
        // Taking mid(10, size − 11) removes the 10-character "infoblock#" prefix and the trailing
        // '#'. A serial is used up even by lines skipped below.
        const QStringList pieces = common::fromCp1251(l.mid(10, l.size() - 11)).split(QLatin1Char('#'));
        StoredInfoblock ib{++m_serial, pieces, 0};
        // The file is the truth about the size; one that went missing is forgotten.
        const QFileInfo file(infoblockFile(ib.inib()));
        // Records with fewer than 15 pieces are dropped.
        if (pieces.size() < 15 || !file.isFile())
            continue;
        ib.size = file.size();
        m_infoblocks.push_back(std::move(ib));
    }
}

// A negative count adds nothing. The whole table is rewritten on each call.
quint64 ServentStore::addFoundHashes(const QString& userId, int count)
{
    quint64& n = m_found[userId];
    n += static_cast<quint64>(std::max(0, count));
    saveFound();
    return n;
}

void ServentStore::saveFound() const
{
    QByteArray out;
    for (auto it = m_found.cbegin(); it != m_found.cend(); ++it)
        out += common::toCp1251(it.key()) + '\t' + QByteArray::number(it.value()) + '\n';
    writeWhole(path(QStringLiteral("hashcounts.txt")), out);
}

void ServentStore::loadFound()
{
    for (const QByteArray& l : lines(path(QStringLiteral("hashcounts.txt")))) {
        const QList<QByteArray> f = l.split('\t');
        // Lines without exactly two fields are ignored; a count that does not parse becomes 0.
        if (f.size() == 2)
            m_found[common::fromCp1251(f[0])] = f[1].toULongLong();
    }
}

}  // namespace servent
