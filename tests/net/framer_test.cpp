// StreamFramer: messages cut by the grammar whatever the reads are.
#include <QRandomGenerator>

#include "net/streamframer.h"
#include "tests/net/net_test_util.h"

using nettest::RecordingSink;

namespace {

// Feeds each read, in order, to a fresh framer over a RecordingSink and optionally flushes the
// waiting tail. Returns the recorded event strings.
QStringList frame(const QList<QByteArray>& reads, bool flush = false)
{
    RecordingSink sink;
    net::StreamFramer framer(sink);
    for (const QByteArray& r : reads)
        framer.feed(r);
    if (flush)
        framer.flushTail();
    return sink.events;
}

// Latin-1 maps each byte to one character, so the CP1251 bytes in events compare one-to-one.
QString m(const QByteArray& b) { return QStringLiteral("M:") + QString::fromLatin1(b); }

// Eight TAB-terminated fields: number, type, channel, TTL, id, name, relay time and text.
const QByteArray line1 = "17\tMx\t3\t0\tAAAABBBBCCCC\tVasya\t0\thello\t";
const QByteArray line2 = "18\tSx\t3\t60\tDDDDEEEEFFFF\tPetya\t5\t#version 123\t";

}  // namespace

TEST(StreamFramer, MessagesAreCutByGrammarNotByReads)
{
    struct Case
    {
        const char* what;
        QList<QByteArray> reads;
        QStringList events;
    };
    // Events are written as "M:" for a message, "S:" for a transfer header followed by "/" and its
    // size, "D:" for data, "E" for the end of a transfer, and "R:" for a refused header. A refused
    // size also drops the rest of its read, which is why line1 is lost but line2 in the next read
    // arrives.
    const Case cases[] = {
        {"one line, one read", {line1}, {m(line1)}},
        {"two lines in one read", {line1 + line2}, {m(line1), m(line2)}},
        {"one line over two reads", {line1.left(10), line1.mid(10)}, {m(line1)}},
        {"end then a chat line", {"end" + line1}, {m("end"), m(line1)}},
        {"a word split", {"#hash", "sblock_ok" + line2}, {m("#hashsblock_ok"), m(line2)}},
        {"an offer, then a line", {"proverkaIB#abcdefghij#" + line1}, {m("proverkaIB#abcdefghij#"), m(line1)}},
        {"a text line without TAB ends at LF", {"[12:00] hello\r\n" + line1}, {m("[12:00] hello\r\n"), m(line1)}},
        {"a file with the next message after its data",
         {"file#a.txt#5#12345" + line1},
         {QStringLiteral("S:file#a.txt#5#/5"), QStringLiteral("D:12345"), QStringLiteral("E"), m(line1)}},
        {"a file header split, data over three reads",
         {"fi", "le#a.txt#6", "#ab", "cd", "ef" + line2},
         {QStringLiteral("S:file#a.txt#6#/6"), QStringLiteral("D:abcdef"), QStringLiteral("E"), m(line2)}},
        {"data that looks like messages is data",
         {"file#x#7#end\t\t\t\tend"},
         {QStringLiteral("S:file#x#7#/7"), QStringLiteral("D:end\t\t\t\t"), QStringLiteral("E"), m("end")}},
        {"an empty file", {"file#e#0#end"}, {QStringLiteral("S:file#e#0#/0"), QStringLiteral("E"), m("end")}},
        {"an infoblock header has sixteen #",
         {"infoblock#7#abcdefghij#3#0#1#1#nrv#Имя#c#45000#45000#1#u#t#all#xyzend"},
         {QStringLiteral("S:infoblock#7#abcdefghij#3#0#1#1#nrv#\xc8\xec\xff#c#45000#45000#1#u#t#all#/3"),
          QStringLiteral("D:xyz"), QStringLiteral("E"), m("end")}},
        {"a size that is no number refuses the header and drops its read",
         {"file#a#12x#data" + line1, line2},
         {QStringLiteral("R:file#a#12x#"), m(line2)}},
        {"a size over the cap is refused", {"file#a#67108865#"}, {QStringLiteral("R:file#a#67108865#")}},
    };
    for (const Case& c : cases) {
        QList<QByteArray> reads;
        for (const QByteArray& r : c.reads)
            reads << nettest::cp(r.constData());
        EXPECT_EQ(frame(reads), c.events) << c.what;
    }
}

// A partial line waits as the tail until more bytes come or flushTail hands it on as one message.
// After that no tail remains, and the next line frames normally.
TEST(StreamFramer, AnIncompleteTailWaitsAndIsHandedOnWholeWhenFlushed)
{
    RecordingSink sink;
    net::StreamFramer framer(sink);
    framer.feed(line1.left(20));
    EXPECT_TRUE(sink.events.isEmpty());
    EXPECT_TRUE(framer.hasTail());
    framer.flushTail();
    EXPECT_EQ(sink.events, QStringList{m(line1.left(20))});
    EXPECT_FALSE(framer.hasTail());
    framer.feed(line2);
    EXPECT_EQ(sink.events.last(), m(line2));
}

TEST(StreamFramer, AnOverlongLineIsHandedOnAndItsRestSkipped)
{
    // 300 bytes of text: no valid line can be that long.
    const QByteArray longLine = "19\tMx\t3\t0\tA\tB\t0\t" + QByteArray(300, 'x') + '\t';
    // The framer hands on the first 280 bytes once the limit is passed and skips the rest up to
    // its TAB. line1 is then read intact.
    const QStringList events = frame({longLine.left(280), longLine.mid(280) + line1});
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], m(longLine.left(280)));
    EXPECT_EQ(events[1], m(line1));
    // A stray tail without terminator is handed on once it passes 255 bytes.
    EXPECT_EQ(frame({QByteArray(256, 'z')}).size(), 1);
    // Exactly 255 bytes can still become a line, so they stay in the tail.
    EXPECT_TRUE(frame({QByteArray(255, 'z')}).isEmpty());
}

TEST(StreamFramer, AnyCuttingOfAStreamGivesTheSameEvents)
{
    // In one read these give twelve events: line1, "end", the file's start, data and end, line2,
    // "#hashsblock_ok", the offer, the infoblock's start, data and end, and line1 again.
    const QByteArray stream = line1 + "end" + "file#f.bin#10#0123456789" + line2 + "#hashsblock_ok"
        + "proverkaIB#0123456789#" + "infoblock#1#abcdefghij#4#0#1#1#d#n#c#1#2#1#u#t#a#" + "\x01\x02\x03\x04" + line1;
    const QStringList whole = frame({stream});
    ASSERT_EQ(whole.size(), 12);
    // A fixed seed makes any failing round repeat.
    QRandomGenerator rng(20240411);
    for (int round = 0; round < 200; ++round) {
        QList<QByteArray> reads;
        for (qsizetype p = 0; p < stream.size();) {
            // Odd rounds cut the stream into reads of 1 to 3 bytes, even rounds into reads of up
            // to 40.
            const qsizetype n = 1 + rng.bounded(round % 2 ? 3 : 40);
            reads << stream.mid(p, n);
            p += n;
        }
        ASSERT_EQ(frame(reads), whole) << "round " << round;
    }
}

TEST(StreamFramer, AServentReadsSevenFieldLinesAndTheTerminalsWords)
{
    RecordingSink sink;
    net::StreamFramer framer(sink, net::FramerGrammar::servent());
    const QByteArray seven = "Mx\t3\t0\tID\tName\t 1.00000000000000E+0002\thi\t";
    // The servent grammar reads seven-field lines, which have no leading number, and the
    // terminal's words "priemIB", "#nickname …" and "end". The five bytes of a further line stay
    // as the tail.
    framer.feed(seven + "priemIB" + "#nickname Vasya 3 " + "end" + seven.left(5));
    EXPECT_EQ(sink.events, (QStringList{m(seven), m("priemIB"), m("#nickname Vasya 3 "), m("end")}));
    EXPECT_TRUE(framer.hasTail());
}

TEST(StreamFramer, AServentAlsoReadsFiveFieldLinesKeysAndKeyGroupsWhateverTheReads)
{
    const QByteArray five = "1\tUSER\t 1.0\tLx\tbanner line\t";
    const QByteArray group = "Hx\t1\t0\tID\tName\t 1.0\tABC 1F \t\t";  // a key group ends in two TABs
    const QByteArray key = "0123456789ABCDEF0123456789ABCDEF ";
    const QByteArray seven = "Mx\t3\t0\tID\tName\t 1.0\thi\t";
    const QByteArray stream = five + group + key + key + seven + "\r\n" + five;
    // The key group's event lacks its second closing TAB, each key is 32 characters and a space,
    // and the CR LF between lines yields no event.
    const QStringList expected = {m(five), m(group.chopped(1)), m(key), m(key), m(seven), m(five)};
    QRandomGenerator rng(57777);
    for (int round = 0; round < 100; ++round) {
        RecordingSink sink;
        net::StreamFramer framer(sink, net::FramerGrammar::servent());
        for (qsizetype p = 0; p < stream.size();) {
            // Round 0 feeds the whole stream at once; later rounds cut it into random reads.
            const qsizetype n = round == 0 ? stream.size() : 1 + rng.bounded(round % 2 ? 4 : 50);
            framer.feed(stream.mid(p, n));
            p += n;
        }
        ASSERT_EQ(sink.events, expected) << "round " << round;
    }
}

TEST(StreamFramer, AServentTakesAnOverlongRunWithoutTabsForNoiseAndReadsTheNextLine)
{
    RecordingSink sink;
    net::StreamFramer framer(sink, net::FramerGrammar::servent());
    const QByteArray seven = "Mx\t3\t0\tID\tName\t 1.0\thi\t";
    // 300 bytes with no TAB cannot start a line, so they are handed on as one event and the line
    // that follows is not lost.
    framer.feed(QByteArray(300, 'z'));
    framer.feed(seven);
    EXPECT_EQ(sink.events, (QStringList{m(QByteArray(300, 'z')), m(seven)}));
}

TEST(StreamFramer, AServentWaitsForALongTextButNotForALongHead)
{
    RecordingSink sink;
    net::StreamFramer framer(sink, net::FramerGrammar::servent());
    // A text of 255 characters after the six fields, in two reads.
    const QByteArray line = "Mx\t3\t0\tID\tName\t 1.0\t" + QByteArray(255, 't') + '\t';
    framer.feed(line.left(200));
    framer.feed(line.mid(200));
    EXPECT_EQ(sink.events, QStringList{m(line)});
    // A text past 255 characters cannot complete: it is handed on as it stands.
    sink.events.clear();
    framer.feed("Mx\t3\t0\tID\tName\t 1.0\t" + QByteArray(300, 't'));
    ASSERT_EQ(sink.events.size(), 1);
    // So are fields in front of the text that run past 255 bytes.
    framer.reset();
    sink.events.clear();
    framer.feed("Mx\t3\t0\tID\t" + QByteArray(300, 'n'));
    EXPECT_EQ(sink.events.size(), 1);
}

TEST(StreamFramer, AResetOrAnAbandonedTransferForgetsWhatWasExpected)
{
    RecordingSink sink;
    net::StreamFramer framer(sink);
    // 3 of 100 bytes have arrived, leaving 97. After abandonTransfer, line1 is read as a message
    // instead of as data.
    framer.feed("file#a#100#abc");
    EXPECT_EQ(framer.transferRemaining(), 97);
    framer.abandonTransfer();
    framer.feed(line1);
    EXPECT_EQ(sink.events.last(), m(line1));
    framer.feed(line2.left(5));
    // reset discards the five waiting bytes of line2, which would otherwise be joined to the front
    // of line1.
    framer.reset();
    framer.feed(line1);
    EXPECT_EQ(sink.events.last(), m(line1));
}
