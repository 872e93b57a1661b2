// Found-hash records: the 48-byte layout, table file names, writing and reading.
#include "mining/foundhash.h"

#include "common/errors.h"
#include "tests/support/workdir.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace mining;

namespace {

// Gives each field values that differ with n; word 1 of the key repeats n's low hex digit eight
// times, and FoundAt is 45393.5 + n.
FoundHashRecord sample(uint32_t n)
{
    FoundHashRecord r;
    r.Key = {n, 0x11111111u * (n & 0xF), 2, 0x80000000u};
    r.Hash = {0xA0A0A0A0u + n, 1, 0, 0x0000FFFFu};
    r.FoundAt = 45393.5 + n;
    return r;
}

// A device that accepts a few bytes and then fails, like a full disk.
class FailingDevice : public QIODevice
{
public:
    // The device opens itself write-only, so writes are accepted as soon as it is built.
    explicit FailingDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Accepts at most the remaining capacity, so a write can come back short; once the capacity is
    // used up, each write fails with an error string.
    qint64 writeData(const char*, qint64 len) override
    {
        if (m_capacity <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = qMin(len, m_capacity);
        m_capacity -= n;
        return n;
    }

private:
    qint64 m_capacity;
};

}  // namespace

TEST(FoundHashRecord, ByteLayout)
{
    FoundHashRecord r = sample(1);
    r.Reserved[0] = 0x34;
    r.Reserved[1] = 0x12;
    char b[48];
    // Key in bytes 0 to 15 as four little-endian words, hash in 16 to 31, FoundAt as a double in
    // 32 to 39, Reserved in 40 to 47.
    r.toBytes(b);
    const QByteArray bytes(b, 48);
    EXPECT_EQ(bytes.left(16).toHex(), QByteArray("01000000111111110200000000000080"));
    EXPECT_EQ(bytes.mid(16, 16).toHex(), QByteArray("a1a0a0a00100000000000000ffff0000"));
    double t;
    std::memcpy(&t, b + 32, 8);  // little-endian machine: the day serial as stored
    EXPECT_EQ(t, 45394.5);
    EXPECT_EQ(bytes.mid(40).toHex(), QByteArray("3412000000000000"));
    // Reserved bytes 0x34 and 0x12 read back as tag 0x1234, low byte first.
    EXPECT_EQ(r.tag(), 0x1234);
    EXPECT_EQ(FoundHashRecord::fromBytes(b), r);
}

TEST(FoundHashRecord, TableFileNames)
{
    const common::Words128 key = {0x0000ABCDu, 3, 0, 0};
    // The name prints words 3 down to 0 as 8 uppercase hex digits each: 00000000, 00000000,
    // 00000003, 0000ABCD.
    EXPECT_EQ(FoundHashTableName(key), QStringLiteral("h_0000000000000000000000030000ABCD"));
    EXPECT_EQ(FoundHashTablePath(key), QStringLiteral("newhashs/h_0000000000000000000000030000ABCD.dat"));
}

TEST(FoundHashFile, NewFileThenAppendAtRecordNumber)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("newhashs")});
    const QString path = FoundHashTablePath({1, 0, 0, 0});
    std::vector<FoundHashRecord> table;
    for (uint32_t i = 0; i < 257; ++i)
        table.push_back(sample(i));

    WriteFoundHashRecords(path, true, 0, table.data(), 257);
    // Appending three records at record number 257 makes 260 records of 48 bytes.
    WriteFoundHashRecords(path, false, 257, table.data(), 3);
    EXPECT_EQ(QFile(path).size(), 260 * 48);
    // Writing again at an earlier record overwrites in place; newFile empties.
    WriteFoundHashRecords(path, false, 1, table.data() + 5, 1);
    EXPECT_EQ(QFile(path).size(), 260 * 48);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // With 7-byte chunks every 48-byte record spans several reads.
    FoundHashReader reader(f, 7);  // small chunks: records straddle chunk edges
    std::vector<FoundHashRecord> back;
    FoundHashRecord r;
    while (reader.next(r))
        back.push_back(r);
    ASSERT_EQ(back.size(), 260u);
    EXPECT_EQ(back[0], table[0]);
    EXPECT_EQ(back[1], table[5]);
    EXPECT_EQ(back[256], table[256]);
    // The appended records were table[0] to table[2], so record 259 is table[2].
    EXPECT_EQ(back[259], table[2]);
    EXPECT_EQ(reader.trailingBytes(), 0);
    EXPECT_FALSE(reader.failed());
    f.close();

    // Writing with newFile truncates, leaving only the two new records.
    WriteFoundHashRecords(path, true, 0, table.data(), 2);
    EXPECT_EQ(QFile(path).size(), 2 * 48);
}

TEST(FoundHashFile, ReaderStopsAtTheLastWholeRecord)
{
    struct Case
    {
        int bytes;
        int records;
        int trailing;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{20, 0, 20}, Case{48, 1, 0}, Case{4096, 85, 16}, Case{48 * 9 + 47, 9, 47}}) {
        QByteArray data(c.bytes, 'x');
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        FoundHashReader reader(buf, 4);
        int n = 0;
        // nextRaw only counts whole records and ignores their content, so filler bytes are enough.
        while (reader.nextRaw())
            ++n;
        EXPECT_EQ(n, c.records) << c.bytes;
        EXPECT_EQ(reader.recordsRead(), c.records);
        EXPECT_EQ(reader.trailingBytes(), c.trailing) << c.bytes;
    }
}

TEST(FoundHashFile, FailuresAreReported)
{
    FailingDevice dev(100);
    const FoundHashRecord recs[3] = {sample(1), sample(2), sample(3)};
    try {
        // Three records need 144 bytes but the device takes only 100, so the write raises an error
        // that names the given path.
        writeFoundHashRecords(dev, recs, 3, QStringLiteral("newhashs/h_x.dat"));
        FAIL() << "a short write must raise";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("newhashs/h_x.dat")));
    }

    testsupport::WorkDir wd;  // no newhashs folder: the program creates no folders
    // The fresh working directory has no newhashs folder, so writing the table file throws.
    EXPECT_THROW(WriteFoundHashRecords(FoundHashTablePath({}), true, 0, recs, 1), common::Error);
}
