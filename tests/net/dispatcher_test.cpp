// Dispatcher with framer, chat store, peer tables and transfers, driven by bytes as the servent sends them.
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "common/dates.h"
#include "common/guard.h"
#include "knowledge/infoblocktable.h"
#include "net/chatstore.h"
#include "net/dispatcher.h"
#include "net/peermodels.h"
#include "net/peertables.h"
#include "net/toneplayer.h"
#include "net/transfer.h"
#include "platform/sound.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::cp;
using nettest::qs;
using nettest::relayed;

namespace {

// Members are constructed in declaration order, so the clock, chat store, peer tables, transfer
// receiver, identity and settings all exist before the Dispatcher that holds references to them.
// The Dispatcher in turn exists before the StreamFramer that feeds it. Moving a member above
// something it takes would hand it an unconstructed object. Every test drives the whole chain
// through feed, so framing and dispatch are exercised together.
class DispatcherTest : public ::testing::Test
{
protected:
    testsupport::WorkDir dir;
    // The clock only moves when a test calls advanceSecs, which keeps ages, first and last seen
    // serials, and the per-second error allowance deterministic.
    common::FixedClock clock{QDateTime(QDate(2024, 4, 11), QTime(12, 0))};
    knowledge::InfoblockTable table;
    net::ChatStore chat{clock};
    net::PeerTables peers{clock};
    net::TransferReceiver transfers{clock};
    net::Identity identity;
    net::ConnectionSettings settings;
    platform::CapturingSoundOutput sound;
    net::TonePlayer tones{sound};
    net::Dispatcher dispatcher{chat, peers, transfers, identity, settings, clock};
    net::StreamFramer framer{dispatcher};
    // The Dispatcher and the TransferReceiver both emit sendRequested and logLine into these same
    // lists, so the order in sent and log is the order of emission across both objects.
    QList<QByteArray> sent;
    QStringList log, local, downloads, shown;
    int errorBoxes = 0;
    // Counts every call to the scoped error handler; TearDown fails the test if received data ever
    // reached it.
    common::ScopedErrorHandler errors{[this](const QString&) { ++errorBoxes; }};

    void SetUp() override
    {
        // The folders exist before the infoblock table is opened. Later tests find baseib.dbf
        // inside base, and stored infoblock bodies inside baseib.
        dir.makeDirs({QStringLiteral("base"), QStringLiteral("baseib"), QStringLiteral("pdata/logs")});
        table.openOrCreate();
        // Without the table the receiver has nowhere to record infoblocks. The shared TonePlayer
        // lets peer arrivals and sound patterns reach one capturing sound output.
        transfers.setInfoblockTable(&table);
        peers.setTonePlayer(&tones);
        dispatcher.setTonePlayer(&tones);
        // The "#getnickname" test expects exactly this nickname and colour index in the reply.
        identity.Nickname = QStringLiteral("Vasya");
        identity.OwnColourIndex = 7;
        QObject::connect(&dispatcher, &net::Dispatcher::sendRequested, [this](const QByteArray& b) { sent << b; });
        QObject::connect(&transfers, &net::TransferReceiver::sendRequested, [this](const QByteArray& b) { sent << b; });
        QObject::connect(&dispatcher, &net::Dispatcher::logLine, [this](const QString& l) { log << l; });
        QObject::connect(&transfers, &net::TransferReceiver::logLine, [this](const QString& l) { log << l; });
        QObject::connect(&dispatcher, &net::Dispatcher::localLine, [this](const QString& l) { local << l; });
        QObject::connect(&transfers, &net::TransferReceiver::downloadLogLine,
                         [this](const QString& l) { downloads << l; });
        QObject::connect(&dispatcher, &net::Dispatcher::showReceivedLine,
                         [this](const net::ReceivedLine& l) { shown << l.text; });
    }
    void TearDown() override { EXPECT_EQ(errorBoxes, 0) << "received data must never open an error box"; }

    // One call may hold several messages or only part of one, just as a socket read would.
    void feed(const QByteArray& bytes) { framer.feed(bytes); }
    QStringList filesIn(const QString& folder) const
    {
        // Hidden files are listed too, so a leftover temporary or partial file makes a comparison
        // fail.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Builds a relayed Sx line on channel 1 whose text is "#addpeer <id> <login> x <status> 5". Most
// calls keep the default number 1, and the tests rely on each such line being processed even
// though the number repeats.
QByteArray addpeer(const char* id, const char* login, const char* status, int number = 1)
{
    return relayed(number, "Sx", 1,
                   qPrintable(QStringLiteral("#addpeer %1 %2 x %3 5").arg(qs(id), qs(login), qs(status))));
}

}  // namespace

TEST(FormatAge, Table)
{
    // FormatAge takes an age in days, so one second is 1/86400.
    const double sec = 1.0 / 86400;
    struct Case
    {
        double days;
        const char* text;
    };
    // Below 300 s the age is written in seconds; at 300 s it switches to minutes with a trailing
    // space. From one hour it shows hours and minutes and drops seconds, so 2 h 5 min 7 s reads "2
    // час 5 мин". From one day it shows days and hours, and negative ages read as zero. For
    // example, 123 days 23 hours gives the day count 123, written as "12".
    const Case cases[] = {
        {0, "0 сек"},
        {-3, "0 сек"},
        {42 * sec, "42 сек"},
        {299 * sec, "299 сек"},
        {300 * sec, "5 мин "},
        {3599 * sec, "59 мин "},
        {1.0 / 24, "1 час 0 мин"},
        {(2 * 3600 + 5 * 60 + 7) * sec, "2 час 5 мин"},
        {1 + 4.0 / 24, "1 сут. 4 час"},
        {123 + 23.0 / 24, "12 сут. 23 час"},  // days are written with at most two characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::FormatAge(c.days), qs(c.text)) << c.days;
}

TEST_F(DispatcherTest, AnnouncementsFillTheThreeTables)
{
    // All three models read the same PeerTables, so each feed below changes what every one of them
    // reports.
    net::NodeGridModel online(peers);
    net::PeerHistoryModel history(peers);
    net::KnownPeersModel known(peers);
    // "#clpeerstab" empties the online table before the announcements arrive.
    feed(relayed(1, "Sx", 1, "#clpeerstab"));
    EXPECT_EQ(peers.NodeCount(), 0);
    // The first id is 14 characters long and is stored cut to 12. The third login is treated as a
    // virtual node, so the grid shows it only after setShowVirtuals(true).
    feed(addpeer("PEER00000001xx", "alice", "Onl") + addpeer("PEER00000002", "bob", "Onl")
         + addpeer("PEER00000003", "VirPeer7", "Onl"));
    EXPECT_EQ(peers.NodeCount(), 3);
    EXPECT_EQ(peers.node(1).PeerId, QStringLiteral("PEER00000001"));  // 12 characters
    EXPECT_EQ(peers.node(1).FirstSeen, common::toDaySerial(clock.now()));
    ASSERT_EQ(online.rowCount(), 2);  // the virtual node is hidden
    online.setShowVirtuals(true);
    EXPECT_EQ(online.rowCount(), 3);
    // After 42 s, column 1 of the grid shows the age since arrival, formatted by FormatAge.
    clock.advanceSecs(42);
    EXPECT_EQ(online.index(0, 1).data().toString(), qs("42 сек"));
    EXPECT_EQ(online.index(1, 3).data().toString(), QStringLiteral("bob"));

    // bob leaves: counted down, marked, kept in the history; alice again only refreshes.
    feed(addpeer("PEER00000002", "bob", "Off") + addpeer("PEER00000001", "alice", "Onl"));
    EXPECT_EQ(peers.node(2).Name, QStringLiteral("OFFLINE"));
    EXPECT_EQ(peers.node(1).LastSeen, common::toDaySerial(clock.now()));
    EXPECT_EQ(peers.NodeCount(), 2);
    EXPECT_EQ(online.rowCount(), 2);
    // The history holds one row per arrival or departure, newest first: the departure is at row 0
    // and the first arrival at row 3. The repeat arrival added no row, so 3 + 1 = 4.
    EXPECT_EQ(history.rowCount(), 4);
    EXPECT_EQ(history.index(0, 0).data().toString(), QStringLiteral("bob"));
    EXPECT_EQ(history.index(0, 1).data().toString(), QStringLiteral("offline"));
    EXPECT_EQ(history.index(3, 1).data().toString(), QStringLiteral("ONLINE"));
    // The known-peers model reports 20 rows while only three peers are known; once 75 are known it
    // reports 75.
    EXPECT_EQ(known.rowCount(), 20);
    EXPECT_EQ(peers.knownCount(), 3);
    EXPECT_EQ(known.index(1, 2).data().toString(), QStringLiteral("bob"));
    // Tones play asynchronously, so waitIdle lets every queued tone reach the capturing output
    // before they are counted.
    tones.waitIdle();
    EXPECT_EQ(sound.played().size(), 4);  // three arrivals and one departure; a refresh is silent

    // A new arrival takes the entry bob left; unknown departures change nothing.
    feed(addpeer("PEER00000004", "carol", "Onl"));
    EXPECT_EQ(peers.node(2).Login, QStringLiteral("carol"));
    // Departures of an id that is not online leave NodeCount at 3. The id is still recorded among
    // the known peers, and the sum checked at the end counts it once despite five announcements.
    for (int i = 0; i < 5; ++i)
        feed(addpeer("X", "ghost", "Off"));
    EXPECT_EQ(peers.NodeCount(), 3);
    online.setShowVirtuals(false);
    EXPECT_EQ(online.rowCount(), 2);
    // The history wraps after 64.
    for (int i = 0; i < 70; ++i)
        feed(addpeer(qPrintable(QStringLiteral("P%1").arg(i)), qPrintable(QStringLiteral("u%1").arg(i)), "Off"));
    EXPECT_EQ(history.rowCount(), 64);
    EXPECT_EQ(history.index(0, 4).data().toString(), QStringLiteral("u69"));
    // The sum is the three initial peers, the later arrival, the unknown departed id once, and the
    // seventy new ids.
    EXPECT_EQ(known.rowCount(), 3 + 1 + 1 + 70);
    EXPECT_TRUE(shown.isEmpty());  // announcements are not displayed in mode 1
}

TEST_F(DispatcherTest, AnnouncementsOutsideModes1And3AreCountedAndDisplayedOnly)
{
    // In mode 2 an announcement only moves the counters and is passed to showReceivedLine.
    settings.ConnectionMode = 2;
    feed(addpeer("PEER1", "alice", "Onl"));
    EXPECT_EQ(peers.NodeCount(), 2);  // counted from the start value 1
    EXPECT_EQ(peers.PeerListCount(), 1);
    EXPECT_EQ(shown.size(), 1);
    // Three departures take NodeCount from 2 to 1, then to 0, and the third leaves it at 0.
    for (int i = 0; i < 3; ++i)
        feed(addpeer("PEER1", "alice", "Off"));
    EXPECT_EQ(peers.NodeCount(), 0);  // never below 0
}

TEST_F(DispatcherTest, ChatLinesAreStoredCommandsRunAndLinesShown)
{
    QSignalSpy cluster(&dispatcher, &net::Dispatcher::clusterAssigned);
    QSignalSpy regkey(&dispatcher, &net::Dispatcher::registrationKey);
    QSignalSpy keys(&dispatcher, &net::Dispatcher::keysAccepted);
    QSignalSpy build(&dispatcher, &net::Dispatcher::buildText);
    QSignalSpy klasters(&dispatcher, &net::Dispatcher::clusterList);
    // Ten lines, numbered 10 to 19. The Lx line goes to localLine only. The bare "#curklaster",
    // the Sx "#version", "#klasters" and "#getnickname" are consumed without being shown.
    // "#regkey" is acted on even on channel 20, and "#keysok" even from an Mx line; both are still
    // shown. A "#version" from an Mx line is only shown.
    feed(relayed(10, "Mx", 3, "привет") + relayed(11, "Lx", 3, "banner") + relayed(12, "Sx", 1, "#curklaster")
         + relayed(13, "Sx", 1, "#curklaster 42") + relayed(14, "Sx", 20, "#regkey ABC123")
         + relayed(15, "Mx", 1, "#keysok") + relayed(16, "Sx", 1, "#version 2.02.77")
         + relayed(17, "Sx", 1, "#klasters 1:2:name:00FF00:3 ") + relayed(18, "Mx", 1, "#version not S")
         + relayed(19, "Sx", 1, "#getnickname"));
    EXPECT_EQ(local, QStringList{QStringLiteral("banner")});
    EXPECT_EQ(shown,
              (QStringList{qs("привет"), QStringLiteral("#curklaster 42"), QStringLiteral("#regkey ABC123"),
                           QStringLiteral("#keysok"), QStringLiteral("#version not S")}));
    ASSERT_EQ(cluster.size(), 1);
    // Only the "#curklaster" that carries a number emits clusterAssigned.
    EXPECT_EQ(cluster[0][0].toUInt(), 42u);
    EXPECT_EQ(regkey[0][0].toString(), QStringLiteral("ABC123"));
    EXPECT_EQ(keys.size(), 1);
    EXPECT_EQ(build[0][0].toString(), QStringLiteral("2.02.77"));
    // The trailing space of the "#klasters" text is trimmed before it is emitted and logged.
    EXPECT_EQ(klasters[0][0].toString(), QStringLiteral("1:2:name:00FF00:3"));
    EXPECT_TRUE(log.contains(QStringLiteral("1:2:name:00FF00:3")));
    // The answer to "#getnickname" is the identity's nickname and colour index, each followed by a
    // space.
    EXPECT_EQ(sent, QList<QByteArray>{"#nickname Vasya 7 "});
    // The dispatcher remembers the number of the last line fed, here 19.
    EXPECT_EQ(dispatcher.lastMessageNumber(), 19u);
    // Every line but the local one went into the ring.
    EXPECT_EQ(chat.ring().index(), 10);
    EXPECT_EQ(chat.ring().slot(1).Text, qs("привет"));
}

TEST_F(DispatcherTest, InMode2LinesAreNotStoredButStillRunAndShown)
{
    settings.ConnectionMode = 2;
    QSignalSpy cluster(&dispatcher, &net::Dispatcher::clusterAssigned);
    // Unlike mode 1, the ring stays at 1 and the Lx line is shown as a received line instead of
    // going to localLine. "#curklaster 9" still emits clusterAssigned.
    feed(relayed(1, "Lx", 3, "banner") + relayed(2, "Sx", 1, "#curklaster 9"));
    EXPECT_EQ(chat.ring().index(), 1);
    EXPECT_TRUE(local.isEmpty());
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(cluster.size(), 1);
}

TEST_F(DispatcherTest, SoundPatternsPlayTheirTones)
{
    // Together the two pattern lines queue 52 tones, and neither line is shown.
    feed(relayed(1, "Mx", 1, "/sound2 loud") + relayed(2, "Mx", 1, "/sound"));
    tones.waitIdle();
    const QList<QByteArray> played = sound.played();
    ASSERT_EQ(played.size(), 40 + 12);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DispatcherTest, BadReceivedDataDropsTheMessageWithOneLogLine)
{
    // The extra argument "abc" is a TTL the dispatcher rejects. It drops that message with one log
    // line naming TTL. The next message in the same read is still shown and stored, taking the
    // ring index from 1 to 2.
    feed(relayed(1, "Mx", 1, "ok", "abc") + relayed(2, "Mx", 1, "fine"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("TTL"))) << log[0].toStdString();
    EXPECT_EQ(shown, QStringList{QStringLiteral("fine")});
    EXPECT_EQ(chat.ring().index(), 2);

    // A flood gives a few lines a second and one summary.
    clock.advanceSecs(2);
    log.clear();
    // All 50 bad lines arrive within one second: kErrorLinesPerSecond of them are logged and the
    // rest only counted. The summary's 47 means the allowance is 50 − 47 = 3 lines.
    for (int i = 0; i < 50; ++i)
        feed(relayed(1, "Mx", 1, "x", "70000"));
    EXPECT_EQ(log.size(), net::Dispatcher::kErrorLinesPerSecond);
    dispatcher.flushErrorSummary();
    EXPECT_EQ(log.last(), qs("# Отброшено ещё сообщений с ошибками: 47"));
    clock.advanceSecs(2);
    feed("x\tMx\t1\t0\tA\tB\t0\tz\t");  // a message number that is no number
    // Two seconds later the window is fresh again, so the log grows by the summary line plus this
    // error's own line.
    EXPECT_EQ(log.size(), net::Dispatcher::kErrorLinesPerSecond + 2);
}

TEST_F(DispatcherTest, LogLinesOfAServentsGetlogAnswerGoToTheLog)
{
    // Text lines that end in CR LF without a TAB are logged without their line ending. The chat
    // line that follows in the same read is still shown.
    feed(cp("[12:00:01] первая\r\n[12:00:02] вторая\r\n") + relayed(1, "Mx", 1, "fine"));
    EXPECT_EQ(log, (QStringList{qs("[12:00:01] первая"), qs("[12:00:02] вторая")}));
    EXPECT_EQ(shown, QStringList{QStringLiteral("fine")});
}

TEST(RelayedLine, FitsWhatATerminalSplitsAndReadsBack)
{
    // Every field exceeds what a line can carry: a four-letter type, a TTL above 65535, a
    // 16-character id, a 30-character name and 300 characters of text.
    net::RelayedLine out{4000000000u,
                         QStringLiteral("SCAx"),
                         7,
                         86400,
                         QStringLiteral("ABCDEFGHIJKLMNOP"),
                         QString(30, QLatin1Char('n')),
                         1234567,
                         QString(300, QChar(0x0436))};
    const QByteArray bytes = net::buildRelayedLine(out);
    // The text is cut so that the whole encoded line, final TAB included, is 255 bytes; each
    // U+0436 takes one CP1251 byte.
    EXPECT_EQ(bytes.size(), 255);
    EXPECT_TRUE(bytes.endsWith('\t'));
    const net::ReceivedLine in = net::splitRelayedLine(common::fromCp1251(bytes));
    // The number survives above the signed 32-bit range, while type, TTL, id and name come back
    // limited to 3 characters, 65535, 12 characters and 24 characters.
    EXPECT_EQ(in.number, 4000000000u);
    EXPECT_EQ(in.type, QStringLiteral("SCA"));
    EXPECT_EQ(in.channel, QStringLiteral("7"));
    EXPECT_EQ(in.ttl, QStringLiteral("65535"));
    EXPECT_EQ(in.senderId, QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(in.senderName.size(), 24);
    EXPECT_EQ(in.relayTime, QStringLiteral("1234567"));
    EXPECT_TRUE(in.text.startsWith(QChar(0x0436)));
    // Each field is followed by a TAB, the last one too, and numbers are written in decimal.
    EXPECT_EQ(net::buildRelayedLine(
                  {1, QStringLiteral("Mx"), 1, 0, QStringLiteral("A"), QStringLiteral("B"), 2, QStringLiteral("hi")}),
              QByteArray("1\tMx\t1\t0\tA\tB\t2\thi\t"));
}

TEST_F(DispatcherTest, OffersAreAcceptedAndAFileIsSavedBeforeTheNextMessage)
{
    // The offer "proverkaIB#<ten characters>#" is answered with "priemIB".
    feed("proverkaIB#abcdefghij#");
    EXPECT_EQ(sent, QList<QByteArray>{"priemIB"});
    sent.clear();
    QSignalSpy caption(&transfers, &net::TransferReceiver::captionText);
    // The ten bytes include NUL, '#', TAB, CR and LF: data is counted by the header's size and
    // never parsed for separators.
    const QByteArray payload("\x00\x01\x02#\t\r\nend", 10);
    // Only 4 of the 10 bytes have arrived, so the receiver is busy and nothing exists yet under
    // the final name.
    feed("file#notes.bin#10#" + payload.left(4));
    EXPECT_TRUE(transfers.FileReceiving());
    EXPECT_FALSE(QFile::exists(QStringLiteral("notes.bin")));
    // The last 6 bytes complete the file and "end" is sent. Only then is the chat line that shares
    // this read dispatched.
    feed(payload.mid(4) + relayed(5, "Mx", 1, "after"));
    EXPECT_EQ(dir.readFile(QStringLiteral("notes.bin")), payload);
    EXPECT_EQ(sent, QList<QByteArray>{"end"});
    EXPECT_EQ(shown, QStringList{QStringLiteral("after")});
    EXPECT_EQ(caption.last()[0].toString(), qs("Скачано:100"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("notes.bin")});  // no temporary file left
}

TEST_F(DispatcherTest, AnInfoblockIsStoredAndARepeatReplacesIt)
{
    QSignalSpy stored(&transfers, &net::TransferReceiver::infoblockStored);
    // The header's size and name are filled in here. The id "abcdefghij" names both the stored
    // file and the table's inib; "nrv.test" becomes dir, and the "3" after the two serial numbers
    // becomes version.
    auto header = [](const char* name, int size) {
        return cp(qPrintable(QStringLiteral("infoblock#7#abcdefghij#%1#0#1#2#nrv.test#%2#copy#45393.5#45394.25#3#"
                                            "htap://x#tag#all#")
                                 .arg(size)
                                 .arg(qs(name))));
    };
    // Five bytes of body follow the header in the same read.
    feed(header("Первый", 5) + "<p>1!");
    EXPECT_EQ(dir.readFile(QStringLiteral("baseib/abcdefghij.iba")), QByteArray("<p>1!"));
    ASSERT_EQ(table.recordCount(), 1);
    table.goTo(1);
    EXPECT_EQ(table.current().inib, QStringLiteral("abcdefghij"));
    EXPECT_EQ(table.current().name, qs("Первый"));
    EXPECT_EQ(table.current().dir, QStringLiteral("nrv.test"));
    EXPECT_EQ(table.current().version, QStringLiteral("3"));
    EXPECT_EQ(stored.size(), 1);
    ASSERT_EQ(downloads.size(), 1);
    // The download log line ends with the size in brackets and the stored file name.
    EXPECT_TRUE(downloads[0].endsWith(qs("[5]  Загружен: abcdefghij.iba"))) << downloads[0].toStdString();
    // The same "end" as for a plain file is sent once the body is complete.
    EXPECT_EQ(sent, QList<QByteArray>{"end"});

    // The same id arrives again with a new name and a 3-byte body, so the record and the file are
    // replaced, not duplicated.
    feed(header("Второй", 3) + "new");
    ASSERT_EQ(table.recordCount(), 1);
    table.goTo(1);
    EXPECT_EQ(table.current().name, qs("Второй"));
    EXPECT_EQ(dir.readFile(QStringLiteral("baseib/abcdefghij.iba")), QByteArray("new"));
    EXPECT_EQ(filesIn(QStringLiteral("baseib")), QStringList{QStringLiteral("abcdefghij.iba")});
}

TEST_F(DispatcherTest, HostileNamesAndSizesAreRefusedAndNothingIsWritten)
{
    // This file lies where some of the refused names point, and it must keep its content.
    dir.writeFile(QStringLiteral("base/keep.txt"), "mine");
    const QByteArray next = relayed(9, "Mx", 1, "still here");
    // Each header is followed by a valid chat line, so a refused header must not swallow the next
    // message. The refused file names are a parent path, a path into a subfolder, a backslash
    // parent, "..", a name with a control character, and a name of 65 characters. For infoblocks,
    // the refused headers have an id with a path, an upper-case id, and an ID that is no number.
    const QByteArray cases[] = {
        "file#../escape.txt#3#abc",
        "file#base/keep.txt#3#abc",
        "file#..\\keep.txt#3#abc",
        "file#..#3#abc",
        "file#bad\x01name#3#abc",
        "file#" + QByteArray(65, 'n') + "#3#abc",
        "infoblock#1#../../etc#3#0#1#1#d#n#c#1#1#1#u#t#a#abc",
        "infoblock#1#ABCDEFGHIJ#3#0#1#1#d#n#c#1#1#1#u#t#a#abc",
        "infoblock#x#abcdefghij#3#0#1#1#d#n#c#1#1#1#u#t#a#abc",  // ID is a number field
    };
    for (const QByteArray& c : cases) {
        clock.advanceSecs(1);  // one error line each, not a flood
        log.clear();
        shown.clear();
        feed(c + next);
        EXPECT_EQ(log.size(), c.startsWith("infoblock") ? 2 : 1) << c.constData();  // the header line, then why
        EXPECT_EQ(shown, QStringList{QStringLiteral("still here")}) << c.constData();
    }
    // A size that is negative, too large or written with an exponent is refused with one log line.
    for (const QByteArray& c : {QByteArray("file#a.txt#-1#abc"), QByteArray("file#a.txt#99999999999#abc"),
                                QByteArray("file#a.txt#1e3#abc")}) {
        clock.advanceSecs(1);
        log.clear();
        feed(c);
        EXPECT_EQ(log.size(), 1) << c.constData();
    }
    // Refusals are receive errors like any other: a flood of them gives a few lines.
    clock.advanceSecs(1);
    log.clear();
    // Twenty refusals within one second log only kErrorLinesPerSecond lines.
    for (int i = 0; i < 20; ++i)
        feed("file#../x#0#");
    EXPECT_EQ(log.size(), net::Dispatcher::kErrorLinesPerSecond);
    // No refusal sends anything, and afterwards the folders hold only the table file and the file
    // written at the start.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(dir.readFile(QStringLiteral("base/keep.txt")), QByteArray("mine"));
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(filesIn(dir.path()), QStringList{});
    EXPECT_EQ(filesIn(QStringLiteral("baseib")), QStringList{});
    EXPECT_EQ(filesIn(QStringLiteral("base")), (QStringList{QStringLiteral("baseib.dbf"), QStringLiteral("keep.txt")}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("../escape.txt")));
}

TEST_F(DispatcherTest, AnIdleTransferIsAbandonedWithoutLeavingAFile)
{
    // Without this connection the framer would go on counting the next 90 bytes (100 − 10) as file
    // data, and the chat line fed after the timeout would be swallowed.
    QObject::connect(&transfers, &net::TransferReceiver::abandoned, [this] { framer.abandonTransfer(); });
    // Only 10 of 100 bytes arrive. An incomplete transfer logs nothing and shows nothing under the
    // final name.
    feed("file#part.bin#100#0123456789");
    ASSERT_TRUE(transfers.FileReceiving());
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("part.bin")));
    // Called directly instead of waiting for a timer. It stops the transfer, logs one line and
    // leaves no file behind.
    transfers.idleTimeout();
    EXPECT_FALSE(transfers.FileReceiving());
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(filesIn(dir.path()), QStringList{});
    feed(relayed(3, "Mx", 1, "next"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("next")});
    // Nothing is sent, since "end" only follows a complete file.
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(DispatcherTest, TheProgramFileIsSwappedWhenComplete)
{
    // The existing .old copy is overwritten by the swap.
    dir.writeFile(QStringLiteral("norvane.exe"), "old program");
    dir.writeFile(QStringLiteral("norvane.old"), "older program");
    QSignalSpy announced(&transfers, &net::TransferReceiver::programFileAnnounced);
    // The header announces the program file, while the old file stays in place until all 11 bytes
    // ("new" plus " program") have arrived.
    feed("file#norvane.exe#11#new");
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(dir.readFile(QStringLiteral("norvane.exe")), QByteArray("old program"));
    feed(" program");
    // On completion the new file takes the name and the previous file becomes the .old copy.
    EXPECT_EQ(dir.readFile(QStringLiteral("norvane.exe")), QByteArray("new program"));
    EXPECT_EQ(dir.readFile(QStringLiteral("norvane.old")), QByteArray("old program"));
    EXPECT_EQ(sent, QList<QByteArray>{"end"});
}
