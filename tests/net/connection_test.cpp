// The connection against a scripted servent on loopback: greeting, farewell, back-off, framing across
// reads, transfers; the outgoing chat lines; the debug sender.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>

#include "common/dates.h"
#include "common/guard.h"
#include "knowledge/infoblocktable.h"
#include "net/network.h"
#include "platform/sound.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::cp;
using nettest::qs;
using nettest::relayed;

namespace {

// Fixed instant fed to the clock, so the greeting's time stamp and the chat lines' time field are
// predictable. The test expects its stamp text to be 23 characters.
const QDateTime kNow(QDate(2024, 4, 11), QTime(12, 0));

// Fixture that wires one Network to a scripted servent on loopback. The directories, clock, sound,
// identity and table are declared before network, so they exist when SetUp builds it from them.
class ConnectionTest : public ::testing::Test
{
protected:
    testsupport::WorkDir dir;
    common::FixedClock clock{kNow};
    platform::CapturingSoundOutput sound;
    net::Identity identity;
    knowledge::InfoblockTable table;
    nettest::ScriptedServent servent;
    std::unique_ptr<net::Network> network;
    QStringList log;
    QStringList shown;
    int errorBoxes = 0;
    // Any error routed through the scoped handler fails the running test and is counted, so an
    // unexpected error box never passes silently.
    common::ScopedErrorHandler errors{[this](const QString& e) {
        ++errorBoxes;
        ADD_FAILURE() << e.toStdString();
    }};

    void SetUp() override
    {
        // The base, baseib and pdata/logs folders must exist before the table is opened; infoblock
        // downloads later land in baseib.
        dir.makeDirs({QStringLiteral("base"), QStringLiteral("baseib"), QStringLiteral("pdata/logs")});
        table.openOrCreate();
        identity.UserId = QStringLiteral("ABCDEF0123456789");
        identity.Nickname = QStringLiteral("Vasya");
        identity.OwnColourIndex = 3;
        // The network is built only after the identity is filled in, and is then pointed at the
        // servent's loopback port, so every attempt reaches the script.
        network = std::make_unique<net::Network>(sound, identity, clock);
        network->setInfoblockTable(&table);
        network->applyDefaults(QStringLiteral("127.0.0.1"), servent.port());
        // log collects every status line and shown collects every displayed chat text; tests
        // compare their last or filtered entries.
        QObject::connect(network.get(), &net::Network::logLine, [this](const QString& l) { log << l; });
        QObject::connect(&network->dispatcher(), &net::Dispatcher::showReceivedLine,
                         [this](const net::ReceivedLine& l) { shown << l.text; });
    }

    net::Connection& connection() { return network->connection(); }

    // The countdown's last tick starts the attempt.
    void attempt()
    {
        connection().ReconnectCountdown = 1;
        connection().Timer4connectTimer();
    }
    // Brings up a full session. It waits for the socket, for the connection to report active and
    // for the greeting's #nickname part, then clears what the servent received so later checks see
    // only new bytes.
    void connectNow()
    {
        attempt();
        ASSERT_TRUE(servent.waitForClient());
        ASSERT_TRUE(QTest::qWaitFor([this] { return connection().isActive(); }, 30000));
        ASSERT_TRUE(servent.waitForText("#nickname"));
        servent.clearReceived();
    }
};

}  // namespace

TEST_F(ConnectionTest, GreetsOnConnectWithTheFullTimeStamp)
{
    // order records the two connect signals, to check that connectedSteps fires before connected.
    QStringList order;
    QObject::connect(&connection(), &net::Connection::connectedSteps, [&] { order << QStringLiteral("steps"); });
    QObject::connect(&connection(), &net::Connection::connected, [&] { order << QStringLiteral("connected"); });
    attempt();
    // The caption changes as soon as the attempt starts, before the servent has accepted.
    EXPECT_EQ(connection().indicator().caption, QStringLiteral("Connecting..."));
    ASSERT_TRUE(servent.waitForClient());
    // Waiting for the greeting's last field makes sure the whole frame has arrived before it is
    // compared.
    ASSERT_TRUE(servent.waitForText("Vasya 3\t"));
    const QString stamp = common::timeStampText(kNow);
    ASSERT_EQ(stamp.size(), 23);
    // The greeting is tab-separated: Mx, 2, 0, the user id twice, the full 23-character stamp,
    // then the #nickname command with name and colour index, each field ending in a tab.
    EXPECT_EQ(servent.received(),
              QByteArray("Mx\t2\t0\tABCDEF0123456789\tABCDEF0123456789\t") + stamp.toLatin1()
                  + "\t#nickname Vasya 3\t");
    EXPECT_EQ(order, (QStringList{QStringLiteral("steps"), QStringLiteral("connected")}));
    EXPECT_EQ(connection().indicator(), (net::Indicator{QStringLiteral("ONLINE"), 12, true}));
    EXPECT_TRUE(log.contains(QStringLiteral("Connecting...")));
    EXPECT_EQ(log.last(), qs("Соединение с интернет УСТАНОВЛЕНО"));
    // A successful connect stops the reconnect countdown.
    EXPECT_FALSE(connection().Timer4connect()->isActive());
}

TEST_F(ConnectionTest, ReleasingConnectSaysFarewellAndGoesOffline)
{
    connectNow();
    // Announcing one peer first lets the test see that releasing the connection forgets it.
    servent.write(relayed(1, "Sx", 1, "#addpeer P1 alice x Onl 2"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return network->peers().knownCount() == 1; }, 30000));
    QSignalSpy released(&connection(), &net::Connection::connectReleased);
    // Putting the connect toggle down releases the live session; the test expects one #disconnect
    // frame with its own fixed fields rather than the greeting's.
    connection().setConnectDown(false);
    EXPECT_EQ(connection().connectCaption(), QStringLiteral("Disconnect"));
    ASSERT_TRUE(servent.waitForText("#disconnect\t"));
    EXPECT_EQ(servent.received(), QByteArray("Mx\t0\t0\tABCDEF0123456789\tUserID\t0\t#disconnect\t"));
    EXPECT_EQ(connection().indicator(), (net::Indicator{QStringLiteral("off line"), 10, false}));
    EXPECT_EQ(released.size(), 1);
    // After release no nodes remain and node 1 reads OFFLINE.
    EXPECT_EQ(network->peers().NodeCount(), 0);
    EXPECT_EQ(network->peers().node(1).Name, QStringLiteral("OFFLINE"));
    // The countdown then sees the toggle up and stops.
    connection().Timer4connectTimer();
    EXPECT_FALSE(connection().Timer4connect()->isActive());
    EXPECT_EQ(connection().indicator().caption, QStringLiteral("off line"));
}

TEST_F(ConnectionTest, RefusedConnectsBackOffAndStartAgainAt10)
{
    // A port nobody listens on.
    quint16 dead = 0;
    {
        // Listening on port 0 takes a free port; the server closes when the block ends, so
        // connects to that port are refused.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        dead = s.serverPort();
    }
    network->applyDefaults(QStringLiteral("127.0.0.1"), dead);
    // Each refused attempt grows the delay to about one and a half times the last (15, 22, 33, 50
    // ...), and the countdown restarts at the new delay. After 850 the next refusal starts again
    // from 10, then 15.
    for (quint32 expected : {15u, 22u, 33u, 50u, 75u, 112u, 168u, 252u, 378u, 567u, 850u, 10u, 15u}) {
        // Clearing the log each round makes the error check see only this attempt.
        log.clear();
        attempt();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !log.filter(qs("Ошибка соединения")).isEmpty(); }, 30000));
        EXPECT_EQ(log.filter(qs("Ошибка соединения")).first(), qs("Ошибка соединения, код ошибки: 10061"));
        EXPECT_EQ(connection().ReconnectDelay, expected);
        EXPECT_EQ(connection().ReconnectCountdown, expected);
        EXPECT_TRUE(connection().Timer4connect()->isActive());
    }
    // The countdown shows the seconds left.
    connection().ReconnectCountdown = 8;
    // With 8 seconds left, one tick shows 7 in the caption.
    connection().Timer4connectTimer();
    EXPECT_EQ(connection().indicator().caption, QStringLiteral("Connect:7 sec"));
}

TEST_F(ConnectionTest, ALostConnectionAlwaysWaits10Seconds)
{
    connectNow();
    // A large back-off set by hand shows that a dropped live connection ignores it and resets to
    // 10.
    connection().ReconnectDelay = 252;
    servent.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !connection().isActive(); }, 30000));
    EXPECT_EQ(log.last(), qs("Соединение с интернет РАЗОРВАНО"));
    EXPECT_EQ(connection().indicator(), (net::Indicator{QStringLiteral("off line"), 12, false}));
    EXPECT_EQ(connection().ReconnectDelay, 10u);
    EXPECT_EQ(connection().ReconnectCountdown, 10u);
    EXPECT_TRUE(connection().Timer4connect()->isActive());
}

TEST_F(ConnectionTest, Mode4NeverConnects)
{
    // In mode 4 the attempt still signals and shows the caption, but no socket connect is made and
    // the countdown stops.
    network->settings().ConnectionMode = 4;
    QSignalSpy attempted(&connection(), &net::Connection::reconnectAttempted);
    attempt();
    EXPECT_EQ(connection().indicator().caption, QStringLiteral("Connecting..."));
    EXPECT_EQ(connection().ClientSocket1()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(connection().Timer4connect()->isActive());
    EXPECT_EQ(attempted.size(), 1);
    // A short wait gives any stray connect time to reach the servent, which must still have no
    // client.
    QTest::qWait(50);
    EXPECT_EQ(servent.client(), nullptr);
}

TEST_F(ConnectionTest, MessagesAreFramedAcrossWrites)
{
    connectNow();
    // Two frames in one write must both be shown.
    servent.write(relayed(1, "Mx", 1, "one") + relayed(2, "Mx", 1, "two"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.size() == 2; }, 30000));
    const QByteArray split = relayed(3, "Mx", 1, "split line");
    // The frame is cut at byte 12 and the halves are sent 100 ms apart, so they arrive in separate
    // reads and the framer must join them.
    servent.write(split.left(12));
    QTest::qWait(100);
    servent.write(split.mid(12));
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.size() == 3; }, 30000));
    // The leading "end" is not a frame; only the message after it is expected to be shown.
    servent.write("end" + relayed(4, "Mx", 1, "after end"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.size() == 4; }, 30000));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("split line"),
                           QStringLiteral("after end")}));
    EXPECT_EQ(network->chat().ring().index(), 5);

    // A tail that never completes is handed on after the wait, as one message.
    servent.write("7\tMx\t1\t0\tA");
    ASSERT_TRUE(QTest::qWaitFor([this] { return network->framer().hasTail(); }, 30000));
    EXPECT_TRUE(network->tailTimer()->isActive());
    // Calling the timeout directly, instead of waiting for the timer, flushes the tail at once.
    network->tailTimeout();
    EXPECT_FALSE(network->framer().hasTail());
}

TEST_F(ConnectionTest, TransfersThroughTheSocket)
{
    connectNow();
    // The servent's infoblock probe must be answered with priemIB before the file transfer is
    // tried.
    servent.write("proverkaIB#abcdefghij#");
    ASSERT_TRUE(servent.waitForText("priemIB"));
    servent.clearReceived();
    // The file header gives a name and a length of 6. Exactly six bytes are taken as content, so
    // the message glued after them must still reach the chat while the client replies end.
    servent.write("file#got.txt#6#abcdef" + relayed(5, "Mx", 1, "next"));
    ASSERT_TRUE(servent.waitForText("end"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.size() == 1; }, 30000));
    EXPECT_EQ(dir.readFile(QStringLiteral("got.txt")), QByteArray("abcdef"));
    EXPECT_EQ(servent.received(), QByteArray("end"));

    QStringList downloads;
    QObject::connect(&network->transfers(), &net::TransferReceiver::downloadLogLine,
                     [&](const QString& l) { downloads << l; });
    servent.clearReceived();
    // The id zyxwvu9876 in this infoblock header becomes the file name under baseib with the .iba
    // extension. Its body arrives in a later write 100 ms on, so the receiver must wait across
    // reads.
    servent.write(cp("infoblock#3#zyxwvu9876#4#0#1#1#nrv#Имя#c#45393.5#45393.5#1#u#t#all#"));
    QTest::qWait(100);
    servent.write("data");
    ASSERT_TRUE(servent.waitForText("end"));
    EXPECT_EQ(dir.readFile(QStringLiteral("baseib/zyxwvu9876.iba")), QByteArray("data"));
    EXPECT_EQ(table.recordCount(), 1);
    ASSERT_EQ(downloads.size(), 1);
    // The download log line carries the header's 4 in brackets.
    EXPECT_TRUE(downloads[0].endsWith(qs("[4]  Загружен: zyxwvu9876.iba")));

    // A transfer cut by a lost connection leaves nothing.
    servent.write("file#cut.txt#100#abc");
    ASSERT_TRUE(QTest::qWaitFor([this] { return network->transfers().FileReceiving(); }, 30000));
    servent.dropClient();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !network->transfers().FileReceiving(); }, 30000));
    // The partial file is removed, and the log names it.
    EXPECT_FALSE(QFile::exists(QStringLiteral("cut.txt")));
    EXPECT_FALSE(log.filter(QStringLiteral("cut.txt")).isEmpty());
}

TEST_F(ConnectionTest, ChatLinesGoOutWithTypeLettersAndCommands)
{
    net::ChatSender& sender = network->sender();
    network->chat().CurrentChannel = 5;
    sender.TtlSeconds = 300;
    // Chat lines carry only the first 20 characters of the 23-character stamp.
    const QString time20 = common::timeStampText(kNow).left(20);
    struct Case
    {
        const char* text;
        int mode;
        bool encrypted;
        const char* sender;
        QString bytes;
    };
    // On channel 5 with TTL 300, mode 1 plain gives Mx and mode 1 encrypted gives SC. Mode 2 goes
    // on channel 1 with type Hx, and an empty sender name goes out as Nekto.
    const Case cases[] = {
        {"привет", 1, false, "Petya", qs("Mx\t5\t300\tABCDEF0123456789\tPetya\t") + time20 + qs("\tпривет\t")},
        {"#help me", 1, true, "Petya", qs("SC\t5\t300\tABCDEF0123456789\tPetya\t") + time20 + qs("\t#help me\t")},
        {"KEY1 KEY2 ", 2, true, "", qs("Hx\t1\t300\tABCDEF0123456789\tNekto\t") + time20 + qs("\tKEY1 KEY2 \t")},
    };
    for (const Case& c : cases) {
        sender.Encrypted = c.encrypted;
        identity.SenderName = qs(c.sender);
        EXPECT_EQ(net::buildChatLine(sender.compose(qs(c.text), c.mode)), cp(qPrintable(c.bytes))) << c.text;
    }

    // Nothing goes out offline; the input box says so.
    EXPECT_FALSE(sender.SendChatMessage(QStringLiteral("x")));
    sender.post(QStringLiteral("hello"));
    EXPECT_EQ(log.last(), QStringLiteral("offline >hello"));

    connectNow();
    QSignalSpy cleared(&sender, &net::ChatSender::logClearRequested);
    identity.SenderName.clear();
    sender.Encrypted = false;
    // #cls with trailing text still requests a log clear and is still sent.
    EXPECT_TRUE(sender.SendChatMessage(QStringLiteral("#cls now")));
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_TRUE(sender.SendChatMessage(QStringLiteral("#CLS")));
    EXPECT_EQ(cleared.size(), 1);  // the command table is case-sensitive
    // An empty message is refused.
    EXPECT_FALSE(sender.SendChatMessage(QString()));
    ASSERT_TRUE(servent.waitForText("#CLS\t"));
    // Online, with an empty sender name and encryption off, the lines begin with Sx and Nekto; the
    // #cls line is followed directly by the next frame.
    EXPECT_TRUE(servent.received().startsWith("Sx\t5\t300\tABCDEF0123456789\tNekto\t"));
    EXPECT_TRUE(servent.received().contains("\t#cls now\tSx\t5\t"));
}

TEST(DebugSender, SendsALineWithItsReport)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    net::DebugSender debug;
    debug.RemotePort = server.serverPort();
    QStringList log;
    QObject::connect(&debug, &net::DebugSender::logLine, [&](const QString& l) { log << l; });
    // Before a connection exists, sending logs a line starting "# " instead of writing.
    debug.Button6Click(QStringLiteral("nobody listens"));
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("# "))) << log.last().toStdString();
    log.clear();
    // Button12Click toggles: this first call connects, and the one at the end disconnects.
    debug.Button12Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 30000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return debug.TcpClient1()->state() == QAbstractSocket::ConnectedState; }, 30000));
    // The surrounding spaces are trimmed. Six text bytes are sent after a "line" line, each line
    // ending in CR LF: 6 + 6 + 2 = 14 bytes in all.
    debug.Button6Click(qs("  привет  "));
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += peer->readAll();
            return got.size() >= 14;
        },
        30000));
    EXPECT_EQ(got, QByteArray("line\r\n") + cp("привет") + "\r\n");
    // The report frames the send. Its 8 bytes match the six text bytes plus CR LF, and the length
    // 6 counts the trimmed text.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("|------------------------------"), qs("| Send string 'привет'"),
                           QStringLiteral("| Send bytes: '8'"), QStringLiteral("| Send length: 6"),
                           QStringLiteral("+------------------------------")}));
    debug.Button12Click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return debug.TcpClient1()->state() == QAbstractSocket::UnconnectedState; }, 30000));
}

TEST(ServentOption, HostAndPort)
{
    QString host;
    quint16 port = 0;
    // A bare host leaves the port at 0.
    EXPECT_TRUE(net::parseServentOption(QStringLiteral("example.org"), host, port));
    EXPECT_EQ(host, QStringLiteral("example.org"));
    EXPECT_EQ(port, 0);
    EXPECT_TRUE(net::parseServentOption(QStringLiteral("10.0.0.5:4000"), host, port));
    EXPECT_EQ(host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(port, 4000);
    // Brackets let an IPv6 host carry a port; a bare IPv6 host is taken whole, with port 0.
    EXPECT_TRUE(net::parseServentOption(QStringLiteral("[::1]:57777"), host, port));
    EXPECT_EQ(host, QStringLiteral("::1"));
    EXPECT_TRUE(net::parseServentOption(QStringLiteral("::1"), host, port));
    EXPECT_EQ(port, 0);
    // Rejected: empty input; a missing, zero, out-of-range or non-numeric port; an unclosed
    // bracket; text after the bracket; and a space.
    for (const char* bad : {"", "host:", "host:0", "host:70000", "host:x", "[::1", "[::1]x", "a b"})
        EXPECT_FALSE(net::parseServentOption(QString::fromLatin1(bad), host, port)) << bad;
}
