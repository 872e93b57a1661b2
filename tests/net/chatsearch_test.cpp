// The search in the stored chat lines: ring order across the wrap, the channel scope, folding
// of case and "ё", the lines only the chat log file holds, and stepping through the hits.
#include <QSet>
#include <algorithm>

#include "common/clock.h"
#include "common/errors.h"
#include "common/texts.h"
#include "net/chatsearch.h"
#include "net/chatstore.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::qs;

namespace {

const QDateTime kSearchNow(QDate(2025, 3, 10), QTime(9, 5, 7));

net::ReceivedLine line(quint32 number, int channel, const QString& text, const char* senderId = "AAAABBBBCCCC")
{
    net::ReceivedLine l;
    l.number = number;
    l.type = QStringLiteral("Mx");
    l.channel = QString::number(channel);
    l.ttl = QStringLiteral("0");
    l.senderId = QString::fromLatin1(senderId);
    l.senderName = QStringLiteral("Vasya");
    l.relayTime = QStringLiteral("0");
    l.text = text;
    return l;
}

QVector<qint64> numbers(const QVector<net::ChatSearchHit>& hits, const net::ChatRing& ring)
{
    QVector<qint64> n;
    for (const net::ChatSearchHit& h : hits)
        n << (h.slot > 0 ? ring.slot(h.slot).Number : -1);
    return n;
}

}  // namespace

TEST(ChatSearch, AWrappedRingIsSearchedInRingOrderWithEveryLineOnce)
{
    common::FixedClock clock(kSearchNow);
    net::ChatStore store(clock);
    // 2600 lines: the ring has gone round once and holds the newest 1999 (one slot is always free).
    for (quint32 n = 1; n <= 2600; ++n)
        store.StoreReceivedLine(line(n, 1 + n % 2, QStringLiteral("строка %1").arg(n)));
    ASSERT_EQ(store.ring().index(), 601);

    net::ChatSearch search(clock);
    EXPECT_EQ(search.run(qs("СТРОКА"), store.ring(), net::ChatSearch::kAllChannels), 1999);
    QVector<qint64> expected;
    for (qint64 n = 602; n <= 2600; ++n)
        expected << n;
    EXPECT_EQ(numbers(search.hits(), store.ring()), expected);
    // The slots run from past the free one to the end of the ring and on from its start.
    EXPECT_EQ(search.hits().first().slot, 602);
    EXPECT_EQ(search.hits()[1398].slot, 2000);
    EXPECT_EQ(search.hits()[1399].slot, 1);
    EXPECT_EQ(search.hits().last().slot, 600);

    // One channel: every other line, still in order across the wrap.
    EXPECT_EQ(search.run(qs("строка"), store.ring(), 1), 1000);
    for (const net::ChatSearchHit& h : search.hits())
        ASSERT_EQ(h.channel, 1);
    const QVector<qint64> ones = numbers(search.hits(), store.ring());
    EXPECT_TRUE(std::is_sorted(ones.begin(), ones.end()));
    EXPECT_EQ(ones.first(), 602);
    EXPECT_EQ(ones.last(), 2600);

    // Lines 2000..2099 stand on both sides of the wrap; 20 and 200..209 are gone.
    ASSERT_EQ(search.run(qs("строка 20"), store.ring(), net::ChatSearch::kAllChannels), 100);
    EXPECT_EQ(search.hits()[0].slot, 2000);
    EXPECT_EQ(search.hits()[1].slot, 1);
    EXPECT_EQ(numbers(search.hits(), store.ring()).last(), 2099);
}

TEST(ChatSearch, CaseAndYoFoldInQueryAndText)
{
    const struct
    {
        const char* text;
        const char* query;
        int at;  // -1: not found
    } cases[] = {
        {"Привет, Мир", "мир", 8},
        {"ПРИВЕТ", "привет", 0},
        {"на ёлке", "ЕЛКЕ", 3},
        {"на елке", "Ёлке", 3},
        {"ЁЖ и ёж", "еж", 0},
        {"Hello World", "WORLD", 6},
        {"Mixed: Ёлка and Tree", "ёлка AND tree", 7},
        {"еда", "ёж", -1},
        {"строка", "строка!", -1},
    };
    common::FixedClock clock(kSearchNow);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        net::ChatRing ring;
        ring.slot(1).Channel = 3;
        ring.slot(1).Text = qs(c.text);
        net::ChatSearch search(clock);
        const int found = search.run(qs(c.query), ring, 3);
        ASSERT_EQ(found, c.at < 0 ? 0 : 1);
        if (c.at >= 0) {
            EXPECT_EQ(search.hits()[0].matchStart, c.at);
            EXPECT_EQ(search.hits()[0].matchLength, qs(c.query).size());
        }
    }
    EXPECT_EQ(common::searchFold(qs("ЁжИк Ё")), qs("ежик е"));
}

TEST(ChatSearch, HitsCarryChannelTimeAndSenderAndTheCursorGoesRound)
{
    common::FixedClock clock(QDateTime(QDate(2025, 3, 9), QTime(22, 45)));
    net::ChatStore store(clock);
    store.StoreReceivedLine(line(1, 3, qs("Вчерашний привет"), "A1B2C3D4E5F6"));
    clock.set(kSearchNow);
    store.StoreReceivedLine(line(2, 5, qs("привет с пятого"), "0F1E2D3C4B5A"));
    store.StoreReceivedLine(line(3, 3, qs("ещё привет"), "0F1E2D3C4B5A"));
    store.StoreReceivedLine(line(4, 3, qs("пока")));

    net::ChatSearch search(clock);
    search.setSenderNames(
        [](const QString& id) { return id == QStringLiteral("A1B2C3D4E5F6") ? qs("alice") : QString(); });
    EXPECT_EQ(search.counterText(), QString());
    EXPECT_EQ(search.current(), -1);
    ASSERT_EQ(search.run(qs("Привет"), store.ring(), 3), 2);
    const net::ChatSearchHit& first = search.hits()[0];
    EXPECT_EQ(first.slot, 1);
    EXPECT_EQ(first.channel, 3);
    EXPECT_EQ(first.timeText, qs("[Вчера, 22:45]"));
    EXPECT_EQ(first.sender, qs("alice"));
    EXPECT_EQ(first.text, qs("Вчерашний привет"));
    EXPECT_EQ(first.matchStart, 10);
    const net::ChatSearchHit& second = search.hits()[1];
    EXPECT_EQ(second.timeText, qs("[09:05:07]"));
    EXPECT_EQ(second.sender, qs("0F1E2D3C4B5A"));  // a sender nobody named goes by its id

    // Forward and back, round at both ends.
    EXPECT_EQ(search.current(), 0);
    EXPECT_EQ(search.counterText(), qs("1 / 2"));
    EXPECT_EQ(search.next(), 1);
    EXPECT_EQ(search.next(), 0);
    EXPECT_EQ(search.previous(), 1);
    EXPECT_EQ(search.counterText(), qs("2 / 2"));
    EXPECT_EQ(search.currentHit()->slot, 3);
    EXPECT_THROW(search.setCurrent(2), common::RangeError);

    // All channels take in channel 5's line, in the order the lines came.
    ASSERT_EQ(search.run(qs("привет"), store.ring(), net::ChatSearch::kAllChannels), 3);
    EXPECT_EQ(search.hits()[1].channel, 5);
    EXPECT_EQ(search.hits()[1].slot, 2);

    // Nothing found, or nothing asked: the cursor stays off.
    EXPECT_EQ(search.run(qs("нет такого"), store.ring(), net::ChatSearch::kAllChannels), 0);
    EXPECT_EQ(search.next(), -1);
    EXPECT_EQ(search.previous(), -1);
    EXPECT_EQ(search.currentHit(), nullptr);
    EXPECT_EQ(search.counterText(), qs("0 / 0"));
    EXPECT_EQ(search.run(QString(), store.ring(), net::ChatSearch::kAllChannels), 0);
    EXPECT_EQ(search.counterText(), QString());
}

TEST(ChatSearch, LinesOnlyTheChatLogFileHoldsComeFirstAndNoLineTwice)
{
    testsupport::WorkDir dir;
    dir.makeDirs({QStringLiteral("pdata/logs")});
    common::FixedClock clock(kSearchNow);
    const QString path = QStringLiteral("pdata/logs/chatlog.dat");
    {
        net::ChatStore store(clock);
        store.LoadChatLog(path);
        for (quint32 n = 1; n <= 2100; ++n)
            store.StoreReceivedLine(line(n, 4, QStringLiteral("запись %1").arg(n)));
        ASSERT_TRUE(store.SaveChatLog(path));  // lines 102..2100
    }
    net::ChatStore store(clock);
    ASSERT_EQ(store.LoadChatLog(path), 1999);
    net::ChatSearch search(clock);
    // Just read: the ring holds the whole file.
    EXPECT_TRUE(search.logLinesOutsideRing(store.ring(), path).isEmpty());
    EXPECT_EQ(search.run(qs("запись"), store.ring(), 4, search.logLinesOutsideRing(store.ring(), path)), 1999);

    // Five new lines: the ring, which keeps a slot free, loses the file's five oldest.
    for (quint32 n = 2101; n <= 2105; ++n)
        store.StoreReceivedLine(line(n, 4, QStringLiteral("запись %1").arg(n)));
    const QVector<net::ChatRecord> outside = search.logLinesOutsideRing(store.ring(), path);
    QVector<qint64> outsideNumbers;
    for (const net::ChatRecord& r : outside)
        outsideNumbers << r.Number;
    EXPECT_EQ(outsideNumbers, (QVector<qint64>{102, 103, 104, 105, 106}));

    ASSERT_EQ(search.run(qs("запись"), store.ring(), 4, outside), 2004);
    QSet<QString> texts;
    QVector<int> order;
    for (const net::ChatSearchHit& h : search.hits()) {
        texts << h.text;
        order << h.text.mid(7).toInt();
    }
    EXPECT_EQ(texts.size(), 2004);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.first(), 102);
    EXPECT_EQ(order.last(), 2105);
    EXPECT_EQ(search.hits()[4].slot, 0);  // from the file
    EXPECT_GT(search.hits()[5].slot, 0);  // from the ring

    // A file longer than the ring: what the ring did not take is outside it.
    dir.writeFile(path, dir.readFile(path) + dir.readFile(path).left(3 * net::ChatRecord::kSize));
    net::ChatStore longer(clock);
    ASSERT_EQ(longer.LoadChatLog(path), 2000);
    EXPECT_EQ(search.logLinesOutsideRing(longer.ring(), path).size(), 2);
    // No file: nothing outside the ring.
    EXPECT_TRUE(search.logLinesOutsideRing(longer.ring(), QStringLiteral("pdata/logs/none.dat")).isEmpty());
}
