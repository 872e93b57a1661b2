// The standalone servent with real terminals (the network half of Norvane) on loopback: relaying, presence,
// infoblocks, clusters, key groups, registration, program update, a client that stops reading, bad input.
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>

#include "common/guard.h"
#include "common/hex128.h"
#include "common/paths.h"
#include "knowledge/editsession.h"
#include "knowledge/infoblocktable.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/sections.h"
#include "net/chatstore.h"
#include "servent/keycheck.h"
#include "servent/servent.h"
#include "tests/net/net_test_util.h"
#include "tests/net/terminal_util.h"
#include "tests/support/workdir.h"

using nettest::cp;
using nettest::qs;
using nettest::Terminal;

namespace {

// Fixture giving each test a fresh work folder and a servent started from `options`. The servent's
// log lines are collected so tests can wait on them, and any error box raised during the test
// fails it in TearDown.
class ServentTest : public ::testing::Test
{
protected:
    // Tests create folders here and read back the files that terminals and the servent write, such
    // as baseib/<inib>.iba.
    testsupport::WorkDir dir;
    // Every logLine the servent emits, in arrival order; waitLog searches it and dump prints it
    // when an assertion fails.
    QStringList log;
    // Texts passed to the error handler while the test runs; TearDown expects this list to stay
    // empty.
    QStringList errorBoxes;
    // Routes error texts into errorBoxes for as long as the fixture lives.
    common::ScopedErrorHandler errors{[this](const QString& e) { errorBoxes << e; }};
    // A test may change fields here (unreadCap, updateFile), then reset the servent and call
    // start() again to apply them.
    servent::ServentOptions options;
    // Reset before start() so that only one servent holds the data folder at a time, as the
    // restart tests do.
    std::unique_ptr<servent::Servent> servent;

    void SetUp() override
    {
        // Creates base, baseib and pdata/logs before the servent or any terminal runs.
        dir.makeDirs({QStringLiteral("base"), QStringLiteral("baseib"), QStringLiteral("pdata/logs")});
        // Port 0 lets the system pick a free port, which terminals and raw sockets read back
        // through servent->port().
        options.port = 0;
        // Keeping data under the work folder means message numbers, clusters and the servent's ib
        // copies survive a restart within one test, but no state carries over between tests.
        options.dataFolder = dir.path() + QStringLiteral("/servent-data");
        options.transferIdleMs = 300;
        start();
    }
    // Any error box fails the test and prints every collected error text, one per line.
    void TearDown() override { EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString(); }

    void start()
    {
        // Builds a new servent from the current options on every call, so option changes take
        // effect at each restart.
        servent = std::make_unique<servent::Servent>(options);
        // Connected before start() so that lines logged during startup are captured too.
        QObject::connect(servent.get(), &servent::Servent::logLine, [this](const QString& l) { log << l; });
        QString error;
        // An ASSERT inside a helper returns only from start(); when called from SetUp, gtest then
        // skips the test body.
        ASSERT_TRUE(servent->start(error)) << error.toStdString();
    }
    std::unique_ptr<Terminal> terminal(const char* id, const char* nick, int colour = 1)
    {
        // Each terminal is given the servent's current port, so terminals made after a restart
        // reach the new servent.
        auto t =
            std::make_unique<Terminal>(QString::fromLatin1(id), QString::fromLatin1(nick), 3, servent->port(), colour);
        // EXPECT rather than ASSERT: the terminal is still returned, and the test's later waits
        // report what went wrong.
        EXPECT_TRUE(t->connectNow());
        return t;
    }
    bool waitLog(const QString& part)
    {
        // Substring match over all lines logged so far, polled for up to 30 s; returns false on
        // timeout, and callers wrap it in ASSERT.
        return QTest::qWaitFor([&] { return !log.filter(part).isEmpty(); }, 30000);
    }
    static const net::NodeEntry* online(Terminal& t, const QString& login)
    {
        // Node slots are numbered 1 to kNodeTableSize inclusive. Returns the first slot whose
        // Login matches; callers later read Name from the same entry to see it turn "OFFLINE".
        for (int i = 1; i <= net::kNodeTableSize; ++i)
            if (t.network->peers().node(i).Login == login)
                return &t.network->peers().node(i);
        return nullptr;
    }
    // Used as the failure message so a failed wait shows everything the servent logged.
    QString dump() const { return log.join(QLatin1Char('\n')); }
};

// Keys whose hash reaches (or stays below) a level, found by trying keys in order.
QStringList keysAt(int minLevel, bool valid, int count, quint32 from)
{
    // Walks candidate keys upward from `from`, keeping those whose check against minLevel equals
    // `valid`, until `count` are found. It relies on enough matching keys existing above `from`.
    servent::KeyChecker checker;
    QStringList keys;
    // The loop condition is on the number of keys found, not on k, so the search range is
    // open-ended.
    for (quint32 k = from; keys.size() < count; ++k) {
        // Uppercase hex without leading zeros; for example 0x1000 gives "1000".
        const QString text = QString::number(k, 16).toUpper();
        if (checker.check(text).valid(minLevel) == valid)
            keys << text;
    }
    return keys;
}

}  // namespace

// Three lines from A reach both terminals with equal, consecutive servent numbers, and numbering
// continues past the last number after the servent restarts.
TEST_F(ServentTest, ChatLinesReachEveryTerminalAsEightFieldLinesNumberedOneByOne)
{
    auto a = terminal("AAAA00000001", "alice", 2);
    auto b = terminal("BBBB00000002", "boris", 5);
    // Channel 3 and TTL 600 come back in each received line as the strings "3" and "600".
    a->network->chat().CurrentChannel = 3;
    a->sender().TtlSeconds = 600;
    for (int i = 1; i <= 3; ++i)
        a->sender().SendChatMessage(qs("строка %1").arg(i));
    // The sender waits for its own lines as well, because A's shown copies carry the same numbers
    // as B's.
    ASSERT_TRUE(b->waitShown(3));
    ASSERT_TRUE(a->waitShown(3));
    for (int i = 0; i < 3; ++i) {
        const net::ReceivedLine& l = b->shown[i];
        EXPECT_EQ(l.text, qs("строка %1").arg(i + 1));
        // Consecutive numbering: if the first line got 41, the next ones get 42 and 43.
        EXPECT_EQ(l.number, b->shown[0].number + static_cast<quint32>(i));
        EXPECT_EQ(l.type, QStringLiteral("Mx"));
        EXPECT_EQ(l.channel, QStringLiteral("3"));
        EXPECT_EQ(l.ttl, QStringLiteral("600"));
        EXPECT_EQ(l.senderId, QStringLiteral("AAAA00000001"));
        EXPECT_EQ(l.senderName, QStringLiteral("alice"));
        EXPECT_EQ(a->shown[i].number, l.number);
    }
    // B stored them in its ring with the servent's numbers.
    EXPECT_EQ(b->network->chat().ring().slot(3).Number, b->shown[2].number);

    // Numbers go on rising after a restart.
    const quint32 last = b->shown[2].number;
    // Terminals go first, then the servent; start() reopens the same data folder.
    a.reset();
    b.reset();
    servent.reset();
    start();
    auto c = terminal("CCCC00000003", "vera");
    c->sender().SendChatMessage(QStringLiteral("again"));
    ASSERT_TRUE(c->waitShown(1));
    // Only "greater" is checked, so numbers may skip after a restart but never repeat.
    EXPECT_GT(c->shown[0].number, last);
}

// The servent relays an over-long line cut short, and the sender's own copy shows exactly what the
// others received.
TEST_F(ServentTest, AMessageAsLongAsTheInputBoxAllowsArrivesCutToWhatATerminalSplits)
{
    auto a = terminal("AAAA00000001", "alice");
    auto b = terminal("BBBB00000002", "boris");
    // 255 characters of text put the whole line well past 255 bytes.
    const QString text = qs("длинное сообщение ").repeated(15).left(255);
    // "длинное сообщение " is 18 characters; 15 repeats give 270, and left(255) keeps 255 of them.
    a->sender().SendChatMessage(text);
    ASSERT_TRUE(b->waitShown(1)) << dump().toStdString();
    ASSERT_TRUE(a->waitShown(1));
    const QString got = b->shown[0].text;
    EXPECT_GT(got.size(), 150);
    EXPECT_TRUE(text.startsWith(got));
    EXPECT_EQ(a->shown[0].text, got);  // the sender sees what the others got
}

// The servent logs greetings and departures, and B's node table shows others arriving and later
// going OFFLINE.
TEST_F(ServentTest, GreetingsAndFarewellsShowWhoIsOnline)
{
    auto a = terminal("AAAA00000001", "alice", 2);
    // Waiting for A's greeting ensures A is registered before B arrives, so B learns of A from the
    // table sent on arrival.
    ASSERT_TRUE(waitLog(QStringLiteral("alice (AAAA00000001) greets")));
    auto b = terminal("BBBB00000002", "boris", 5);
    // B hears of A with the table it was sent on arrival, A of B as it arrives.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return online(*b, QStringLiteral("alice")) && online(*a, QStringLiteral("boris")); }, 30000));
    // Id and colour at B match what A connected with (colour 2).
    EXPECT_EQ(online(*b, QStringLiteral("alice"))->PeerId, QStringLiteral("AAAA00000001"));
    EXPECT_EQ(online(*b, QStringLiteral("alice"))->Colour, 2);
    EXPECT_EQ(b->network->peers().NodeCount(), 2);
    EXPECT_EQ(b->network->peers().known(1).Status, QLatin1Char('L'));

    // Farewell: A goes offline for B.
    a->connection().setConnectDown(false);
    // The test expects this to produce a "says goodbye" log line, while the abort below produces
    // "disconnected".
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return online(*b, QStringLiteral("alice"))->Name == QLatin1String("OFFLINE"); }, 30000));
    EXPECT_EQ(b->network->peers().NodeCount(), 1);
    ASSERT_TRUE(waitLog(QStringLiteral("alice (AAAA00000001) says goodbye")));

    // A connection that just breaks counts as leaving too.
    auto c = terminal("CCCC00000003", "vera");
    ASSERT_TRUE(QTest::qWaitFor([&] { return online(*b, QStringLiteral("vera")) != nullptr; }, 30000));
    // abort() drops the socket at once without a farewell; the servent must still mark vera
    // OFFLINE for B.
    c->connection().ClientSocket1()->abort();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return online(*b, QStringLiteral("vera"))->Name == QLatin1String("OFFLINE"); }, 30000));
    EXPECT_TRUE(waitLog(QStringLiteral("vera (CCCC00000003) disconnected")));
}

// A login stays online at B while any of its connections remains; it goes OFFLINE only when the
// last one closes.
TEST_F(ServentTest, ANodeOnlineTwiceStaysOnlineWhileOneOfItsConnectionsRemains)
{
    // Two guests of one machine, or a terminal back before its old connection was noticed gone.
    auto first = terminal("AAAA00000001", "alice");
    // The same id and nick as `first`, connected as a separate session.
    auto second = terminal("AAAA00000001", "alice");
    auto b = terminal("BBBB00000002", "boris");
    ASSERT_TRUE(QTest::qWaitFor([&] { return online(*b, QStringLiteral("alice")) != nullptr; }, 30000));
    // Dropping one of the two connections logs a disconnect but must not take alice offline.
    first->connection().ClientSocket1()->abort();
    ASSERT_TRUE(waitLog(QStringLiteral("alice (AAAA00000001) disconnected")));
    // A line from the remaining connection reaching B shows the servent still relays for it.
    second->sender().SendChatMessage(QStringLiteral("still online"));
    ASSERT_TRUE(b->waitShown(1));
    EXPECT_EQ(online(*b, QStringLiteral("alice"))->Name, QStringLiteral("alice"));
    // Destroying the last connection is what turns alice OFFLINE.
    second.reset();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return online(*b, QStringLiteral("alice"))->Name == QLatin1String("OFFLINE"); }, 30000));
}

// An infoblock header plus its raw bytes from A is stored by the servent, offered to B and saved
// there byte for byte. A later raw client is offered the same infoblock.
TEST_F(ServentTest, APublishedInfoblockIsOfferedToTheOthersAndArrivesByteExact)
{
    knowledge::InfoblockTable table;
    table.openOrCreate();
    auto a = terminal("AAAA00000001", "alice");
    auto b = terminal("BBBB00000002", "boris");
    // Only B gets a table, so only B records the arriving infoblock.
    b->network->setInfoblockTable(&table);
    // Both sessions must be registered before publishing, so B is present to be offered the
    // infoblock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return servent->sessionCount() == 2; }, 30000));
    QByteArray bytes = cp("<p>Привет, база!</p>");
    // The body contains zero bytes and non-text values, and at over 5000 bytes cannot arrive in a
    // single read.
    for (int i = 0; i < 5000; ++i)
        bytes += char(i * 7);  // binary and larger than one read
    // The publish message: id, identifier, size, author, editor, section, name, copyright,
    // created, updated, link, tags, access, marks, hash.
    const QByteArray publish = "infoblock#12#q1w2e3r4t5#" + QByteArray::number(bytes.size())
        + cp("#1#1#news.nrv#Новости дня#no copyright#45393.50000#45394.25000#htap://x##all#none#none#");
    // The size field equals bytes.size(), which is how the servent knows where the raw body that
    // follows ends.
    a->connection().send(publish);
    // The header and body go out as two separate sends, so the servent has to join them by the
    // declared size.
    a->connection().send(bytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.recordCount() == 1; }, 30000)) << dump().toStdString();
    // Relative path: the test expects B's copy in the working folder's baseib.
    QFile received(QStringLiteral("baseib/q1w2e3r4t5.iba"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), bytes);
    table.goTo(1);
    const knowledge::InfoblockRecord r = table.current();
    EXPECT_EQ(r.inib, QStringLiteral("q1w2e3r4t5"));
    EXPECT_EQ(r.id, QStringLiteral("12"));
    EXPECT_EQ(r.typeIB, QStringLiteral("0"));
    EXPECT_EQ(r.creater, QStringLiteral("1"));
    EXPECT_EQ(r.dir, QStringLiteral("news.nrv"));
    EXPECT_EQ(r.name, qs("Новости дня"));
    EXPECT_EQ(r.copyright, QStringLiteral("no copyright"));
    EXPECT_DOUBLE_EQ(r.dateTimeCr.toDouble(), 45393.5);
    EXPECT_DOUBLE_EQ(r.dateTimeUpd.toDouble(), 45394.25);
    EXPECT_EQ(r.version.toInt(), 1);
    EXPECT_EQ(r.url, QStringLiteral("htap://x"));
    EXPECT_EQ(r.access, QStringLiteral("all"));
    // B's "end" closed the exchange; A was not offered its own infoblock.
    ASSERT_TRUE(waitLog(QStringLiteral("boris (BBBB00000002) takes infoblock q1w2e3r4t5")));
    // No "alice … takes" line exists: the publisher was never offered its own infoblock.
    EXPECT_TRUE(log.filter(QStringLiteral("alice (AAAA00000001) takes")).isEmpty());
    // The servent keeps its own copy under dataFolder/ib, which is what it offers to later
    // clients.
    EXPECT_TRUE(QFile::exists(options.dataFolder + QStringLiteral("/ib/q1w2e3r4t5.iba")));

    // A later terminal asks for everything held; one that declines is offered the next.
    auto c = terminal("CCCC00000003", "vera");
    // A raw socket speaks the protocol directly, with no Terminal in between.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, servent->port());
    ASSERT_TRUE(raw.waitForConnected(30000));
    // After "LoadIB" the servent sends one offer of the form "proverkaIB#<inib>#".
    raw.write("LoadIB");
    QByteArray offer;
    // Reads are accumulated because the offer may arrive split across several readyRead chunks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (offer += raw.readAll()).contains("proverkaIB#"); }, 30000));
    EXPECT_EQ(offer, QByteArray("proverkaIB#q1w2e3r4t5#"));
    // Declining with "nextIB" makes the servent move on; its log reports one infoblock to offer in
    // total.
    raw.write("nextIB");
    ASSERT_TRUE(waitLog(QStringLiteral("asks for every infoblock: 1 to offer")));
}

// An infoblock made through A's editor, in A's own knowledge base, reaches B's separate table with
// the same properties and identical file bytes.
TEST_F(ServentTest, AnInfoblockCreatedAndPublishedInOneTerminalArrivesInTheOthersList)
{
    // Terminal A: its knowledge base with a new infoblock, saved and published through the editor.
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(12, 0))};
    dir.makeDirs({QStringLiteral("base/p2p")});
    knowledge::KnowledgeBase kbA(clock);
    kbA.openTable();
    auto a = terminal("AAAA00000001", "alice");
    knowledge::InfoblockProperties p = kbA.editor().startNew();
    p.dir = QStringLiteral("news.nrv");
    p.name = qs("Из редактора");
    p.tags = qs("новость");
    p.access = QStringLiteral("all");
    const QByteArray published = kbA.editor().publish(qs("<html><body><p>Свежая новость</p></body></html>"), p);
    const knowledge::EditedInfoblock& e = kbA.editor().edited();

    // Terminal B has a table of its own; it receives through the servent.
    dir.makeDirs({QStringLiteral("b")});
    knowledge::InfoblockTable tableB;
    // B's table is a separate file from the one A's knowledge base opened.
    tableB.openOrCreate(QStringLiteral("b/baseib.dbf"));
    auto b = terminal("BBBB00000002", "boris");
    b->network->setInfoblockTable(&tableB);
    ASSERT_TRUE(QTest::qWaitFor([&] { return servent->sessionCount() == 2; }, 30000));
    a->connection().send(published);

    ASSERT_TRUE(QTest::qWaitFor([&] { return tableB.recordCount() == 1; }, 30000)) << dump().toStdString();
    // splitSection turns "news.nrv" into the form list() takes; exactly one row must be listed.
    const knowledge::ListFill list = tableB.list(knowledge::splitSection(QStringLiteral("news.nrv")));
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].inib, e.EditInib);
    EXPECT_EQ(list.rows[0].name, qs("Из редактора"));
    tableB.goTo(1);
    const knowledge::InfoblockRecord r = tableB.current();
    EXPECT_EQ(r.dir, QStringLiteral("news.nrv"));
    EXPECT_EQ(r.tags, qs("новость"));
    EXPECT_EQ(r.access, QStringLiteral("all"));
    // The created time equals the editor's EditCreated, which came from the fixed clock.
    EXPECT_DOUBLE_EQ(r.dateTimeCr.toDouble(), e.EditCreated);
    // The file B stores is the one A saved, byte for byte, where B's addresses find it.
    EXPECT_EQ(dir.readFile(QStringLiteral("baseib/") + e.EditInib + QStringLiteral(".iba")),
              dir.readFile(QStringLiteral("base/p2p/") + e.EditInib + QStringLiteral(".iba")));
    // receivedInfoblockFile must resolve to the same baseib/<inib>.iba under dataPath that B
    // actually wrote.
    EXPECT_EQ(knowledge::receivedInfoblockFile(e.EditInib),
              common::dataPath(QStringLiteral("baseib/") + e.EditInib + QStringLiteral(".iba")));
}

// Each "#getklaster" hands out a cluster no other terminal holds. Assignments persist across a
// restart, and "#klasters" lists holders.
TEST_F(ServentTest, EachTerminalGetsAClusterNoOtherHolds)
{
    auto a = terminal("AAAA00000001", "alice");
    auto b = terminal("BBBB00000002", "boris");
    // clusterAssigned carries the cluster number as its first argument.
    QSignalSpy ca(&a->network->dispatcher(), &net::Dispatcher::clusterAssigned);
    QSignalSpy cb(&b->network->dispatcher(), &net::Dispatcher::clusterAssigned);
    a->sender().SendChatMessage(QStringLiteral("#getklaster"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ca.size() == 1; }, 30000));
    b->sender().SendChatMessage(QStringLiteral("#getklaster"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cb.size() == 1; }, 30000));
    // The first cluster is at least 1 and differs from B's.
    const quint32 first = ca[0][0].toUInt(), second = cb[0][0].toUInt();
    EXPECT_GE(first, 1u);
    EXPECT_NE(first, second);
    // A's next request moves it on; the clusters are remembered across a restart.
    a->sender().SendChatMessage(QStringLiteral("#getklaster"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ca.size() == 2; }, 30000));
    const quint32 third = ca[1][0].toUInt();
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    // After the restart the cluster store still names B for `second`. `first` is empty because A
    // moved on to `third`.
    a.reset();
    b.reset();
    servent.reset();
    start();
    EXPECT_EQ(servent->store().clusterHolder(static_cast<int>(second)), QStringLiteral("BBBB00000002"));
    EXPECT_EQ(servent->store().clusterHolder(static_cast<int>(first)), QString());
    // The next assignment is one above the highest used; with clusters 1, 2 and 3 it would be 4.
    EXPECT_EQ(servent->store().assignCluster(QStringLiteral("DDDD")),
              static_cast<int>(std::max({first, second, third}) + 1));
    // "#klasters" lists them for the terminal.
    auto d = terminal("DDDD00000004", "dima");
    QSignalSpy list(&d->network->dispatcher(), &net::Dispatcher::clusterList);
    // Built by hand as an "Sx" line with D's own id and name in the sender fields, rather than
    // through the sender.
    d->network->connection().send(
        net::buildChatLine({QStringLiteral("Sx"), 1, 0, QStringLiteral("DDDD00000004"), QStringLiteral("dima"),
                            QStringLiteral("0"), QStringLiteral("#klasters")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.size() == 1; }, 30000));
    // Only the substring for B's entry is checked, not the whole list.
    EXPECT_TRUE(list[0][0].toString().contains(QStringLiteral(":BBBB00000002:00FF00:1")))
        << list[0][0].toString().toStdString();
}

// A group with one forged key credits only its valid keys. A later full hash table counts only
// keys not credited before.
TEST_F(ServentTest, AKeyGroupWithOneForgedKeyCountsOnlyTheValidOnes)
{
    auto a = terminal("AAAA00000001", "alice");
    QSignalSpy keysOk(&a->network->dispatcher(), &net::Dispatcher::keysAccepted);
    // Valid and forged keys come from separate starting points (0x1000 and 0x2000), so they cannot
    // overlap.
    const QStringList valid = keysAt(options.minLevel, true, 3, 0x1000);
    const QString forged = keysAt(options.minLevel, false, 1, 0x2000).first();
    // As the miner sends it: each key and a blank, then a TAB inside the text.
    const QString group = valid[0] + QLatin1Char(' ') + forged + QLatin1Char(' ') + valid[1] + QLatin1Char(' ')
        + valid[2] + QStringLiteral(" \t");
    a->sender().SendChatMessage(group, 2);
    // The log names the forged key after the counts, so the wait also proves the right key was
    // rejected.
    ASSERT_TRUE(waitLog(QStringLiteral("key group of 4: 3 valid, 1 invalid: ") + forged)) << dump().toStdString();
    // Only the three valid keys are credited to A.
    EXPECT_EQ(servent->store().foundHashes(QStringLiteral("AAAA00000001")), 3u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keysOk.size() == 1; }, 30000));

    // The whole table after "#hashsblock": keys counted before are not counted again.
    QSignalSpy go(&a->network->dispatcher(), &net::Dispatcher::hashBlockAccepted);
    // The table is sent only after hashBlockAccepted arrives.
    a->sender().SendChatMessage(QStringLiteral("#hashsblock"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return go.size() == 1; }, 30000));
    // Each key is left-padded with '0' to 32 characters and followed by a space; "1000" becomes 28
    // zeros, "1000", then a blank.
    QByteArray packet;
    const QStringList more = keysAt(options.minLevel, true, 2, 0x3000);
    for (const QString& k : valid + more + QStringList{forged, QStringLiteral("0")})
        packet += QString(32 - k.size(), QLatin1Char('0')).toLatin1() + k.toLatin1() + ' ';
    // The packet is sent raw, outside a chat line.
    a->connection().send(packet);
    // The "done" chat line closes the packet, and is itself relayed as an ordinary line.
    a->sender().SendChatMessage(QStringLiteral("done"));  // ends the packet
    ASSERT_TRUE(waitLog(QStringLiteral("hash table keys: 6, 5 valid, 2 not counted before; found hashes: 5")))
        << dump().toStdString();
    EXPECT_EQ(servent->store().foundHashes(QStringLiteral("AAAA00000001")), 5u);
    // The group was not relayed as a chat line; "#keysok" is shown as the servent's line.
    ASSERT_TRUE(a->waitShown(2));
    // A sees "#keysok" and "done" but not the key group, so the group was never relayed as chat.
    EXPECT_EQ(a->shownTexts(), (QStringList{QStringLiteral("#keysok"), QStringLiteral("done")}));
}

// A registration line returns a 16-character key, "#version" returns versionText, and the program
// file is offered only after a restart with updateFile set.
TEST_F(ServentTest, RegistrationVersionAndTheProgramFile)
{
    auto a = terminal("AAAA00000001", "alice");
    QSignalSpy code(&a->network->dispatcher(), &net::Dispatcher::registrationKey);
    QSignalSpy build(&a->network->dispatcher(), &net::Dispatcher::buildText);
    // Sent raw, with the node id in both the sender-id and sender-name fields.
    a->connection().send(net::buildChatLine({QStringLiteral("Mx"), 20, 0, QStringLiteral("NODE0000000001"),
                                             QStringLiteral("NODE0000000001"), QStringLiteral("0"),
                                             QStringLiteral("#regstr Vasya NODE0000000001 KEY123 ")}));
    a->sender().SendChatMessage(QStringLiteral("#version"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return code.size() == 1 && build.size() == 1; }, 30000));
    // Only the key's length is checked, not its value.
    EXPECT_EQ(code[0][0].toString().size(), 16);
    EXPECT_EQ(build[0][0].toString(), servent::Servent::versionText());

    // Without --update the request is refused in the log only.
    a->network->RequestProgramFile();
    // With no update file configured, the request is only logged.
    ASSERT_TRUE(waitLog(QStringLiteral("asks for the program file: none offered")));

    QByteArray program(300000, '\0');
    for (int i = 0; i < program.size(); ++i)
        program[i] = char(i * 31 + 7);
    dir.writeFile(QStringLiteral("update.bin"), program);
    // Takes effect through the reset and start() below.
    options.updateFile = dir.path() + QStringLiteral("/update.bin");
    a.reset();
    servent.reset();
    start();
    // An existing norvane.exe must be kept as norvane.old when the new program arrives.
    dir.writeFile(QStringLiteral("norvane.exe"), "old program");
    auto b = terminal("BBBB00000002", "boris");
    QSignalSpy announced(&b->network->transfers(), &net::TransferReceiver::programFileAnnounced);
    b->network->RequestProgramFile();
    // Waits until the received bytes fully replace the old file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dir.readFile(QStringLiteral("norvane.exe")) == program; }, 30000));
    EXPECT_EQ(dir.readFile(QStringLiteral("norvane.old")), QByteArray("old program"));
    EXPECT_EQ(announced.size(), 1);
}

// A client that stops reading is dropped once its unread backlog passes unreadCap, while B still
// receives every line in order.
TEST_F(ServentTest, AClientThatStopsReadingDoesNotStallTheOthers)
{
    // 16 KiB cap, applied by restarting the servent.
    options.unreadCap = 16 * 1024;
    servent.reset();
    start();
    auto a = terminal("AAAA00000001", "alice");
    // C takes a large infoblock and then reads nothing more.
    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, servent->port());
    ASSERT_TRUE(c.waitForConnected(30000));
    // Two sessions: the terminal A and the raw socket c.
    ASSERT_TRUE(QTest::qWaitFor([&] { return servent->sessionCount() == 2; }, 30000));
    // 24 MiB, far above the 16 KiB cap.
    const QByteArray big(24 * 1024 * 1024, 'b');
    a->connection().send("infoblock#1#bigbigbig0#" + QByteArray::number(big.size()) + "#1#1#nrv#big#c#1#1#u#t#a#m#h#");
    a->connection().send(big);
    QByteArray offer;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (offer += c.readAll()).contains("proverkaIB#"); }, 30000));
    EXPECT_EQ(offer, QByteArray("proverkaIB#bigbigbig0#"));
    // "priemIB" accepts the offer, so the big body is queued to c, which never reads it.
    c.write("priemIB");
    c.flush();
    ASSERT_TRUE(waitLog(QStringLiteral("takes infoblock bigbigbig0")));

    // B joins after c has stalled.
    auto b = terminal("BBBB00000002", "boris");
    int sent = 0;
    // Batches of 50 lines, at most 4000 lines in all, until the drop is logged. B must show every
    // line so far before the next batch starts.
    while (log.filter(QStringLiteral("dropped: does not read")).isEmpty() && sent < 4000) {
        for (int i = 0; i < 50; ++i)
            a->sender().SendChatMessage(QStringLiteral("line %1").arg(++sent));
        ASSERT_TRUE(b->waitShown(sent)) << sent;
    }
    // The drop has to happen within those 4000 lines.
    EXPECT_FALSE(log.filter(QStringLiteral("dropped: does not read")).isEmpty()) << dump().toStdString();
    // B lost none of the lines while c was stalled, and received them in sending order.
    ASSERT_EQ(b->shown.size(), sent);
    for (int i = 0; i < sent; ++i)
        ASSERT_EQ(b->shown[i].text, QStringLiteral("line %1").arg(i + 1));
}

// Each bad input on one raw connection is dropped with a log line; the connection still relays a
// good line afterwards.
TEST_F(ServentTest, GarbageOversizeLinesAndLyingHeadersAreDroppedWithALogLine)
{
    auto b = terminal("BBBB00000002", "boris");
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, servent->port());
    ASSERT_TRUE(raw.waitForConnected(30000));
    // Bytes to write raw, and a substring the servent must log in response.
    struct Step
    {
        QByteArray bytes;
        QString logged;
    };
    // In order: 300 bytes with no tab, a Mx line with a 400-character field, "#addpeer" from a raw
    // client, a non-numeric size, and a header announcing 1000 bytes followed by only 10.
    const Step steps[] = {
        {QByteArray(300, 'z'), QStringLiteral("not a line")},
        {"Mx\t1\t0\tRAW\traw\t0\t" + QByteArray(400, 'y') + '\t', qs("длиннее 255")},
        {"Sx\t1\t0\tRAW\traw\t0\t#addpeer X evil x Onl 1\t", QStringLiteral("may not send '#addpeer'")},
        {"infoblock#1#abcdefghij#many#1#1#d#n#c#1#1#u#t#a#m#h#", QStringLiteral("refused")},
        {"infoblock#1#abcdefghij#1000#1#1#d#n#c#1#1#u#t#a#m#h#only ten!!",
         QStringLiteral("10 of 1000 announced bytes came")},
    };
    // Every step goes over the same socket; each log line is awaited before the next write.
    for (const Step& s : steps) {
        raw.write(s.bytes);
        ASSERT_TRUE(waitLog(s.logged)) << s.logged.toStdString() << "\n" << dump().toStdString();
    }
    // A well-formed line after all the bad steps still reaches B.
    raw.write("Mx\t1\t0\tRAW000000001\traw\t0\tstill here\t");
    ASSERT_TRUE(b->waitShown(1));
    EXPECT_EQ(b->shownTexts(), QStringList{QStringLiteral("still here")});
    // The infoblock whose body came up short was not stored.
    EXPECT_FALSE(QFile::exists(options.dataFolder + QStringLiteral("/ib/abcdefghij.iba")));
}

// Message numbers survive an unclosed store. After a crash they may skip but never repeat; after a
// clean close they continue without a gap.
TEST(ServentStore, NumbersAreRecordedAheadSoACrashNeverReusesOne)
{
    testsupport::WorkDir dir;
    quint32 last = 0;
    {
        // Leaves scope without close(), as after a crash.
        servent::ServentStore store;
        QString error;
        ASSERT_TRUE(store.open(QStringLiteral("data"), error));
        for (int i = 0; i < 5; ++i)
            last = store.nextMessageNumber();
        // A fresh data folder numbers from 1, so five calls end at 5.
        EXPECT_EQ(last, 5u);
        // No close: as after a crash.
    }
    servent::ServentStore again;
    QString error;
    ASSERT_TRUE(again.open(QStringLiteral("data"), error));
    // Strictly greater only; numbers may be skipped after the crash.
    EXPECT_GT(again.nextMessageNumber(), last);
    again.close();
    servent::ServentStore third;
    ASSERT_TRUE(third.open(QStringLiteral("data"), error));
    // After close() and reopen, numbering continues exactly one past lastMessageNumber.
    EXPECT_EQ(third.nextMessageNumber(), again.lastMessageNumber() + 1);
}
