// The 48-byte found-hash record and the "newhashs\" table files made of them.
#pragma once

#include "common/hex128.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

namespace mining {

using common::Words128;

// One slot of the found-hash table as stored: little-endian, no padding.
//   0 Key (16: W0..W3)  16 Hash (16)  32 FoundAt (8: day serial)  40 reserved (8, zero)
struct FoundHashRecord
{
    static constexpr int kSize = 48;

    Words128 Key{};
    Words128 Hash{};
    double FoundAt = 0;
    std::array<uint8_t, 8> Reserved{};

    // The first two reserved bytes as the coin generator keeps them.
    uint16_t tag() const { return uint16_t(Reserved[0] | Reserved[1] << 8); }

    void toBytes(char* out48) const;
    static FoundHashRecord fromBytes(const char* in48);

    bool operator==(const FoundHashRecord&) const = default;
};

// "newhashs\" as the programs join it; pass joined literals through common::dataPath.
inline const QString kFoundHashFolder = QStringLiteral("newhashs\\");

// "h_" + Hex128 of the key counter the file was begun with.
QString FoundHashTableName(const Words128& key);
// The relative path of that table file: newhashs/h_<32 digits>.dat
QString FoundHashTablePath(const Words128& key);

// Writes count records to the device at its current position. A short or failed
// write raises common::Error naming `what` (the file).
void writeFoundHashRecords(QIODevice& device, const FoundHashRecord* records, qsizetype count, const QString& what);

// Writes count records into the file at record number recordNo; newFile creates the
// file or empties an existing one first. Failures raise common::Error.
void WriteFoundHashRecords(const QString& path, bool newFile, qint64 recordNo, const FoundHashRecord* records,
                           qsizetype count);

// Reads whole records from a device in large chunks. An incomplete last record is
// not returned; trailingBytes() tells how many bytes it had.
class FoundHashReader
{
public:
    explicit FoundHashReader(QIODevice& device, qsizetype chunkRecords = 4096);

    // The next record; false at the end of the data or after a read error.
    bool next(FoundHashRecord& out);
    // The raw 48 bytes of the next record, valid until the following call; nullptr at the end.
    const char* nextRaw();

    qint64 recordsRead() const { return m_records; }
    qint64 trailingBytes() const { return m_trailing; }
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }

private:
    bool refill();

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    qint64 m_records = 0;
    qint64 m_trailing = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    QString m_error;
};

}  // namespace mining
