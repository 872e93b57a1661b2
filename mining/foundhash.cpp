// Found-hash records: byte layout, table file names, writing and chunked reading.
#include "mining/foundhash.h"

#include "common/errors.h"
#include "common/paths.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace mining {

// Every word is written little-endian. FoundAt is written through its raw IEEE bits, so the double
// round-trips exactly. The reserved bytes are copied as they are. out must hold 48 bytes.
void FoundHashRecord::toBytes(char* out) const
{
    for (size_t w = 0; w < 4; ++w) {
        qToLittleEndian<quint32>(Key[w], out + 4 * w);
        qToLittleEndian<quint32>(Hash[w], out + 16 + 4 * w);
    }
    quint64 bits;
    std::memcpy(&bits, &FoundAt, 8);
    qToLittleEndian<quint64>(bits, out + 32);
    std::memcpy(out + 40, Reserved.data(), 8);
}

// Inverse of toBytes; in must point at 48 readable bytes.
FoundHashRecord FoundHashRecord::fromBytes(const char* in)
{
    FoundHashRecord r;
    for (size_t w = 0; w < 4; ++w) {
        r.Key[w] = qFromLittleEndian<quint32>(in + 4 * w);
        r.Hash[w] = qFromLittleEndian<quint32>(in + 16 + 4 * w);
    }
    const quint64 bits = qFromLittleEndian<quint64>(in + 32);
    std::memcpy(&r.FoundAt, &bits, 8);
    std::memcpy(r.Reserved.data(), in + 40, 8);
    return r;
}

QString FoundHashTableName(const Words128& key) { return QStringLiteral("h_") + common::Hex128(key); }

QString FoundHashTablePath(const Words128& key)
{
    return common::dataPath(kFoundHashFolder + FoundHashTableName(key) + QStringLiteral(".dat"));
}

// All records are serialised into one buffer and written with a single call, so any write shorter
// than count × 48 bytes raises. With count 0 nothing is written and nothing raises.
void writeFoundHashRecords(QIODevice& device, const FoundHashRecord* records, qsizetype count, const QString& what)
{
    QByteArray bytes(count * FoundHashRecord::kSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        records[i].toBytes(bytes.data() + i * FoundHashRecord::kSize);
    if (device.write(bytes) != bytes.size())
        throw common::Error(QStringLiteral("Ошибка записи файла %1: %2").arg(what, device.errorString()));
}

// Without newFile the file opens read-write, so existing records stay. Writing starts at byte
// recordNo × 48 (recordNo 257 starts at byte 12336) and may overwrite or extend the file. The
// flush result is checked so a buffered write failure is reported here.
void WriteFoundHashRecords(const QString& path, bool newFile, qint64 recordNo, const FoundHashRecord* records,
                           qsizetype count)
{
    QFile file(path);
    const QIODevice::OpenMode mode = newFile ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite;
    if (!file.open(mode))
        throw common::Error(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    if (!file.seek(recordNo * FoundHashRecord::kSize))
        throw common::Error(QStringLiteral("Ошибка записи файла %1: %2").arg(path, file.errorString()));
    writeFoundHashRecords(file, records, count, path);
    if (!file.flush())
        throw common::Error(QStringLiteral("Ошибка записи файла %1: %2").arg(path, file.errorString()));
}

// The buffer always holds whole records: chunkRecords below 1 is raised to 1, and the default 4096
// gives 196608 bytes.
FoundHashReader::FoundHashReader(QIODevice& device, qsizetype chunkRecords)
    : m_device(device), m_buffer(qMax<qsizetype>(chunkRecords, 1) * FoundHashRecord::kSize, Qt::Uninitialized)
{ }

// Reads until the buffer is full or the device reports its end or an error; a negative read marks
// failure and also ends reading. Returns whether at least one whole record is buffered. For
// example, 100 bytes of data yield two records; refill then keeps 4 bytes, reaches the end and
// sets trailing to 4.
bool FoundHashReader::refill()
{
    // Keep the incomplete tail of the last chunk in front of the next one.
    const qsizetype keep = m_end - m_pos;
    if (keep > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, static_cast<size_t>(keep));
    m_pos = 0;
    m_end = keep;
    while (!m_atEnd && m_end < m_buffer.size()) {
        const qint64 n = m_device.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n < 0) {
            m_failed = true;
            m_error = m_device.errorString();
            m_atEnd = true;
        } else if (n == 0) {
            m_atEnd = true;
        } else {
            m_end += n;
        }
    }
    if (m_atEnd && m_end < FoundHashRecord::kSize)
        m_trailing = m_end;
    return m_end >= FoundHashRecord::kSize;
}

// The pointer aims into the buffer, which the next refill shifts, so it stays valid only until the
// next call.
const char* FoundHashReader::nextRaw()
{
    if (m_end - m_pos < FoundHashRecord::kSize && !refill())
        return nullptr;
    const char* p = m_buffer.constData() + m_pos;
    m_pos += FoundHashRecord::kSize;
    ++m_records;
    return p;
}

bool FoundHashReader::next(FoundHashRecord& out)
{
    const char* p = nextRaw();
    if (!p)
        return false;
    // fromBytes copies the bytes out, so the returned record outlives the buffer.
    out = FoundHashRecord::fromBytes(p);
    return true;
}

}  // namespace mining
