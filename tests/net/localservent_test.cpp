// The local servent of mode 2 on loopback: the banner, relaying in the terminals' form, "#topic", "#getlog",
// "#hashsblock", lifetime classes; the virtual peers and the ring's geometry.
#include <QSignalSpy>
#include <QTcpSocket>

#include "common/dates.h"
#include "common/errors.h"
#include "common/guard.h"
#include "net/chatsender.h"
#include "net/chatstore.h"
#include "net/localservent.h"
#include "net/serventring.h"
#include "tests/net/net_test_util.h"
#include "tests/net/terminal_util.h"

using nettest::qs;
using nettest::Terminal;

namespace {

// Two Terminals share a free loopback port. The host, in mode 2, runs the LocalServent and is
// itself one of its clients, so the guest (mode 3) brings clientCount to 2. SetUp waits up to 30 s
// for that before any test runs.
class LocalServentTest : public ::testing::Test
{
protected:
    // Declared first so that the port is chosen before either Terminal is constructed with it.
    quint16 port = nettest::freePort();
    // The terminal that runs the local servent, and one that connects to it in mode 3.
    Terminal host{QStringLiteral("HOST00000001"), QStringLiteral("hoster"), 2, port};
    Terminal guest{QStringLiteral("GUEST0000001"), QStringLiteral("guest"), 3, port};
    // The messages are kept so that TearDown can print any that appeared.
    QStringList errorBoxes;
    common::ScopedErrorHandler errors{[this](const QString& e) { errorBoxes << e; }};

    net::LocalServent& servent() { return host.network->localServent(); }

    void SetUp() override
    {
        ASSERT_TRUE(host.connectNow());
        ASSERT_TRUE(servent().isActive());
        ASSERT_TRUE(guest.connectNow());
        ASSERT_TRUE(QTest::qWaitFor([this] { return servent().clientCount() == 2; }, 30000));
    }
    void TearDown() override { EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString(); }
};

}  // namespace

TEST(LocalServentBanner, SpellsTheNameInSixtyOneColumns)
{
    const QStringList& lines = net::LocalServent::bannerLines();
    // Eight lines: five rows of letters, one row of 61 underscores and two lines of text.
    ASSERT_EQ(lines.size(), 8);
    const QString letters = QStringLiteral("NORVANE");
    // Seven letters of seven columns each, at a stride of nine: 6 × 9 + 7 = 61 columns.
    for (int row = 0; row < 5; ++row) {
        ASSERT_EQ(lines[row].size(), 61) << row;
        // Each seven-column letter is drawn with that letter only.
        for (int l = 0; l < 7; ++l)
            for (QChar c : lines[row].mid(l * 9, 7))
                EXPECT_TRUE(c == QLatin1Char(' ') || c == letters[l]) << row << " " << l;
    }
    EXPECT_EQ(lines[5], QString(61, QLatin1Char('_')));
    EXPECT_EQ(lines[6], qs("Сервент-терминал, Версия 1.0."));
    EXPECT_EQ(lines[7], qs("Связь с p2p сервентом установлена"));
}

TEST_F(LocalServentTest, BannerGoesOutLineByLineAndGuestsSeeItGreen)
{
    // The guest's arrival started the banner again at line 1.
    EXPECT_EQ(servent().BannerStep, 1);
    // The timer that sends the banner runs until all eight lines are out.
    EXPECT_TRUE(servent().TimerChat()->isActive());
    QSignalSpy scrolled(&servent(), &net::LocalServent::chatLogScrollRequested);
    // Each tick sends one line and advances BannerStep. The eighth tick sets it to 0 and stops the
    // timer, and the chat log is asked to scroll once.
    for (int step = 1; step <= 8; ++step) {
        servent().TimerChatTimer();
        EXPECT_EQ(servent().BannerStep, step == 8 ? 0 : step + 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return guest.local.size() >= step; }, 30000)) << step;
    }
    EXPECT_EQ(guest.local, net::LocalServent::bannerLines());
    EXPECT_FALSE(servent().TimerChat()->isActive());
    EXPECT_EQ(scrolled.size(), 1);
    // Idle: a stray tick sends nothing.
    servent().TimerChatTimer();
    // The host in mode 2 skips the store phase: the lines are shown as they come, not in green.
    ASSERT_TRUE(host.waitShown(8));
    EXPECT_TRUE(host.local.isEmpty());
    EXPECT_EQ(host.shownTexts(), net::LocalServent::bannerLines());
    // Each banner line the host receives carries type Lx and the host's id as its sender.
    EXPECT_EQ(host.shown[0].type, QStringLiteral("Lx"));
    EXPECT_EQ(host.shown[0].senderId, QStringLiteral("HOST00000001"));
    // The banner's last line, "#nickname", was consumed by the server.
    guest.sender().SendChatMessage(QStringLiteral("после баннера"));
    ASSERT_TRUE(guest.waitShown(1));
    EXPECT_EQ(guest.shownTexts(), QStringList{qs("после баннера")});
    // The guest's local lines remain the eight banner lines.
    EXPECT_EQ(guest.local.size(), 8);
}

TEST_F(LocalServentTest, ClientLinesAreRelayedToAllAsEightFieldLinesWithRisingNumbers)
{
    guest.sender().TtlSeconds = 86400;  // "1 сутки": more than a terminal reads, goes out as 65535
    // The channel is set on the guest's chat store and carried into the relayed line.
    guest.network->chat().CurrentChannel = 5;
    guest.sender().SendChatMessage(qs("привет"));
    ASSERT_TRUE(guest.waitShown(1));
    host.network->chat().CurrentChannel = 3;
    // Sent from the host on channel 3, it is relayed as an Sx line to every client.
    host.sender().SendChatMessage(qs("#topic Новая тема"));
    ASSERT_TRUE(guest.waitShown(2));
    ASSERT_TRUE(host.waitShown(2));
    const net::ReceivedLine& first = guest.shown[0];
    EXPECT_EQ(first.text, qs("привет"));
    EXPECT_EQ(first.type, QStringLiteral("Mx"));
    EXPECT_EQ(first.channel, QStringLiteral("5"));
    EXPECT_EQ(first.ttl, QStringLiteral("65535"));
    EXPECT_EQ(first.senderId, QStringLiteral("GUEST0000001"));
    EXPECT_EQ(first.senderName, QStringLiteral("guest"));
    // The relay time is the current time as ctqNumber gives it.
    EXPECT_EQ(first.relayTime.toUInt(), common::ctqNumber(QDateTime::currentDateTime()));
    // "#topic" is echoed to its sender as well.
    EXPECT_EQ(guest.shown[1].text, qs("#topic Новая тема"));
    EXPECT_EQ(host.shown[1].text, qs("#topic Новая тема"));
    EXPECT_EQ(host.shown[1].type, QStringLiteral("Sx"));
    // Numbers rise by one per relayed line, whichever client sent it.
    EXPECT_EQ(guest.shown[1].number, first.number + 1);
    // The guest (mode 3) stored both lines, numbers and all.
    const net::ChatRing& ring = guest.network->chat().ring();
    EXPECT_EQ(ring.slot(1).Text, qs("привет"));
    EXPECT_EQ(ring.slot(2).Number, first.number + 1);
}

TEST_F(LocalServentTest, GetlogGoesToTheLaterClientAndHashBlockIsAnsweredThere)
{
    // A third client. The servent answers "#getlog" to this later client, not to the guest that
    // sent it.
    Terminal later(QStringLiteral("LATER0000001"), QStringLiteral("later"), 3, port);
    ASSERT_TRUE(later.connectNow());
    ASSERT_TRUE(QTest::qWaitFor([this] { return servent().clientCount() == 3; }, 30000));
    // These lines are what "#getlog" returns.
    servent().setLogSource([] { return QStringList{qs("[12:00:01] первая"), qs("[12:00:02] вторая")}; });
    QSignalSpy laterOk(&later.network->dispatcher(), &net::Dispatcher::hashBlockAccepted);
    QSignalSpy guestOk(&guest.network->dispatcher(), &net::Dispatcher::hashBlockAccepted);
    QSignalSpy console(&servent(), &net::LocalServent::consoleLine);

    guest.sender().SendChatMessage(QStringLiteral("#getlog"));
    guest.sender().SendChatMessage(QStringLiteral("#hashsblock"));
    // The answer to "#hashsblock" is accepted only by the later client, and the servent writes one
    // console line when it goes out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterOk.size() == 1; }, 30000));
    EXPECT_EQ(guestOk.size(), 0);
    EXPECT_EQ(console.size(), 1);
    EXPECT_EQ(console[0][0].toString(), qs("Загрузка блока ключей:"));
    EXPECT_TRUE(later.log.contains(qs("[12:00:01] первая")));
    EXPECT_TRUE(later.log.contains(qs("[12:00:02] вторая")));
    EXPECT_FALSE(guest.log.contains(qs("[12:00:01] первая")));
    // Neither command is relayed as a chat line.
    guest.sender().SendChatMessage(QStringLiteral("marker"));
    ASSERT_TRUE(later.waitShown(1));
    EXPECT_EQ(later.shownTexts(), QStringList{QStringLiteral("marker")});
}

TEST_F(LocalServentTest, ASystemLineOfClassAOnChannel7IsRelayedWithItsLetters)
{
    // A five-field line from the host's own connection: channel 7, sender, time as a float, type
    // "SCA" and text. It is relayed with its type kept whole and TTL 0.
    host.connection().send(nettest::cp("7\tSENDER00001\t 1.37500000000000E+0\tSCA\tсистемная строка\t"));
    ASSERT_TRUE(guest.waitShown(1));
    const net::ReceivedLine& l = guest.shown[0];
    EXPECT_EQ(l.type, QStringLiteral("SCA"));
    EXPECT_EQ(l.channel, QStringLiteral("7"));
    EXPECT_EQ(l.ttl, QStringLiteral("0"));
    EXPECT_EQ(l.senderId, QStringLiteral("SENDER00001"));
    EXPECT_TRUE(l.system());
    EXPECT_TRUE(l.encrypted());
}

TEST_F(LocalServentTest, GarbageAndOverlongLinesAreLoggedAndTheServerGoesOn)
{
    // A bare socket with no Terminal behind it, so only the server's reading of the bytes is
    // tested.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(raw.waitForConnected(30000));
    const QByteArray bad[] = {QByteArray(300, 'x'), "Mx\tnotanumber\t0\tID\tName\t0\ttext\t",
                              "infoblock#1#abcdefghij#3#0#1#1#d#n#c#1#2#u#t#a#m#h#abc"};
    const QString why[] = {qs("длиннее 255"), qs("канал 'notanumber'"), qs("не принимает передачи")};
    // Each reason must appear in the host's log before the next bad input is written, so the three
    // are checked in order.
    for (int i = 0; i < 3; ++i) {
        raw.write(bad[i]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.log.filter(why[i]).isEmpty(); }, 30000))
            << host.log.join(QLatin1Char('\n')).toStdString();
    }
    // A valid seven-field line written after the garbage still reaches the guest.
    raw.write(nettest::cp("Mx\t4\t0\tRAW000000001\traw\t0\tпосле мусора\t"));
    ASSERT_TRUE(guest.waitShown(1));
    EXPECT_EQ(guest.shownTexts(), QStringList{qs("после мусора")});
}

// The line handler on its own: lifetime classes and what the current ring slot receives.
class LocalServentLines : public ::testing::Test
{
protected:
    // A Network without sockets; ServerSocket1ClientRead is called directly with the bytes.
    platform::SilentSoundOutput sound;
    net::Identity identity;
    net::Network network{sound, identity};
    net::LocalServent& servent() { return network.localServent(); }
    // The slot at the ring's current index, which is the one the handler writes into.
    net::ChatRecord& slot() { return network.chat().ring().slot(network.chat().ring().index()); }
    static QByteArray line(const char* type, int channel = 9)
    {
        // Five fields: the channel, a fixed sender id, time 1.5, the type and "text". The time is
        // stored as kNetEpochSerial + 1.5.
        return QByteArray::number(channel) + "\tSENDERID0001\t 1.50000000000000E+0\t" + type + "\ttext\t";
    }
};

TEST_F(LocalServentLines, LifetimeClassesUpToIFitAndJToMAreRangeErrors)
{
    struct Case
    {
        const char* type;
        int ttl;  // -1: a range error
    };
    const Case cases[] = {{"Mx", 0},   {"MxA", 0},  {"MxB", 60}, {"MxE", 1800}, {"MxI", 43200},
                          {"MxJ", -1}, {"MxK", -1}, {"MxL", -1}, {"MxM", -1}};
    for (const Case& c : cases) {
        // Each case starts from an empty slot, so fields left by the previous case cannot satisfy
        // the checks.
        slot() = net::ChatRecord{};
        if (c.ttl < 0) {
            EXPECT_THROW(servent().ServerSocket1ClientRead(line(c.type)), common::RangeError) << c.type;
            // Reported after the slot took its channel, sender and time, before its lifetime and text.
            EXPECT_EQ(slot().Channel, 9) << c.type;
            EXPECT_EQ(slot().SenderId, QStringLiteral("SENDERID0001"));
            EXPECT_DOUBLE_EQ(slot().Time, common::kNetEpochSerial + 1.5);
            EXPECT_TRUE(slot().Text.isEmpty());
        } else {
            servent().ServerSocket1ClientRead(line(c.type));
            EXPECT_EQ(slot().Ttl, c.ttl) << c.type;
            EXPECT_EQ(slot().Text, QStringLiteral("text"));
        }
    }
    // A letter outside the table stops before anything but the flags.
    slot() = net::ChatRecord{};
    // With a letter outside the table, the handler has set System and Encrypted but not yet the
    // channel.
    EXPECT_THROW(servent().ServerSocket1ClientRead(line("SCZ")), common::RangeError);
    EXPECT_EQ(slot().System, 1);
    EXPECT_EQ(slot().Encrypted, 1);
    EXPECT_EQ(slot().Channel, 0);
    // The ring never advances for the server's lines.
    EXPECT_EQ(network.chat().ring().index(), 1);
    // Channel 256 is out of range.
    EXPECT_THROW(servent().ServerSocket1ClientRead(line("Mx", 256)), common::RangeError);
}

TEST(ServentRing, RebuildLinksThirtyTwoVirtualPeersToPeerOne)
{
    net::ServentRing ring;
    QSignalSpy changed(&ring, &net::ServentRing::changed);
    // Creates 32 peers and links each of peers 2 to 32 with peer 1 in both directions at 200, and
    // peer 1 with itself at 1. Every other pair stays 0, index 33 reads 0 and index 256 throws
    // RangeError. One changed signal is emitted.
    ring.RebuildVirtualPeers();
    EXPECT_EQ(ring.VirtualPeerCount, 32);
    EXPECT_EQ(ring.PeerLinks(1, 1), 1);
    for (int i = 2; i <= 32; ++i) {
        EXPECT_EQ(ring.PeerLinks(i, 1), 200);
        EXPECT_EQ(ring.PeerLinks(1, i), 200);
    }
    EXPECT_EQ(ring.PeerLinks(2, 3), 0);
    EXPECT_EQ(ring.PeerLinks(33, 1), 0);
    EXPECT_THROW(ring.PeerLinks(256, 1), common::RangeError);
    EXPECT_EQ(changed.size(), 1);
    // clearVirtualPeers sets the count back to 0.
    ring.clearVirtualPeers();
    EXPECT_EQ(ring.VirtualPeerCount, 0);
}

TEST(ServentRing, LayoutPlacesNodesOnTheRingAndCurvesEachLinkTwice)
{
    common::FixedClock clock(QDateTime(QDate(2024, 4, 11), QTime(12, 0)));
    net::PeerTables peers(clock);
    const double now = peers.now();
    // The first peer is online. The second was seen 0.001 day (about 86 s) ago and the third one
    // day ago; both are offline.
    peers.AddPeer(QStringLiteral("P1"), QStringLiteral("alice"), QStringLiteral("alice"), now, true, 2);
    peers.AddPeer(QStringLiteral("P2"), QStringLiteral("boris"), QStringLiteral("boris"), now - 0.001, false, 5);
    peers.AddPeer(QStringLiteral("P3"), QStringLiteral("vera"), QStringLiteral("vera"), now - 1, false, 5);
    net::ServentRing ring;
    // Without virtual peers there is nothing to lay out.
    EXPECT_TRUE(ring.layout(QSize(600, 400), peers, now).nodes.empty());
    ring.RebuildVirtualPeers();
    const net::RingPicture p = ring.layout(QSize(600, 400), peers, now);
    ASSERT_EQ(p.nodes.size(), 32u);
    EXPECT_FALSE(p.labels);
    // cx 300, rx 300 - 50; cy 200, ry 200 - 33. Node 1 at the right edge, node 9 a quarter further.
    EXPECT_EQ(p.nodes[0].centre, QPoint(550, 200));
    // Node 9 sits at the top because y grows downward: 200 − 167 = 33.
    EXPECT_EQ(p.nodes[8].centre, QPoint(300, 33));
    EXPECT_EQ(p.nodes[16].centre, QPoint(50, 200));
    // Nodes on the left half put their labels to the left.
    EXPECT_TRUE(p.nodes[16].labelLeft);
    EXPECT_FALSE(p.nodes[0].labelLeft);
    // Each of the 31 links is found once per direction; d = 8 shrinks the inner ring by 100.
    ASSERT_EQ(p.links.size(), 62u);
    const net::RingPicture::Link& l = p.links[7];  // (1, 9)
    EXPECT_EQ(l.from, QPoint(550, 200));
    EXPECT_EQ(l.to, QPoint(300, 33));
    // The control points lie on the inner ring: 300 + (250 − 100) = 450 and 200 − (167 − 100) =
    // 133.
    EXPECT_EQ(l.control1, QPoint(450, 200));
    EXPECT_EQ(l.control2, QPoint(300, 133));
    EXPECT_EQ(l.green, 200);
    // Node 1 is the servent; node i stands for known peer i - 2.
    using Fill = net::RingPicture::Fill;
    EXPECT_EQ(p.nodes[0].fill, Fill::Lime);
    EXPECT_EQ(p.nodes[0].label, qs("NORVANE сервер"));
    EXPECT_EQ(p.nodes[1].fill, Fill::Grey);  // entry 0 is never announced
    EXPECT_EQ(p.nodes[2].fill, Fill::Lime);
    EXPECT_EQ(p.nodes[2].label, QStringLiteral("alice"));
    EXPECT_EQ(p.nodes[3].fill, Fill::Green);  // offline, seen 86 s ago
    // Seen a day ago, the third peer shows grey, while the one seen 86 s ago is green.
    EXPECT_EQ(p.nodes[4].fill, Fill::Grey);
    // Node 6 stands for entry 4, which is empty, so it is labelled as a virtual peer with that
    // number.
    EXPECT_EQ(p.nodes[5].label, QStringLiteral("Virtual Peer N4"));
    // showNames turns labels on in the next layout.
    ring.showNames();
    EXPECT_TRUE(ring.layout(QSize(600, 400), peers, now).labels);
}

TEST(ServentRing, AnAnnouncementInModes1And3RebuildsTheRingWithNames)
{
    platform::SilentSoundOutput sound;
    net::Identity identity;
    net::Network network(sound, identity);
    QSignalSpy changed(&network.ring(), &net::ServentRing::changed);
    // OnClientRead is called directly, without a framer. In mode 2 the announcement leaves the
    // ring alone; in mode 3 it rebuilds the 32 virtual peers and turns names on.
    network.settings().ConnectionMode = 2;
    network.dispatcher().OnClientRead(nettest::relayed(1, "Sx", 1, "#addpeer P1 alice x Onl 2"));
    EXPECT_EQ(changed.size(), 0);
    network.settings().ConnectionMode = 3;
    network.dispatcher().OnClientRead(nettest::relayed(2, "Sx", 1, "#addpeer P2 boris x Onl 2"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(network.ring().VirtualPeerCount, 32);
    EXPECT_TRUE(network.ring().namesShown());
}
