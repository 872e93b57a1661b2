// Chat data: the record's bytes, the ring and its recent lists, the channel table, the chat log file.
#include <QDir>
#include <QProcess>
#include <QSignalSpy>

#include "common/dates.h"
#include "common/errors.h"
#include "net/chatstore.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::qs;

namespace {

// Builds a line the way the network hands it over. Channel, ttl and relay time are still text, so
// StoreReceivedLine has to parse them and check their ranges. The sender and the relay time are
// the same in every test.
net::ReceivedLine line(quint32 number, int channel, const char* text = "hi", const char* type = "Mx",
                       const char* ttl = "0")
{
    net::ReceivedLine l;
    l.number = number;
    l.type = qs(type);
    l.channel = QString::number(channel);
    l.ttl = qs(ttl);
    l.senderId = QStringLiteral("AAAABBBBCCCC");
    l.senderName = QStringLiteral("Vasya");
    l.relayTime = QStringLiteral("77");
    l.text = qs(text);
    return l;
}

QByteArray pythonRecords()
{
    QProcess p;
    // The -I flag runs Python in isolated mode, which ignores the environment and user site
    // packages, so the output depends only on the script.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-I"), testsupport::sourcePath(QStringLiteral("tests/net/chatrecord_fixture.py"))});
    // A timeout or a nonzero exit is recorded as a failure, but whatever was printed is still
    // returned; the size check in the caller then stops the test.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

}  // namespace

TEST(ChatRecord, BytesMatchAnIndependentWriterBothWays)
{
    const QByteArray theirs = pythonRecords();
    // Two records back to back, each exactly kSize bytes with nothing between them, which is what
    // lets the checks below concatenate and step by kSize.
    ASSERT_EQ(theirs.size(), 2 * net::ChatRecord::kSize);

    net::ChatRecord a;
    // The first record holds values near the top of their ranges and the second a negative Number,
    // so sign and field width are checked in both directions.
    a.Number = 123456789012;
    a.Channel = 3;
    a.SenderId = QStringLiteral("AAAABBBBCCCC");
    a.Time = 45678.5;
    a.RelayTime = 4000000000u;
    a.Ttl = 65535;
    a.Encrypted = 1;
    a.Local = 1;
    a.Text = qs("Привет, чатлане!");
    net::ChatRecord b;
    b.Number = -5;
    b.Channel = 255;
    b.Time = 0.25;
    b.System = 1;
    b.Text = QString(300, QChar(0x44F));  // cut to 255
    EXPECT_EQ(a.toBytes() + b.toBytes(), theirs);

    // Reads the script's first record back; the second, read at offset kSize, must keep 255 of the
    // 300 characters the writer was given.
    const net::ChatRecord back = net::ChatRecord::fromBytes(theirs.constData());
    EXPECT_EQ(back.Number, a.Number);
    EXPECT_EQ(back.SenderId, a.SenderId);
    EXPECT_EQ(back.Time, a.Time);
    EXPECT_EQ(back.RelayTime, a.RelayTime);
    EXPECT_EQ(back.Text, a.Text);
    EXPECT_EQ(net::ChatRecord::fromBytes(theirs.constData() + net::ChatRecord::kSize).Text.size(), 255);
}

TEST(ChatStore, StoresALineInTheCurrentSlotAndCountsIt)
{
    common::FixedClock clock(QDateTime(QDate(2024, 4, 11), QTime(12, 0)));
    net::ChatStore store(clock);
    QSignalSpy counter(&store, &net::ChatStore::counterText);
    QSignalSpy stored(&store, &net::ChatStore::chatLineStored);
    // Type "SC" with ttl "600": the checks below show this type sets both System and Encrypted and
    // leaves Local clear, while Time comes from the clock rather than from the line.
    store.StoreReceivedLine(line(17, 3, "текст", "SC", "600"));

    const net::ChatRecord& r = store.ring().slot(1);
    EXPECT_EQ(r.Number, 17);
    EXPECT_EQ(r.Channel, 3);
    EXPECT_EQ(r.SenderId, QStringLiteral("AAAABBBBCCCC"));
    EXPECT_EQ(r.Time, common::toDaySerial(clock.now()));
    EXPECT_EQ(r.RelayTime, 77u);
    EXPECT_EQ(r.Ttl, 600);
    EXPECT_EQ(r.Text, qs("текст"));
    EXPECT_EQ(r.System, 1);
    EXPECT_EQ(r.Encrypted, 1);
    EXPECT_EQ(r.Local, 0);
    // The index names the slot the next line goes to, so after one line in slot 1 it is 2.
    EXPECT_EQ(store.ring().index(), 2);
    EXPECT_EQ(store.channels().entry(3).Posts, 1);
    EXPECT_EQ(store.channels().entry(3).New, 1);
    EXPECT_EQ(store.channelLastTime(3), r.Time);
    // After the slash the counter carries the stored line's number, 17.
    EXPECT_EQ(counter.value(0).value(0).toString(), QStringLiteral("000 / 17"));
    EXPECT_EQ(stored.size(), 1);
}

TEST(ChatStore, BadNumbersStoreNothing)
{
    net::ChatStore store;
    struct Case
    {
        int channel;
        const char* ttl;
    };
    // A ttl of 65536 and channel 256 are each one past the largest values used elsewhere in these
    // tests (65535 and 255); "-1" and "abc" are out of range or not numbers at all.
    for (const Case& c : {Case{1, "abc"}, Case{1, "65536"}, Case{1, "-1"}, Case{256, "0"}}) {
        EXPECT_THROW(store.StoreReceivedLine(line(1, c.channel, "x", "Mx", c.ttl)), common::Error) << c.ttl;
        // A rejected line must leave the ring as it was, with the index still 1 and slot 1 still
        // empty, so the checks run before anything is written.
        EXPECT_EQ(store.ring().index(), 1);
        EXPECT_EQ(store.ring().slot(1).Channel, 0);
    }
}

TEST(ChatStore, RecentListHoldsAChannelsLastNineLines)
{
    net::ChatStore store;
    using V = std::vector<quint32>;
    store.StoreReceivedLine(line(1, 4));
    EXPECT_EQ(store.recent().lines(4), V{1});
    for (quint32 n = 2; n <= 5; ++n)
        store.StoreReceivedLine(line(n, 4));
    // The second line takes the first line's position.
    EXPECT_EQ(store.recent().lines(4), (V{2, 3, 4, 5}));
    for (quint32 n = 6; n <= 30; ++n)
        store.StoreReceivedLine(line(n, 4));
    EXPECT_EQ(store.recent().lines(4), (V{22, 23, 24, 25, 26, 27, 28, 29, 30}));
    // count is expected to be ten while lines returns nine, so count is not the length of that
    // list.
    EXPECT_EQ(store.recent().count(4), 10);
}

TEST(ChatStore, RingWrapsAt2000AndARecentIndexMayGoStale)
{
    net::ChatStore store;
    store.StoreReceivedLine(line(1, 5, "first on 5"));
    for (quint32 n = 2; n <= 2000; ++n)
        store.StoreReceivedLine(line(n, 6));
    // 2000 stores fill slots 1..2000, and after the last one the index wraps from 2001 back to 1.
    EXPECT_EQ(store.ring().index(), 1);
    EXPECT_EQ(store.ring().slot(1).Channel, 0);  // the new current slot is marked empty
    store.StoreReceivedLine(line(2001, 7, "overwrites slot 1"));
    EXPECT_EQ(store.ring().index(), 2);
    ASSERT_EQ(store.recent().lines(5), std::vector<quint32>{1});
    EXPECT_EQ(store.ring().slot(1).Channel, 7);  // channel 5's list points at another channel's line
    EXPECT_EQ(store.ring().slot(2).Channel, 0);
}

TEST(ChatStore, ChatLogSurvivesARestart)
{
    testsupport::WorkDir dir;
    dir.makeDirs({QStringLiteral("pdata/logs")});
    {
        net::ChatStore store;
        EXPECT_EQ(store.LoadChatLog(), 0);
        EXPECT_EQ(store.ring().slot(1).Number, 1);  // no file: slot 1 is numbered 1 on channel 1
        EXPECT_EQ(store.ring().slot(1).Channel, 1);
        EXPECT_FALSE(store.SaveChatLog());  // nothing stored, nothing written
        EXPECT_FALSE(QFile::exists(QStringLiteral("pdata/logs/chatlog.dat")));
        // Each line's text is its own number and the channel cycles 2, 3, 1, so the file holds
        // lines from several channels.
        for (quint32 n = 1; n <= 2005; ++n)
            store.StoreReceivedLine(line(n, 1 + n % 3, qPrintable(QString::number(n))));
        EXPECT_TRUE(store.SaveChatLog());
    }
    EXPECT_EQ(dir.readFile(QStringLiteral("pdata/logs/chatlog.dat")).size(), 1999 * net::ChatRecord::kSize);
    net::ChatStore again;
    ASSERT_EQ(again.LoadChatLog(), 1999);
    // Oldest first; the ring goes on after the last record instead of over the first.
    EXPECT_EQ(again.ring().slot(1).Number, 7);
    EXPECT_EQ(again.ring().slot(1999).Number, 2005);
    EXPECT_EQ(again.ring().index(), 2000);
    again.StoreReceivedLine(line(2006, 1));
    EXPECT_EQ(again.ring().slot(1999).Number, 2005);
    EXPECT_EQ(again.ring().slot(2000).Number, 2006);

    // A cut file gives the whole records it has.
    dir.writeFile(QStringLiteral("pdata/logs/chatlog.dat"),
                  dir.readFile(QStringLiteral("pdata/logs/chatlog.dat")).left(2 * net::ChatRecord::kSize + 100));
    net::ChatStore cut;
    // At 2 × kSize + 100 bytes, the trailing 100 bytes are less than one record and are dropped.
    EXPECT_EQ(cut.LoadChatLog(), 2);
}

TEST(ChatStore, ListChatLogsShowsTheNamesOrTheLastOnesHexNumber)
{
    testsupport::WorkDir dir;
    dir.writeFile(QStringLiteral("pdata/logs/chatlog.dat"), "x");
    dir.writeFile(QStringLiteral("pdata/logs/daybase.dat"), "x");
    dir.writeFile(QStringLiteral("pdata/logs/notes.txt"), "x");
    net::ChatStore store;
    // notes.txt is left out, and every listed name is followed by " / ", the last one included.
    EXPECT_EQ(store.ListChatLogs(), QStringLiteral("chatlog.dat / daybase.dat / "));
    dir.writeFile(QStringLiteral("pdata/logs/fedcba.dat"), "x");
    // Once a .dat file with a hex name is present, the result is no longer a list of names but
    // that name read as hexadecimal and printed in decimal.
    EXPECT_EQ(store.ListChatLogs(), QString::number(0xfedcba));
}

TEST(ChannelTable, NamesDescriptionsAndSort)
{
    for (int row = 1; row <= net::kNamedChannels; ++row) {
        EXPECT_FALSE(net::ChannelTable::name(row).isEmpty());
        // Lengths are QString sizes in UTF-16 units, so each Cyrillic letter in a description
        // counts as one.
        EXPECT_LE(net::ChannelTable::name(row).size(), 20);
        EXPECT_FALSE(net::ChannelTable::description(row).isEmpty()) << row;
        EXPECT_LE(net::ChannelTable::description(row).size(), 40) << row;
    }
    EXPECT_EQ(net::ChannelTable::name(26), QStringLiteral("Bussines"));
    EXPECT_EQ(net::ChannelTable::description(26), qs("Бизнес, рынки, тенденции"));
    EXPECT_EQ(net::ChannelTable::description(57), qs("Разговоры о погоде"));

    net::ChannelTable t;
    t.InitChannelTable();
    EXPECT_EQ(t.entry(57).Name, QStringLiteral("Pogoda"));
    t.entry(2).Posts = 50;
    t.entry(9).Posts = 3;
    t.entry(40).Posts = 7;
    t.entry(57).Posts = 5;
    // From entry 5 on, entries go by Posts descending: channel 40 with 7, 57 with 5, 9 with 3,
    // then channel 5 leads those with none. Entry 2's 50 posts do not move it out of the fixed
    // first four.
    t.SortChannelTable();
    EXPECT_EQ(t.entry(2).Channel, 2);  // entries 1..4 stay
    EXPECT_EQ(t.entry(5).Channel, 40);
    EXPECT_EQ(t.entry(6).Channel, 57);
    EXPECT_EQ(t.entry(7).Channel, 9);
    EXPECT_EQ(t.entry(8).Channel, 5);
}
