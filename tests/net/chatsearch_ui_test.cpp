// The chat tab's search: Ctrl+F, typing, Enter and Shift+Enter, the scope button, the hit list,
// the mark in the log and Esc, with the strip the search sits in keeping its layout.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

#include "common/dates.h"
#include "common/guard.h"
#include "net/chatdata.h"
#include "net/network.h"
#include "net/ui/channelgrid.h"
#include "net/ui/chatinputpanel.h"
#include "net/ui/chatlog.h"
#include "net/ui/chattab.h"
#include "platform/sound.h"
#include "tests/net/chat_tab_fixture.h"
#include "tests/net/net_test_util.h"
#include "tests/support/keys.h"
#include "tests/support/workdir.h"

using nettest::qs;
using nettest::relayed;

namespace {

class ChatSearchTabTest : public nettest::ChatTabFixture
{
protected:
    // The characters the log marks as the hit, empty without a mark.
    QString marked()
    {
        const QList<QTextEdit::ExtraSelection> marks = tab.chatLog()->extraSelections();
        return marks.isEmpty() ? QString() : marks.last().cursor.selectedText();
    }
};

}  // namespace

TEST_F(ChatSearchTabTest, CtrlFTypingEnterShiftEnterTheScopeAndEsc)
{
    tab.resize(1300, 800);
    tab.show();
    tab.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    clickRow(1);  // "Main", channel 3
    // A line of the chat log file that the ring does not hold.
    net::ChatRecord old;
    old.Number = 1;
    old.Channel = 3;
    old.SenderId = QStringLiteral("A1B2C3D4E5F6");
    old.Time = common::toDaySerial(nettest::kTabNow.addDays(-3));
    old.Text = qs("Привет из файла");
    dir.writeFile(QStringLiteral("pdata/logs/chatlog.dat"), old.toBytes());
    network.framer().feed(relayed(1, "Mx", 3, "Привет всем") + relayed(2, "Mx", 3, "как дела")
                          + relayed(3, "Mx", 5, "привет с пятого") + relayed(4, "Mx", 3, "ПРИВЕТ ещё раз"));
    tab.flushView();

    auto* bar = find<QWidget>("ChatSearchBar");
    auto* edit = find<QLineEdit>("ChatSearchEdit");
    auto* all = find<QToolButton>("ChatSearchAll");
    auto* counter = find<QLabel>("ChatSearchCount");
    auto* hits = find<QListView>("ChatSearchHits");
    ASSERT_TRUE(bar && edit && all && counter && hits);
    // What the search may not move: the log and the strip's own controls.
    const auto layout = [this] {
        QList<QRect> rects{tab.chatLog()->geometry(), tab.inputPanel()->geometry()};
        for (const char* name : {"SpeedButton39", "ComboBox7", "Button9", "Button10", "Button11"})
            rects << find<QWidget>(name)->geometry();
        return rects;
    };
    const QList<QRect> before = layout();
    EXPECT_FALSE(bar->isVisible());

    tab.PostStr->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(tab.PostStr->hasFocus(), 10000);
    QTest::keyClick(tab.PostStr, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 10000);
    EXPECT_TRUE(bar->isVisible());
    testsupport::typeText(edit, qs("прИвет"));
    EXPECT_EQ(counter->text(), qs("1 / 3"));
    ASSERT_EQ(hits->model()->rowCount(), 3);
    EXPECT_TRUE(hits->isVisible());
    EXPECT_EQ(hits->model()->index(0, 0).data().toString(),
              qs("[07.03.25 / 09:05] Main  A1B2C3D4E5F6: Привет из файла"));
    EXPECT_EQ(hits->model()->index(2, 0).data().toString(), qs("[09:05:07] Main  AAAABBBBCCCC: ПРИВЕТ ещё раз"));
    EXPECT_EQ(marked(), QString());  // the file's line is not in the log

    const struct
    {
        Qt::KeyboardModifiers modifiers;
        const char* counter;
        int row;
        const char* mark;
    } steps[] = {
        {Qt::NoModifier, "2 / 3", 1, "Привет"},    {Qt::NoModifier, "3 / 3", 2, "ПРИВЕТ"},
        {Qt::NoModifier, "1 / 3", 0, ""},          {Qt::ShiftModifier, "3 / 3", 2, "ПРИВЕТ"},
        {Qt::ShiftModifier, "2 / 3", 1, "Привет"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.counter);
        QTest::keyClick(edit, Qt::Key_Return, s.modifiers);
        EXPECT_EQ(counter->text(), qs(s.counter));
        EXPECT_EQ(hits->currentIndex().row(), s.row);
        EXPECT_EQ(marked(), qs(s.mark));
    }

    // All channels: channel 5's line joins in the order the lines came.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(counter->text(), qs("1 / 4"));
    ASSERT_EQ(hits->model()->rowCount(), 4);
    EXPECT_EQ(hits->model()->index(2, 0).data().toString(), qs("[09:05:07] Hardware  AAAABBBBCCCC: привет с пятого"));
    QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualRect(hits->model()->index(3, 0)).center());
    EXPECT_EQ(counter->text(), qs("4 / 4"));
    EXPECT_EQ(marked(), qs("ПРИВЕТ"));
    testsupport::typeText(edit, qs(" ещё"));
    EXPECT_EQ(counter->text(), qs("1 / 1"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    testsupport::typeText(edit, qs("е"));  // "ещё" and "еще" are one word
    EXPECT_EQ(counter->text(), qs("1 / 1"));

    EXPECT_EQ(layout(), before);

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(hits->isVisible());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(marked(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(tab.PostStr->hasFocus(), 10000);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}
