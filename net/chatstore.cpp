// ChatStore: storing received lines and the chat log file.
#include "net/chatstore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "common/dates.h"
#include "common/errors.h"
#include "common/paths.h"

namespace net {

ChatStore::ChatStore(const common::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_channels.InitChannelTable();
}

QString ChatStore::chatLogPath()
{
    return common::dataPath(common::folders::PData + QStringLiteral("\\logs\\chatlog.dat"));
}

QString ChatStore::logsFolder() { return common::dataPath(common::folders::PData + QStringLiteral("\\logs\\")); }

double ChatStore::channelLastTime(int channel) const
{
    // A channel outside 0..kChannelCount−1 gives 0 rather than reading past the array.
    return channel >= 0 && channel < kChannelCount ? m_lastTime[static_cast<size_t>(channel)] : 0;
}

void ChatStore::StoreReceivedLine(const ReceivedLine& line)
{
    // All three conversions run before anything is written, so a bad field leaves the ring, the
    // counters and the dirty flag as they were.
    const quint16 channel = toUInt16(line.channel, QStringLiteral("канал"));
    const quint16 ttl = toUInt16(line.ttl, QStringLiteral("TTL"));
    const quint32 relayTime = toUInt32(line.relayTime, QStringLiteral("время ретрансляции"));
    if (channel >= kChannelCount)
        throw common::RangeError(QStringLiteral("канал %1 вне диапазона 0..255").arg(channel));

    const double now = common::toDaySerial(m_clock.now());
    // The line overwrites the ring's current slot; advance() further down moves on, so the next
    // line goes into the following slot.
    const int index = m_ring.index();
    ChatRecord& r = m_ring.slot(index);
    r.System = line.system();
    r.Local = line.local();
    r.Encrypted = line.encrypted();
    r.Number = line.number;
    r.Channel = channel;
    r.SenderId = line.senderId.left(12);
    r.Time = now;
    r.RelayTime = relayTime;
    r.Ttl = ttl;
    r.Text = line.text.left(255);
    // The ring index is recorded under the channel; ShowChannel reads these indices back to list a
    // channel's history.
    m_recent.append(channel, static_cast<quint32>(index));
    emit counterText(QStringLiteral("000 / ") + QString::number(line.number));
    // Counted on the entry that names the channel, wherever sorting has put it.
    const int entry = m_channels.entryOf(channel);
    ChannelEntry& e = m_channels.entry(entry);
    ++e.Posts;
    ++e.New;
    m_lastTime[channel] = now;
    emit channelCountsChanged(entry);
    // The signal gets a copy of the record and the index it was written to, taken before the ring
    // moves on.
    const ChatRecord stored = r;
    m_ring.advance();
    m_dirty = true;
    emit chatLineStored(stored, index);
}

int ChatStore::LoadChatLog(const QString& path)
{
    if (!QFile::exists(path)) {
        // With no file, slot 1 is seeded with number 1 and channel 1, the ring index stays as it
        // is, and 0 is returned.
        m_ring.slot(1).Number = 1;
        m_ring.slot(1).Channel = 1;
        return 0;
    }
    const QVector<ChatRecord> records = readChatLog(path, kChatRingSize);
    const int n = static_cast<int>(records.size());
    for (int i = 0; i < n; ++i)
        m_ring.slot(i + 1) = records[i];
    // Writing resumes right after the last record read: 5 records give slot 6. When exactly
    // kChatRingSize records were read, n % kChatRingSize + 1 is 1, so the oldest record is
    // overwritten first.
    m_ring.setIndex(n % kChatRingSize + 1);
    // A freshly loaded log counts as saved, so SaveChatLog does nothing until a new line is
    // stored.
    m_dirty = false;
    return n;
}

QVector<ChatRecord> ChatStore::readChatLog(const QString& path, qsizetype limit)
{
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("Не удалось открыть файл ") + path + QStringLiteral(": ") + f.errorString());
    // With a limit, at most limit records' worth of bytes is read; a negative limit reads the
    // whole file.
    const QByteArray bytes = limit < 0 ? f.readAll() : f.read(qint64(ChatRecord::kSize) * limit);
    // A partial record at the end (a cut file) is left out.
    const qsizetype n = bytes.size() / ChatRecord::kSize;
    QVector<ChatRecord> records;
    records.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        records << ChatRecord::fromBytes(bytes.constData() + i * ChatRecord::kSize);
    return records;
}

bool ChatStore::SaveChatLog(const QString& path)
{
    // Returns false without touching the file when nothing was stored since the last load or save.
    if (!m_dirty)
        return false;
    QByteArray bytes;
    bytes.reserve(qsizetype(ChatRecord::kSize) * kChatRingSize);
    // Oldest first: the slot written next holds the oldest line once the ring is full.
    for (int k = 0; k < kChatRingSize; ++k) {
        // Slots are numbered from 1, and k = 0 starts at the current index. With index 3 the order
        // is 3, 4, …, kChatRingSize, 1, 2.
        const ChatRecord& r = m_ring.slot((m_ring.index() - 1 + k) % kChatRingSize + 1);
        // Slots whose Channel is 0 are left out of the file.
        if (r.Channel != 0)
            bytes += r.toBytes();
    }
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves the old log in place.
    // m_dirty stays set after a throw, so a later save tries again.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw common::Error(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ")
                            + f.errorString());
    m_dirty = false;
    return true;
}

QString ChatStore::ListChatLogs() const
{
    const QStringList names =
        QDir(logsFolder()).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name).mid(0, 16);
    QString caption;
    for (const QString& n : names)
        caption += n + QStringLiteral(" / ");
    if (!names.isEmpty()) {
        bool ok = false;
        // The number is read from the last of the kept names; "00001a.dat" gives "00001a", which
        // is 26, and that replaces the whole caption.
        const qint64 number = names.last().left(6).toLongLong(&ok, 16);
        if (ok && names.last().size() >= 6)
            caption = QString::number(number);
    }
    return caption;
}

}  // namespace net
