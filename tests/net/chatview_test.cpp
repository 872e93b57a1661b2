// The chat view without widgets: palette, times, the feed and its ageing, the memo lines,
// the history, channel selection, the channel grid and the input box's rules.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "common/dates.h"
#include "common/errors.h"
#include "net/chatgrids.h"
#include "net/chatinput.h"
#include "net/chatstore.h"
#include "net/chatview.h"
#include "net/peertables.h"
#include "net/toneplayer.h"
#include "platform/sound.h"
#include "tests/net/net_test_util.h"

using nettest::qs;

namespace {

// The fixed present moment for these tests; the "[9:05]" and "[09:05:07]" strings in the
// expectations come from it.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 5, 7));

// Every line is numbered 7 with ttl "0". The default relay time "1234" is what quiet lines and
// some memo lines show in place of a clock time.
net::ReceivedLine line(int channel, const char* text, const char* id = "AAAABBBBCCCC", const char* name = "Vasya",
                       const char* type = "Mx", const char* relay = "1234")
{
    net::ReceivedLine l;
    l.number = 7;
    l.type = qs(type);
    l.channel = QString::number(channel);
    l.ttl = QStringLiteral("0");
    l.senderId = qs(id);
    l.senderName = qs(name);
    l.relayTime = qs(relay);
    l.text = qs(text);
    return l;
}

// The store and the peer tables share the fixed clock the view takes its times from. memoLines
// collects memoLineAdded by memo index, 0 to 3.
class ChatViewTest : public ::testing::Test
{
protected:
    common::FixedClock clock{kNow};
    net::ChatStore chat{clock};
    net::PeerTables peers{clock};
    net::ChatView view{chat, peers, clock};
    QStringList memoLines[4];

    void SetUp() override
    {
        // Connected in SetUp, so each test's lambda refers to its own fixture and the four lists
        // start empty.
        QObject::connect(&view, &net::ChatView::memoLineAdded,
                         [this](int memo, const QString& l) { memoLines[memo] << l; });
    }
    // Follows a line's order on arrival: stored first, then shown. Tests that call only
    // StoreReceivedLine fill the history and the grid counts without touching the feed.
    void store(const net::ReceivedLine& l)
    {
        chat.StoreReceivedLine(l);
        view.ShowReceivedLine(l);
    }
};

}  // namespace

TEST(ChatPalette, RowsAndTheNeutralGreyBeyondThem)
{
    EXPECT_EQ(net::paletteRow(0).name, (common::Rgb{0, 0, 255}));
    EXPECT_EQ(net::paletteRow(0).text, (common::Rgb{0, 69, 255}));
    EXPECT_EQ(net::paletteRow(5).text, (common::Rgb{255, 255, 0}));
    EXPECT_EQ(net::paletteRow(13).name, (common::Rgb{211, 85, 186}));
    // Rows 0..13 are defined, and any index outside them, negative ones included, gives the
    // neutral grey for both the name and the text.
    for (int bad : {14, 200, 255, -1}) {
        EXPECT_EQ(net::paletteRow(bad).name, net::kNeutralGrey) << bad;
        EXPECT_EQ(net::paletteRow(bad).text, net::kNeutralGrey) << bad;
    }
}

TEST(ChatTime, TodayYesterdayTwoDaysAgoAndOlder)
{
    const QDate today(2025, 3, 10);
    const struct
    {
        QDateTime t;
        const char* text;
    } cases[] = {
        {QDateTime(today, QTime(0, 0, 1)), "[00:00:01]"},
        {QDateTime(today, QTime(23, 59, 59)), "[23:59:59]"},
        {QDateTime(today.addDays(-1), QTime(23, 50)), "[Вчера, 23:50]"},
        {QDateTime(today.addDays(-1), QTime(0, 5)), "[Вчера, 00:05]"},
        {QDateTime(today.addDays(-2), QTime(7, 3)), "[Позавчера, 07:03]"},
        {QDateTime(today.addDays(-3), QTime(18, 30)), "[07.03.25 / 18:30]"},
        {QDateTime(QDate(2024, 12, 31), QTime(1, 2)), "[31.12.24 / 01:02]"},
    };
    // A time from today shows seconds. Yesterday and the day before show a word plus
    // hours:minutes. From three days back the date comes first, with a two-digit year.
    for (const auto& c : cases)
        EXPECT_EQ(net::FormatChatTime(c.t, today), qs(c.text)) << c.text;
}

TEST(ChatFeed, TextSizeByPlaceAgeAndLength)
{
    const struct
    {
        int k;
        int age;
        int length;
        int size;
    } cases[] = {
        {8, 0, 5, 26},  {8, 500, 5, 26}, {7, 0, 5, 24},  {7, 9, 5, 24}, {7, 10, 5, 20}, {2, 19, 5, 20},
        {2, 20, 5, 16}, {2, 29, 5, 16},  {2, 30, 5, 12}, {1, 0, 5, 12}, {8, 0, 61, 12}, {7, 0, 60, 24},
    };
    // k is the place in the feed, with 8 the newest. The cases fix place 8 at 26 whatever its age.
    // Place 7 is 24 below age 10, then 20, 16 and 12 from ages 10, 20 and 30. Place 1 is 12, and
    // so is text longer than 60 characters.
    for (const auto& c : cases) {
        net::FeedEntry e{QStringLiteral("[1]"), QStringLiteral("n"), QString(c.length, QLatin1Char('x')),
                         quint16(c.age)};
        EXPECT_EQ(net::feedTextSize(c.k, e), c.size) << c.k << " " << c.age << " " << c.length;
    }
}

TEST_F(ChatViewTest, CurrentChannelLinesEnterTheFeedWithTheSendersColours)
{
    peers.AddPeer(QStringLiteral("KNOWN0000001"), QStringLiteral("alice"), QStringLiteral("alice"), 1, true, 5);
    QSignalSpy redraws(&view, &net::ChatView::feedChanged);
    // The sender name on this line is not used: alice is a known peer, so her announced name is
    // shown, in palette row 5 from the last AddPeer argument.
    store(line(1, "hello", "KNOWN0000001", "ignored"));
    store(line(1, "<b>bold</b>", "STRANGER0001", "bob"));
    store(line(3, "elsewhere"));
    // Only the two channel-1 lines reach the feed, with one redraw each; the channel-3 line is
    // stored but not shown.
    ASSERT_EQ(redraws.count(), 2);
    EXPECT_TRUE(view.takePushedOut().isEmpty());  // nothing left the feed yet

    EXPECT_EQ(view.feed(7).TimeText, QStringLiteral("[9:05]"));
    EXPECT_EQ(view.feed(7).Name, QStringLiteral("         alice"));  // the announced name, to 14
    EXPECT_EQ(view.feed(8).Name, QStringLiteral("           bob"));
    EXPECT_FALSE(view.feed(6).inUse());

    // Spans run time, name, separator, text. The text keeps its markup as a raw string; alice, now
    // at place 7, gets 24 points and bob at place 8 gets 26.
    const QVector<net::ChatLine> lines = view.RenderFeed();
    ASSERT_EQ(lines.size(), 2);
    const net::ChatLine& alice = lines[0];
    EXPECT_EQ(alice.spans[0].colour, net::kFeedTimeSilver);
    EXPECT_TRUE(alice.spans[0].italic);
    EXPECT_EQ(alice.spans[0].pointSize, 8);
    EXPECT_EQ(alice.spans[1].colour, net::paletteRow(5).name);
    EXPECT_TRUE(alice.spans[1].bold);
    EXPECT_EQ(alice.spans[1].pointSize, 14);
    EXPECT_EQ(alice.spans[3].colour, net::paletteRow(5).text);
    EXPECT_EQ(alice.spans[3].pointSize, 24);
    const net::ChatLine& bob = lines[1];
    EXPECT_EQ(bob.spans[1].colour, net::kFeedNameBlue);  // not a known peer
    EXPECT_EQ(bob.spans[2].text, QStringLiteral(" | "));
    EXPECT_EQ(bob.spans[3].colour, net::kNeutralGrey);
    EXPECT_EQ(bob.spans[3].text, QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(bob.spans[3].pointSize, 26);
}

TEST_F(ChatViewTest, TheFeedAgesEveryFourSecondsAndIsRedrawnOnceItsNewestLineIsOld)
{
    store(line(1, "first"));
    QSignalSpy redraws(&view, &net::ChatView::feedChanged);
    // Ticks 1..39 leave the age at 0; tick 40 adds 4, the same step that each ageFeed call adds.
    for (quint16 tick = 1; tick < 40; ++tick)
        view.baseTick(tick);
    EXPECT_EQ(view.feed(8).Age, 0);
    view.baseTick(40);
    EXPECT_EQ(view.feed(8).Age, 4);
    for (int i = 0; i < 50; ++i)  // 200 seconds: not beyond 200 yet
        view.ageFeed();
    // 4 from the tick plus 50 × 4 gives 204, past 200, which brings the single redraw.
    EXPECT_EQ(view.feed(8).Age, 204);
    ASSERT_EQ(redraws.count(), 1);  // at 204
    view.RenderFeed();
    // Drawing the feed resets the newest entry's age to 0.
    EXPECT_EQ(view.feed(8).Age, 0);
    for (int i = 0; i < 200; ++i)
        view.ageFeed();
    EXPECT_EQ(redraws.count(), 1);  // drawn since the last line: no further redraw
    // The age stops at kMaxAge however often ageFeed runs.
    EXPECT_EQ(view.feed(8).Age, net::ChatView::kMaxAge);

    // A line arriving now finds the older entry aged: it is drawn smaller.
    store(line(1, "second"));
    const QVector<net::ChatLine> lines = view.RenderFeed();
    // The first line, now at place 7 with its capped age, drops to 12 points, while the new line
    // at place 8 gets 26.
    EXPECT_EQ(lines[0].spans[3].pointSize, 12);
    EXPECT_EQ(lines[1].spans[3].pointSize, 26);
}

TEST_F(ChatViewTest, NinthLinePushesTheOldestOut)
{
    // Eight lines fill places 1..8 without pushing anything out.
    for (int i = 1; i <= 8; ++i)
        store(line(1, QByteArray::number(i).constData()));
    EXPECT_TRUE(view.takePushedOut().isEmpty());
    store(line(1, "9"));
    store(line(1, "10"));
    const QVector<net::ChatLine> out = view.takePushedOut();
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].spans[3].text, QStringLiteral("1"));
    EXPECT_EQ(out[0].spans[3].pointSize, 12);  // as the top of the feed showed it
    EXPECT_EQ(out[1].spans[3].text, QStringLiteral("2"));
    EXPECT_TRUE(view.takePushedOut().isEmpty());
    store(line(1, "11"));
    store(line(1, "12"));
    store(line(1, "13"));
    store(line(1, "14"));
    store(line(1, "15"));
    store(line(1, "16"));
    store(line(1, "17"));
    store(line(1, "18"));
    store(line(1, "19"));
    // After 19 lines the feed holds the newest eight: 19 − 8 + 1 = 12 through 19.
    EXPECT_EQ(view.feed(1).Text, QStringLiteral("12"));
    EXPECT_EQ(view.feed(8).Text, QStringLiteral("19"));
    EXPECT_EQ(view.RenderFeed().size(), 8);
    view.ClearFeed();
    EXPECT_TRUE(view.takePushedOut().isEmpty());
    EXPECT_TRUE(view.RenderFeed().isEmpty());
}

TEST_F(ChatViewTest, QuietLinesShowTheRelayTimeAndMakeNoSound)
{
    platform::CapturingSoundOutput sound;
    net::TonePlayer tones(sound);
    view.setTonePlayer(&tones);
    // A lower-case "mx" marks a quiet line: its time shows the relay time and no tone plays.
    store(line(1, "psst", "AAAABBBBCCCC", "Vasya", "mx", "1234"));
    EXPECT_EQ(view.feed(8).TimeText, QStringLiteral("[1234/34]"));
    // waitIdle is called before each check so that tones still playing are counted.
    tones.waitIdle();
    EXPECT_TRUE(sound.played().isEmpty());
    store(line(1, "aloud"));
    tones.waitIdle();
    // One loud line gives three played sounds, and with SoundOn off the count stays the same.
    EXPECT_EQ(sound.played().size(), 3);
    view.SoundOn = false;  // "Звук" released
    store(line(1, "aloud again"));
    tones.waitIdle();
    EXPECT_EQ(sound.played().size(), 3);
    // Detaches the player before the local tones and sound objects are destroyed, since the
    // fixture's view outlives them.
    view.setTonePlayer(nullptr);
}

TEST_F(ChatViewTest, MemoLinesGoToTheMemosOfTheirChannel)
{
    // Memo index to channel: memo 1 follows channel 1, memo 2 channel 3, memo 3 channel 7, and
    // memo 0 channel 0. Memo 0 takes every line, channel 200 included.
    view.MemoChannel = {0, 1, 3, 7};
    store(line(3, "to three", "AAAABBBBCCCC", "Petya", "Mx", "555"));
    store(line(1, "to one"));
    store(line(200, "beyond the names"));
    // The memo for channel 3 gets the relay time and the bare name, while the one for channel 1
    // gets the feed time and the padded name, as the expected strings show.
    EXPECT_EQ(memoLines[2], QStringList{qs("555 Main:Petya | to three")});
    EXPECT_EQ(memoLines[1], QStringList{qs("[9:05] SysCanal:         Vasya | to one")});
    EXPECT_TRUE(memoLines[3].isEmpty());
    ASSERT_EQ(memoLines[0].size(), 3);
    // A channel beyond the named ones is labelled "SysCanal", the same as channel 1.
    EXPECT_EQ(memoLines[0][2], qs("1234 SysCanal:Vasya | beyond the names"));
    EXPECT_EQ(net::ChatView::channelLabel(57), QStringLiteral("Pogoda"));
}

TEST_F(ChatViewTest, HistoryOfAChannelWithItsTimesAndColours)
{
    // Here alice's palette row is 7.
    peers.AddPeer(QStringLiteral("KNOWN0000001"), QStringLiteral("alice"), QStringLiteral("alice"), 1, true, 7);
    clock.set(QDateTime(QDate(2025, 3, 9), QTime(22, 40)));
    chat.StoreReceivedLine(line(5, "the channel's first line: its place goes to the second"));
    clock.set(QDateTime(QDate(2025, 3, 9), QTime(22, 45)));  // yesterday evening
    chat.StoreReceivedLine(line(5, "вчера", "KNOWN0000001"));
    clock.set(kNow);
    chat.StoreReceivedLine(line(5, "сегодня", "SOMEONE00001"));
    chat.StoreReceivedLine(line(5, "наш баннер", "X", "X", "Lx"));  // a record flagged local is drawn plain

    // Four lines are stored and three are shown: the second line takes the first line's place in
    // the channel's recent list, as in the chat data tests.
    const QVector<net::ChatLine> lines = view.ShowChannel(5);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].spans[0].text, qs("[Вчера, 22:45]"));
    EXPECT_TRUE(lines[0].spans[0].italic);
    EXPECT_EQ(lines[0].spans[1].text, QStringLiteral("         alice"));
    EXPECT_EQ(lines[0].spans[1].colour, net::paletteRow(7).name);
    EXPECT_EQ(lines[0].spans[2].text, QStringLiteral("| "));
    EXPECT_EQ(lines[0].spans[3].colour, net::paletteRow(7).text);
    EXPECT_EQ(lines[1].spans[0].text, QStringLiteral("[09:05:07]"));
    // In the history an unknown sender appears by id, padded to 14, in palette row 0's colour. The
    // feed instead uses the line's name and kFeedNameBlue.
    EXPECT_EQ(lines[1].spans[1].text, QStringLiteral("  SOMEONE00001"));
    EXPECT_EQ(lines[1].spans[1].colour, net::paletteRow(0).name);
    EXPECT_TRUE(lines[2].spans.isEmpty());
    EXPECT_EQ(lines[2].plain, qs("наш баннер"));

    // With ChatTimeIsCtq set, the history shows relay times instead of clock times.
    view.ChatTimeIsCtq = true;
    EXPECT_EQ(view.ShowChannel(5)[1].spans[0].text, QStringLiteral("[1234/34]"));
    EXPECT_TRUE(view.ShowChannel(6).isEmpty());
}

TEST_F(ChatViewTest, RowsSelectTheChannelTheyShow)
{
    QSignalSpy selected(&view, &net::ChatView::channelSelected);
    // In user mode, before any sort, row n shows channel n + 2. So 55 rows cover channels 3..57
    // and row 56 is out of range.
    EXPECT_EQ(view.SelectChannelRow(1), 3);  // a user's first row is "Main"
    view.SelectedMemo = 2;
    EXPECT_EQ(view.SelectChannelRow(55), 57);
    // The selected channel also becomes the channel of the memo that SelectedMemo names.
    EXPECT_EQ(view.MemoChannel[2], 57);
    EXPECT_EQ(view.selectedRow(), 55);
    EXPECT_THROW(view.SelectChannelRow(56), common::RangeError);
    view.AdminMode = true;
    EXPECT_EQ(view.SelectChannelRow(1), 1);
    EXPECT_EQ(view.SelectChannelRow(57), 57);
    // Four selections succeeded; the one that threw emitted nothing.
    EXPECT_EQ(selected.count(), 4);
    EXPECT_EQ(chat.CurrentChannel, 57);
}

TEST_F(ChatViewTest, ChannelGridRowsCountsAndSortedDescriptions)
{
    net::ChannelGridModel model(chat, view);
    // In Fatal mode the tester aborts the test as soon as the model breaks one of the item model's
    // rules.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 55);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), qs("Постов"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Main"));
    EXPECT_EQ(model.index(0, 1).data().toString(), qs("Основной общий канал"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QString());  // no posts: empty cell
    // Column 4 holds the age text, "0" until something sets it.
    EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("0"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    chat.StoreReceivedLine(line(6, "a"));
    chat.StoreReceivedLine(line(6, "b"));
    // Each stored line emits one dataChanged.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model.index(3, 2).data().toString(), QStringLiteral("2"));  // row 4 shows entry 6

    // Sorting moves "Software" up; its description moves with it and new posts still count for it.
    chat.channels().SortChannelTable();
    view.BuildChannelGrid();
    // User row 3 is table entry 5, the first entry the sort may move, and channel 6, with the most
    // posts, lands there.
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("Software"));
    EXPECT_EQ(model.index(2, 1).data().toString(), qs("Программное обеспечение"));
    chat.StoreReceivedLine(line(6, "c"));
    EXPECT_EQ(model.index(2, 2).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(model.index(2, 3).data().toString(), QStringLiteral("3"));

    // setAgeText takes a 1-based row, so 3 here appears at model row 2.
    model.setAgeText(3, QStringLiteral("12"));
    EXPECT_EQ(model.index(2, 4).data().toString(), QStringLiteral("12"));
    view.AdminMode = true;
    view.BuildChannelGrid();
    EXPECT_EQ(model.rowCount(), 57);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("SysCanal"));
    // Rebuilding resets the age text, so the row that showed "12" (Software, now at admin row 5)
    // is back to "0".
    EXPECT_EQ(model.index(4, 4).data().toString(), QStringLiteral("0"));

    view.SelectChannelRow(4);
    // Only the selected row, row 4, reports SelectedRowRole as true.
    EXPECT_TRUE(model.index(3, 1).data(net::SelectedRowRole).toBool());
    EXPECT_FALSE(model.index(2, 1).data(net::SelectedRowRole).toBool());
}

TEST(ChatMemoLayout, FreeHeightShares)
{
    using H = std::array<int, 4>;
    // The arguments are the free height, then whether each of the four memos is shown. The first
    // three split the height among those shown, and hidden ones get 0. The fourth, when shown,
    // gets 300 beside all three and 600 beside one or none.
    EXPECT_EQ(net::memoHeights(600, true, true, true, true), (H{200, 200, 200, 300}));
    EXPECT_EQ(net::memoHeights(600, true, false, false, true), (H{600, 0, 0, 600}));
    EXPECT_EQ(net::memoHeights(600, false, true, true, false), (H{0, 300, 300, 0}));
    EXPECT_EQ(net::memoHeights(600, false, false, false, true), (H{0, 0, 0, 600}));
}

TEST(ChatInputRules, ModesCounterEnterAndTheMiniblogWrap)
{
    common::FixedClock clock{kNow};
    net::ChatStore chat{clock};
    net::ChatInput input(chat);

    const struct
    {
        net::ChatMode mode;
        int limit;
    } limits[] = {{net::ChatMode::Miniblogs, 960},
                  {net::ChatMode::Diary, 2000},
                  {net::ChatMode::Dialogues, 255},
                  {net::ChatMode::Towns, 255},
                  {net::ChatMode::Channels, 255}};
    for (const auto& l : limits) {
        // Each mode sets the store's PostLimit.
        input.setMode(l.mode, true);
        EXPECT_EQ(chat.PostLimit, l.limit);
    }
    // Channels gives size {33, 31}, a channel sort and no memo panel; Dialogues and Towns each
    // bring their own log background.
    const net::ModeEffect channels = input.setMode(net::ChatMode::Channels, false);
    EXPECT_EQ(channels.geometry, (net::InputGeometry{33, 31}));
    EXPECT_TRUE(channels.sortChannels);
    EXPECT_EQ(channels.memoPanel, false);
    EXPECT_EQ(input.setMode(net::ChatMode::Dialogues, true).logBackground, (common::Rgb{30, 50, 60}));
    const net::ModeEffect towns = input.setMode(net::ChatMode::Towns, true);
    EXPECT_EQ(towns.logBackground, (common::Rgb{20, 40, 30}));
    EXPECT_EQ(towns.memoPanel, false);

    // The label counts characters against the limit: "abc" and "de" make 5 of 255.
    const auto m = input.measure({QStringLiteral("abc"), QStringLiteral("de")}, 3);
    EXPECT_EQ(m.label, QStringLiteral("5/255"));
    EXPECT_EQ(m.geometry, (net::InputGeometry{100, 96}));
    QStringList fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen << QStringLiteral("x");
    EXPECT_EQ(input.measure(fourteen, 14).label, QStringLiteral("13/255"));  // lines 1..13 count

    // Lines are joined as they stand, with no separator added. A post resets the label to the bare
    // limit and the box to its small size.
    const auto e = input.enter({QStringLiteral("hello "), QStringLiteral("world")}, false);
    EXPECT_EQ(e.action, net::ChatInput::Enter::Post);
    EXPECT_EQ(e.text, QStringLiteral("hello world"));
    EXPECT_EQ(e.label, QStringLiteral("255"));
    EXPECT_EQ(e.geometry, (net::InputGeometry{30, 32}));
    // Empty input posts nothing.
    EXPECT_EQ(input.enter({QString()}, false).action, net::ChatInput::Enter::None);

    input.setMode(net::ChatMode::Diary, true);
    EXPECT_FALSE(input.enter({QStringLiteral("line")}, false).consumed);  // a new line of the entry
    // With the flag set, Enter in diary mode saves the whole entry, and afterwards the limit is
    // the miniblogs' 960.
    const auto save = input.enter({QStringLiteral("first line"), QStringLiteral("second")}, true);
    EXPECT_EQ(save.action, net::ChatInput::Enter::SaveDiary);
    EXPECT_EQ(save.lines.size(), 2);
    EXPECT_EQ(save.label, QStringLiteral("960"));
    EXPECT_EQ(chat.PostLimit, 960);
    EXPECT_EQ(input.clicked(), (net::InputGeometry{292, 288}));
    EXPECT_FALSE(input.wrapsAt(71, true));  // the wrap is the miniblogs' only

    input.setMode(net::ChatMode::Miniblogs, true);
    // In miniblogs the wrap comes at 71 with the flag set, not at 70 and not without the flag.
    EXPECT_TRUE(input.wrapsAt(71, true));
    EXPECT_FALSE(input.wrapsAt(70, true));
    EXPECT_FALSE(input.wrapsAt(80, false));
    EXPECT_FALSE(input.measure({QStringLiteral("a"), QStringLiteral("b")}, 2).geometry);  // no growth here
}
