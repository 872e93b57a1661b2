// The chat sheet's widgets under the offscreen platform: connection controls, peer grids, the log with
// its feed and history, the channel grid, the modes, the memos and the input box, some against a
// scripted servent on loopback.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QToolButton>

#include "common/dates.h"
#include "common/guard.h"
#include "net/chatgrids.h"
#include "net/chatview.h"
#include "net/network.h"
#include "net/peermodels.h"
#include "net/ui/channelgrid.h"
#include "net/ui/chatinputpanel.h"
#include "net/ui/chatlog.h"
#include "net/ui/chatmemos.h"
#include "net/ui/chattab.h"
#include "net/ui/peerpages.h"
#include "platform/sound.h"
#include "tests/net/chat_tab_fixture.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::cp;
using nettest::qs;
using nettest::relayed;

namespace {

// The fixture's fixed clock time. The stamps "[9:05]" and "[09:05:07]" expected below and the
// timestamp field of posted lines all come from it.
const QDateTime kNow = nettest::kTabNow;

// The diary as the chat's miniblog modes see it.
class FakeDiary : public net::DiaryLink
{
public:
    // Each saveEntry call appends one entry as its list of lines, in call order.
    QList<QStringList> saved;
    void saveEntry(const QStringList& lines) override { saved << lines; }
    // Builds the rows on every call. Prepending puts the entry saved last at the top. Every row
    // gets the same fixed date text and the author "me", with its lines joined by single spaces.
    QVector<net::MiniblogEntry> entries() override
    {
        QVector<net::MiniblogEntry> rows;
        for (const QStringList& s : saved)
            rows.prepend({QStringLiteral("10.03.2025 9:05:07"), QStringLiteral("me"), s.join(QLatin1Char(' '))});
        return rows;
    }
};

// The helpers read the chat log's document directly, so the checks see the blocks and character
// formats as drawn, not only the text.
class ChatTabTest : public nettest::ChatTabFixture
{
protected:
    // The log's last text block. After a flush this is the newest line, unless the log ends in a
    // newline.
    QString lastLogLine() { return tab.chatLog()->document()->lastBlock().text(); }
    QString logText() { return tab.chatLog()->toPlainText(); }
    // The format of the last piece of `block` that holds `text`.
    static QTextCharFormat formatOf(const QTextBlock& block, const QString& text)
    {
        // Walks every fragment of the block and overwrites `found` on each match, so the last
        // fragment holding `text` wins. With no match the result is a default format, whose colour
        // and point size match none of the values checked below.
        QTextCharFormat found;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                found = it.fragment().charFormat();
        return found;
    }
};

}  // namespace

// The toggle starts checked, labelled "Connect" in bold, while the indicator still says "off
// line". Unchecking it flips the label and the weight. Checking it again arms the reconnect timer
// with the countdown at its last tick.
TEST_F(ChatTabTest, ConnectToggleAndIndicator)
{
    tab.show();
    auto* toggle = find<QToolButton>("SpeedButton90");
    auto* panel = find<QLabel>("Panel40");
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(toggle->font().bold());
    EXPECT_EQ(panel->text(), QStringLiteral("off line"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), QStringLiteral("Disconnect"));
    EXPECT_FALSE(toggle->font().bold());
    EXPECT_EQ(panel->text(), QStringLiteral("off line"));
    EXPECT_EQ(panel->font().pointSize(), 10);
    EXPECT_FALSE(panel->font().bold());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), QStringLiteral("Connect"));
    EXPECT_EQ(network.connection().ReconnectCountdown, 1u);
    EXPECT_TRUE(network.connection().Timer4connect()->isActive());
    network.settings().ConnectionMode = 4;  // the tick below must not reach out
    // With the countdown at 1, this tick is the last one. It moves the indicator to
    // "Connecting..." without a servent to reach.
    network.connection().Timer4connectTimer();
    EXPECT_EQ(panel->text(), QStringLiteral("Connecting..."));
}

TEST_F(ChatTabTest, PeerGridsShowTheAnnouncedNodes)
{
    net_ui::PeerPages* pages = tab.peerPages();
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("ONLINE"));
    EXPECT_EQ(pages->tabText(1), qs("История"));
    EXPECT_EQ(pages->tabText(2), qs("Список чатлан"));
    // Each tester checks its model's consistency on every change for as long as it lives, which is
    // to the end of the test.
    QAbstractItemModelTester t1(pages->nodeModel()), t2(pages->historyModel()), t3(pages->knownModel());

    // "#clpeerstab" comes first, then three "#addpeer" lines. Before SpeedButton86 is clicked, the
    // online grid counts two rows, and three after.
    network.framer().feed(relayed(1, "Sx", 1, "#clpeerstab") + relayed(2, "Sx", 1, "#addpeer P1 alice x Onl 1")
                          + relayed(3, "Sx", 1, "#addpeer P2 VirPeer01 x Onl 1")
                          + relayed(4, "Sx", 1, "#addpeer P3 bob x Onl 1"));
    auto* online = find<QTableView>("StringGrid11");
    EXPECT_EQ(online->model()->rowCount(), 2);
    QTest::mouseClick(find<QToolButton>("SpeedButton86"), Qt::LeftButton);
    EXPECT_EQ(online->model()->rowCount(), 3);
    EXPECT_EQ(find<QTableView>("StringGrid16")->model()->rowCount(), 3);
    // The known list keeps a fixed 20 rows. "bob", announced third, is on row index 2.
    EXPECT_EQ(find<QTableView>("StringGrid17")->model()->rowCount(), 20);
    EXPECT_EQ(find<QTableView>("StringGrid17")->model()->index(2, 0).data().toString(), QStringLiteral("bob"));
}

TEST_F(ChatTabTest, LogInputAndMemos)
{
    tab.show();
    auto* input = find<QPlainTextEdit>("PostStr");
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("hello"));
    // The counter shows typed length / post limit. With nothing typed it shows only the limit, as
    // after the post below.
    EXPECT_EQ(find<QLabel>("Label57")->text(), QStringLiteral("5/255"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(lastLogLine(), QStringLiteral("offline >hello"));
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_EQ(find<QLabel>("Label57")->text(), QStringLiteral("255"));
    EXPECT_EQ(find<QFrame>("Panel16")->height(), 30);

    // One read carries three lines: a log line ("Lx"), a "#klasters" system line whose argument is
    // shown trimmed, and a message on channel 2 whose relay field is "77".
    network.framer().feed(relayed(5, "Lx", 1, "banner") + relayed(6, "Sx", 1, "#klasters 1:2:n:00FF00:3 ")
                          + relayed(7, "Mx", 2, "привет", "0", "ID", "Петя", "77"));
    tab.flushView();
    // The banner is the block before the "#klasters" text and is drawn in dark green (0, 128, 0).
    const QTextBlock local = tab.chatLog()->document()->lastBlock().previous();
    EXPECT_EQ(local.text(), QStringLiteral("banner"));
    EXPECT_EQ(local.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(lastLogLine(), QStringLiteral("1:2:n:00FF00:3"));
    // Channel 2 is not the current channel: its line goes to the memos, not to the feed.
    EXPECT_FALSE(logText().contains(qs("привет")));
    // Each memo starts with its title. The relay field "77" leads the memo line, ahead of the
    // sender's name and the text.
    EXPECT_EQ(find<QPlainTextEdit>("Memo13")->toPlainText(), qs("Канал 2\n1:2:n:00FF00:3\n77 ABCcanal:Петя | привет"));
    EXPECT_EQ(find<QPlainTextEdit>("Memo15")->toPlainText(), qs("Все каналы\n77 ABCcanal:Петя | привет"));
    EXPECT_EQ(find<QPlainTextEdit>("Memo11")->toPlainText(), qs("Канал 1"));
    // The expected text ends in 7, the number carried by the last relayed line fed.
    EXPECT_EQ(find<QLabel>("Panel86")->text(), QStringLiteral("000 / 7"));

    network.framer().feed(relayed(8, "Mx", 1, "#cls"));  // a received "#cls" is only a line
    tab.flushView();
    // The "#cls" text lands in the log, and the log is not cleared.
    EXPECT_TRUE(logText().contains(QStringLiteral("#cls")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChatTabTest, ALineFromTheServentEntersTheFeedInItsSendersColoursAndShrinksWithAge)
{
    nettest::ScriptedServent servent;
    tab.show();
    nettest::connectNetwork(network, servent);
    // The connection shows row 1: a user's first row is "Main", channel 3.
    EXPECT_EQ(network.chat().CurrentChannel, 3);
    // The peer must be known before its line arrives, or the line gets the stranger colours
    // checked further down.
    servent.write(relayed(10, "Sx", 1, "#addpeer A1B2C3D4E5F6 alice x Onl 5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return network.peers().knownCount() == 1; }, 30000));
    servent.write(relayed(11, "Mx", 3, "first words", "0", "A1B2C3D4E5F6", "alice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastLogLine().contains(QStringLiteral("first words")); }, 30000));

    const QTextBlock newest = tab.chatLog()->document()->lastBlock();
    // Sender names are right-aligned in 14 columns after the stamp: "alice" (5 letters) gets 9
    // spaces, and "Вася" (4) gets 10 in the tests below.
    EXPECT_EQ(newest.text(), QStringLiteral("[9:05]         alice | first words"));
    const QTextCharFormat name = formatOf(newest, QStringLiteral("alice"));
    // The known sender's name is bold at 14 points in its colour. Its text is yellow at 26 points,
    // and the stamp is silver.
    EXPECT_EQ(name.foreground().color(), QColor(170, 178, 32));
    EXPECT_EQ(name.fontWeight(), QFont::Bold);
    EXPECT_EQ(name.fontPointSize(), 14);
    const QTextCharFormat text = formatOf(newest, QStringLiteral("first words"));
    EXPECT_EQ(text.foreground().color(), QColor(255, 255, 0));
    EXPECT_EQ(text.fontPointSize(), 26);
    EXPECT_EQ(formatOf(newest, QStringLiteral("[9:05]")).foreground().color(), QColor(192, 192, 192));

    // Twelve seconds of base ticks later the line is second newest: its age gives it 20 points.
    for (int s = 0; s < 3; ++s)
        tab.baseTick(40);
    // "STRANGER0001" was never announced, so its name is drawn blue and its text grey.
    servent.write(relayed(12, "Mx", 3, "second words", "0", "STRANGER0001", "bob"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastLogLine().contains(QStringLiteral("second words")); }, 30000));
    const QTextBlock last = tab.chatLog()->document()->lastBlock();
    // As the line ages it shrinks from 26 to 20 points.
    EXPECT_EQ(formatOf(last.previous(), QStringLiteral("first words")).fontPointSize(), 20);
    EXPECT_EQ(formatOf(last, QStringLiteral("bob")).foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(formatOf(last, QStringLiteral("second words")).foreground().color(), QColor(128, 128, 128));
    EXPECT_EQ(tab.chatLog()->feedLines(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChatTabTest, EnterPostsExactlyOneLineOnTheSocket)
{
    nettest::ScriptedServent servent;
    // Set before connecting, so the posted line carries this id and name.
    identity.UserId = QStringLiteral("ABCDEF0123456789");
    identity.SenderName = QStringLiteral("Vasya");
    tab.show();
    nettest::connectNetwork(network, servent);
    auto* input = find<QPlainTextEdit>("PostStr");
    input->setFocus();
    input->insertPlainText(qs("Всем привет"));  // typed, as a keyboard layout would give it
    QTest::keyClick(input, Qt::Key_Return);
    // A posted line has no leading number, unlike a relayed one. It is type, channel, TTL, user
    // id, sender name, the first 20 characters of the timestamp text, and the text, each followed
    // by TAB, in CP1251.
    const QByteArray expected = cp("Mx\t3\t0\tABCDEF0123456789\tVasya\t")
        + common::toCp1251(common::timeStampText(kNow).left(20)) + cp("\tВсем привет\t");
    // Waits for the whole length. The exact comparison after the pause then proves that no second
    // line followed.
    ASSERT_TRUE(servent.waitForBytes(expected.size()));
    QTest::qWait(50);  // anything more would have come with it
    EXPECT_EQ(servent.received(), expected);
    EXPECT_TRUE(input->toPlainText().isEmpty());
}

TEST_F(ChatTabTest, EncryptionTtlAndTheCallButtons)
{
    nettest::ScriptedServent servent;
    identity.UserId = QStringLiteral("ABCDEF0123456789");
    tab.show();
    // Sound is off so that the only tones counted below are those of Button9.
    tab.view().SoundOn = false;
    nettest::connectNetwork(network, servent);
    const QByteArray time = common::toCp1251(common::timeStampText(kNow).left(20));
    // Five minutes become a TTL field of 300 (5 × 60 seconds) in both lines below.
    find<QComboBox>("ComboBox7")->setCurrentIndex(2);  // "5 мин"
    // Encryption turns the line type from "Mx" to "MC". The sender name is not set in this test,
    // so the line carries "Nekto".
    QTest::mouseClick(find<QToolButton>("SpeedButton39"), Qt::LeftButton);  // "Шифрование"
    auto* input = find<QPlainTextEdit>("PostStr");
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("secret"));
    QTest::keyClick(input, Qt::Key_Return);
    const QByteArray line = cp("MC\t3\t300\tABCDEF0123456789\tNekto\t") + time + cp("\tsecret\t");
    ASSERT_TRUE(servent.waitForBytes(line.size()));
    EXPECT_EQ(servent.received(), line);
    servent.clearReceived();

    // The call line is type "SC" with the text "#beeep", and it keeps the TTL of 300.
    QTest::mouseClick(find<QPushButton>("Button10"), Qt::LeftButton);  // "Вызооов"
    const QByteArray call = cp("SC\t3\t300\tABCDEF0123456789\tNekto\t") + time + cp("\t#beeep\t");
    ASSERT_TRUE(servent.waitForBytes(call.size()));
    EXPECT_EQ(servent.received(), call);
    servent.clearReceived();

    // Waits out any earlier tones so that the difference below counts only Button9's.
    network.tones().waitIdle();
    const qsizetype before = sound.played().size();
    QTest::mouseClick(find<QPushButton>("Button9"), Qt::LeftButton);  // "Вызов": a hundred tones here only
    network.tones().waitIdle();
    EXPECT_EQ(sound.played().size() - before, 100);
    QTest::qWait(50);
    // Button9 plays locally: nothing reaches the socket.
    EXPECT_TRUE(servent.received().isEmpty());
}

TEST_F(ChatTabTest, TheInputGrowsWithItsLines)
{
    tab.show();
    auto* input = find<QPlainTextEdit>("PostStr");
    input->setFocus();
    input->insertPlainText(QStringLiteral("one\ntwo\nthree"));
    // Three lines make an input three rows of 32 pixels high, with 4 more pixels for the panel.
    EXPECT_EQ(find<QFrame>("Panel16")->height(), 3 * 32 + 4);
    EXPECT_EQ(input->height(), 3 * 32);
    // Line breaks are not counted: "one", "two" and "three" give 3 + 3 + 5 = 11.
    EXPECT_EQ(find<QLabel>("Label57")->text(), QStringLiteral("11/255"));
    QTest::keyClick(input, Qt::Key_Return);
    // The posted text joins the lines with no separator, and the input falls back to one row.
    EXPECT_EQ(lastLogLine(), QStringLiteral("offline >onetwothree"));
    EXPECT_EQ(input->height(), 32);
}

TEST_F(ChatTabTest, ReceivedMarkupShowsAsPlainCharacters)
{
    network.framer().feed(relayed(1, "Mx", 1, "<b>bold</b> <img src=x.png> &amp;"));
    tab.flushView();
    // Tags and entities in received text stay literal. The check below shows they set no bold and
    // insert no image.
    EXPECT_EQ(lastLogLine(), QStringLiteral("[9:05]          Вася | <b>bold</b> <img src=x.png> &amp;"));
    const QTextCharFormat f = formatOf(tab.chatLog()->document()->lastBlock(), QStringLiteral("<b>"));
    EXPECT_NE(f.fontWeight(), QFont::Bold);
    EXPECT_FALSE(f.isImageFormat());
}

// Three lines on channel 6: two on the day before, at 22:40 and 22:45, and one at the fixed time.
TEST_F(ChatTabTest, SelectingAChannelShowsItsHistoryWithDayTexts)
{
    tab.show();
    clock.set(QDateTime(QDate(2025, 3, 9), QTime(22, 40)));
    network.framer().feed(relayed(1, "Mx", 6, "opening line"));
    tab.flushView();
    clock.set(QDateTime(QDate(2025, 3, 9), QTime(22, 45)));
    network.framer().feed(relayed(2, "Mx", 6, "late yesterday"));
    clock.set(kNow);
    network.framer().feed(relayed(3, "Mx", 6, "this morning"));

    // clickRow takes a 1-based row, so row 4 is model index 3 below.
    clickRow(4);  // a user's row 4 is "Software", channel 6
    EXPECT_EQ(network.chat().CurrentChannel, 6);
    const QStringList lines = logText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    // In the history the sender shows as its id, not its name. A line of the day before gets
    // "Вчера" with hours and minutes, and one of today the full time with seconds.
    EXPECT_EQ(lines[0], qs("[Вчера, 22:45]  AAAABBBBCCCC| late yesterday"));
    EXPECT_EQ(lines[1], qs("[09:05:07]  AAAABBBBCCCC| this morning"));
    // The history text ends in a newline, hence the empty last element.
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(find<QPlainTextEdit>("Memo14")->toPlainText(), logText());
    auto* grid = find<QTableView>("StringGrid8");
    // Column 2 of channel 6's row shows "3", and row 4 is marked through SelectedRowRole. A
    // channel with nothing said shows an empty cell.
    EXPECT_EQ(grid->model()->index(3, 2).data().toString(), QStringLiteral("3"));
    EXPECT_TRUE(grid->model()->index(3, 0).data(net::SelectedRowRole).toBool());

    clickRow(5);  // "SysAdmins": nothing said there
    EXPECT_EQ(logText(), QString());
    EXPECT_EQ(grid->model()->index(4, 2).data().toString(), QString());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChatTabTest, GridRowsFollowAdminModeAndAreDrawnDarkRedWithTheSelectedRowBlue)
{
    tab.resize(1280, 800);
    tab.show();
    auto* grid = find<QTableView>("StringGrid8");
    // In user mode the grid has 55 rows and 5 columns. Admin mode adds two rows, with "SysCanal"
    // on top.
    EXPECT_EQ(grid->model()->rowCount(), 55);
    EXPECT_EQ(grid->model()->columnCount(), 5);
    EXPECT_EQ(grid->columnWidth(1), 300);
    tab.setAdminMode(true);
    EXPECT_EQ(grid->model()->rowCount(), 57);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("SysCanal"));
    EXPECT_EQ(grid->currentIndex().row(), 1);  // the cursor on row 2
    EXPECT_EQ(network.chat().CurrentChannel, 1);  // without selecting its channel
    tab.setAdminMode(false);
    EXPECT_EQ(grid->model()->rowCount(), 55);

    clickRow(2);
    const QImage image = grid->viewport()->grab().toImage();
    // Takes a 1-based row and samples near the bottom-right corner of its column 3 cell, inside
    // the cell, clear of the grid lines.
    auto pixel = [&](int row) {
        const QRect r = grid->visualRect(grid->model()->index(row - 1, 3));
        return image.pixelColor(r.right() - 3, r.bottom() - 2);
    };
    // After clickRow(2), only row 2 is drawn blue. Rows 1 and 3 are (160, 0, 0), and row 4 is
    // (140, 0, 0).
    EXPECT_EQ(pixel(1), QColor(160, 0, 0));
    EXPECT_EQ(pixel(2), QColor(0, 0, 255));
    EXPECT_EQ(pixel(3), QColor(160, 0, 0));
    EXPECT_EQ(pixel(4), QColor(140, 0, 0));
}

TEST_F(ChatTabTest, ModeButtonsAreOneGroupAndSetTheLimit)
{
    tab.show();
    FakeDiary diary;
    tab.setDiaryLink(&diary);
    auto* label = find<QLabel>("Label57");
    const struct
    {
        const char* button;
        int limit;
        int columns;
    } modes[] = {{"SpeedButton106", 960, 4},
                 {"SpeedButton108", 2000, 4},
                 {"SpeedButton55", 255, 5},
                 {"SpeedButtonTowns", 255, 1},
                 {"SpeedButton54", 255, 5}};
    // The five buttons act as one exclusive group. After each click only the clicked one may be
    // checked.
    const char* group[] = {"SpeedButton54", "SpeedButton55", "SpeedButton106", "SpeedButton108", "SpeedButtonTowns"};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.button);
        QTest::mouseClick(find<QToolButton>(m.button), Qt::LeftButton);
        EXPECT_EQ(network.chat().PostLimit, m.limit);
        EXPECT_EQ(label->text(), QString::number(m.limit));
        EXPECT_EQ(find<QTableView>("StringGrid8")->model()->columnCount(), m.columns);
        for (const char* b : group)
            EXPECT_EQ(find<QToolButton>(b)->isChecked(), qstrcmp(b, m.button) == 0) << b;
    }
    // The loop ends on SpeedButton54, so these are the channel mode's sizes: a 33-pixel panel, a
    // 31-pixel input and a 12-point font.
    EXPECT_EQ(find<QFrame>("Panel16")->height(), 33);
    EXPECT_EQ(find<QPlainTextEdit>("PostStr")->height(), 31);
    EXPECT_EQ(find<QPlainTextEdit>("PostStr")->font().pointSize(), 12);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChatTabTest, MiniblogModeWritesDiaryEntriesWithCtrlEnter)
{
    tab.show();
    FakeDiary diary;
    tab.setDiaryLink(&diary);
    QTest::mouseClick(find<QToolButton>("SpeedButton106"), Qt::LeftButton);
    EXPECT_TRUE(find<QFrame>("MiniblogPanel")->isVisible());
    EXPECT_FALSE(find<QLabel>("lbNickName")->isVisible());
    // The miniblog input uses an 11-point font, and the nickname label is hidden.
    EXPECT_EQ(find<QPlainTextEdit>("PostStr")->font().pointSize(), 11);

    auto* input = find<QPlainTextEdit>("PostStr");
    input->setFocus();
    QTest::mouseClick(input->viewport(), Qt::LeftButton);
    // Clicking into the input opens the panel to 292 pixels. Pressing on the log below folds it
    // back to 33.
    EXPECT_EQ(find<QFrame>("Panel16")->height(), 292);
    // A blank beyond column 70 starts a new line.
    QTest::keyClicks(input, QString(71, QLatin1Char('a')));
    QTest::keyClick(input, Qt::Key_Space);
    QTest::keyClicks(input, QStringLiteral("bbb"));
    QTest::keyClick(input, Qt::Key_Return);  // a new line of the entry
    QTest::keyClicks(input, QStringLiteral("ccc"));
    // Breaks are not counted: 71 "a" + 1 blank + 3 + 3 = 78, against the miniblog limit of 960.
    EXPECT_EQ(find<QLabel>("Label57")->text(), QStringLiteral("78/960"));
    // Ctrl+Enter saves the entry, while a plain Enter above only started a new line of it.
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(diary.saved.size(), 1);
    // The wrap and the Enter give three lines. The first keeps the blank that caused the wrap.
    EXPECT_EQ(
        diary.saved[0],
        (QStringList{QString(71, QLatin1Char('a')) + QLatin1Char(' '), QStringLiteral("bbb"), QStringLiteral("ccc")}));
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_EQ(find<QLabel>("Label57")->text(), QStringLiteral("960"));
    auto* grid = find<QTableView>("StringGrid8");
    // The grid now lists the diary: a single row from FakeDiary::entries, under the "Дата время"
    // header.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), qs("Дата время"));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("me"));

    QTest::mousePress(tab.chatLog()->viewport(), Qt::LeftButton);
    EXPECT_EQ(find<QFrame>("Panel16")->height(), 33);
    QTest::mouseRelease(tab.chatLog()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChatTabTest, TheLogStaysShortWhileTheFeedRuns)
{
    // Lines one by one, and a burst in one read.
    for (quint32 i = 1; i <= 150; ++i) {
        network.framer().feed(relayed(i, "Mx", 1, qPrintable(QStringLiteral("line %1").arg(i))));
        tab.flushView();
    }
    QByteArray burst;
    for (quint32 i = 151; i <= 300; ++i)
        burst += relayed(i, "Mx", 1, qPrintable(QStringLiteral("line %1").arg(i)));
    network.framer().feed(burst);
    tab.flushView();
    EXPECT_LE(tab.chatLog()->blockCount(), net_ui::ChatLog::kTrimAbove + 150 + 8);
    network.framer().feed(relayed(301, "Mx", 1, "line 301"));
    tab.flushView();
    EXPECT_LE(tab.chatLog()->blockCount(), net_ui::ChatLog::kTrimAbove + 1 + 8);
    EXPECT_EQ(lastLogLine(), QStringLiteral("[9:05]          Вася | line 301"));
    // The lines that left the feed stay in the log above it, oldest first.
    const QStringList lines = logText().split(QLatin1Char('\n'));
    // back 9 is the line just above the feed: 302 − 9 = 293, down to 282 at back 20.
    for (int back = 9; back <= 20; ++back)
        EXPECT_TRUE(lines[lines.size() - back].endsWith(QStringLiteral("line %1").arg(302 - back))) << back;

    // A log line arriving meanwhile goes in above the feed.
    network.framer().feed(relayed(302, "Lx", 1, "servent says"));
    EXPECT_EQ(lastLogLine(), QStringLiteral("[9:05]          Вася | line 301"));
    EXPECT_TRUE(logText().contains(QStringLiteral("servent says\n[9:05]          Вася | line 294")));
    // Emptied behind its back, the log gets the whole feed again, with the line that left it.
    tab.chatLog()->clear();
    network.framer().feed(relayed(303, "Mx", 1, "line 303"));
    tab.flushView();
    EXPECT_EQ(tab.chatLog()->blockCount(), 9);
    EXPECT_TRUE(tab.chatLog()->document()->firstBlock().text().endsWith(QStringLiteral("line 294")));
    EXPECT_EQ(lastLogLine(), QStringLiteral("[9:05]          Вася | line 303"));
}

TEST_F(ChatTabTest, MemosHelpAndNicknameButtons)
{
    tab.resize(700, 700);
    tab.show();
    auto* memo14 = find<QPlainTextEdit>("Memo14");
    QTest::mouseClick(memo14->viewport(), Qt::LeftButton);
    // Memo14 is memo index 3. The selected memo gets a dark blue base, and the others stay black.
    EXPECT_EQ(tab.view().SelectedMemo, 3);
    EXPECT_EQ(memo14->palette().color(QPalette::Base), QColor(20, 20, 40));
    EXPECT_EQ(find<QPlainTextEdit>("Memo11")->palette().color(QPalette::Base), QColor(Qt::black));
    clickRow(6);
    // Clicking a row while memo 3 is selected sets that memo's channel to the row's channel, here
    // 8 for row 6.
    EXPECT_EQ(tab.view().MemoChannel[3], 8);

    QTest::mouseClick(find<QToolButton>("SpeedButton110"), Qt::LeftButton);
    EXPECT_FALSE(find<QPlainTextEdit>("Memo11")->isVisible());
    QTest::mouseClick(find<QToolButton>("SpeedButton89"), Qt::LeftButton);  // "Лог +" up: no memos
    EXPECT_FALSE(tab.memos()->isVisible());

    QTest::mouseClick(find<QToolButton>("SpeedButton105"), Qt::LeftButton);
    // The help text fills the log with 15 blocks.
    EXPECT_EQ(tab.chatLog()->blockCount(), 15);
    EXPECT_EQ(lastLogLine(), qs("Здесь будет справка про ЧАТ"));

    tab.setNicknameButtons({QStringLiteral("alice"), QStringLiteral("bob")});
    EXPECT_EQ(find<QLabel>("lbNickName")->text(), QStringLiteral("NickName "));
    // After the click the label shows "bob" in place of the "NickName " placeholder.
    QTest::mouseClick(find<QToolButton>("SpeedButton91"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("lbNickName")->text(), QStringLiteral("bob"));
    EXPECT_EQ(find<QToolButton>("SpeedButton104")->text(), QString());
    EXPECT_TRUE(find<QToolButton>("SpeedButton104")->isHidden());  // no account to name
    EXPECT_FALSE(find<QToolButton>("SpeedButton17")->isHidden());
}

TEST_F(ChatTabTest, TheMemosGoAboveANarrowLogAndBesideAWideOne)
{
    auto* split = find<QSplitter>("ChatLogSplitter");
    tab.resize(1000, 700);  // a chat area of at most 800 pixels
    tab.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return split->width() > 0; }, 30000));
    ASSERT_LE(split->width(), 800);
    EXPECT_EQ(split->orientation(), Qt::Vertical);
    EXPECT_EQ(split->widget(0), tab.memos());
    // The two halves may differ by up to one handle width plus 2 pixels.
    EXPECT_NEAR(split->sizes()[0], split->sizes()[1], split->handleWidth() + 2);

    // When the width passes the limit, the splitter turns horizontal with the memos second.
    tab.resize(2400, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return split->orientation() == Qt::Horizontal; }, 30000));
    EXPECT_EQ(split->widget(1), tab.memos());
    const QList<int> sizes = split->sizes();
    // The check requires s1 × 3 ≈ s0 + s1, which means s0 = 2 × s1. The memos get a third of the
    // width, for example 1000 and 500.
    EXPECT_NEAR(sizes[1] * 3, sizes[0] + sizes[1], 3 * (split->handleWidth() + 2));
}

TEST_F(ChatTabTest, ProgramFileUpdateButton)
{
    auto* button = find<QPushButton>("BitBtn2");
    EXPECT_EQ(button->text(), qs("Загрузить НОВЫЙ EXE файл"));
    // A transfer header with no data after it. Once it arrives, the button is disabled and reports
    // a loaded program.
    network.framer().feed("file#norvane.exe#3#");
    EXPECT_EQ(button->text(), qs("Новый EXE загружен, нужна перезагрузка"));
    EXPECT_FALSE(button->isEnabled());
    network.transfers().idleTimeout();  // it never arrived: the old program stays, the button may ask again
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), qs("Загрузить НОВЫЙ EXE файл"));
}
