// The chat sheet's widgets under the offscreen platform: connection controls, peer grids, log, input.
#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QToolButton>

#include "net/network.h"
#include "net/peermodels.h"
#include "net/ui/chatlog.h"
#include "net/ui/chattab.h"
#include "net/ui/peerpages.h"
#include "platform/sound.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::qs;
using nettest::relayed;

namespace {

class ChatTabTest : public ::testing::Test
{
protected:
    testsupport::WorkDir dir;
    platform::SilentSoundOutput sound;
    net::Identity identity;
    net::Network network{sound, identity};
    net_ui::ChatTab tab{network};

    template<typename T>
    T* find(const char* name)
    {
        T* w = tab.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString lastLogLine() { return tab.chatLog()->document()->lastBlock().text(); }
};

}  // namespace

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
    QAbstractItemModelTester t1(pages->nodeModel()), t2(pages->historyModel()), t3(pages->knownModel());

    network.framer().feed(relayed(1, "Sx", 1, "#clpeerstab") + relayed(2, "Sx", 1, "#addpeer P1 alice x Onl 1")
                          + relayed(3, "Sx", 1, "#addpeer P2 VirPeer01 x Onl 1")
                          + relayed(4, "Sx", 1, "#addpeer P3 bob x Onl 1"));
    auto* online = find<QTableView>("StringGrid11");
    EXPECT_EQ(online->model()->rowCount(), 2);
    QTest::mouseClick(find<QToolButton>("SpeedButton86"), Qt::LeftButton);
    EXPECT_EQ(online->model()->rowCount(), 3);
    EXPECT_EQ(find<QTableView>("StringGrid16")->model()->rowCount(), 3);
    EXPECT_EQ(find<QTableView>("StringGrid17")->model()->rowCount(), 20);
    EXPECT_EQ(find<QTableView>("StringGrid17")->model()->index(2, 0).data().toString(), QStringLiteral("bob"));
}

TEST_F(ChatTabTest, LogInputAndMemo)
{
    tab.show();
    auto* input = find<QPlainTextEdit>("PostStr");
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("hello"));
    EXPECT_EQ(find<QLabel>("Label57")->text(), QStringLiteral("5/255"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(lastLogLine(), QStringLiteral("offline >hello"));
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_EQ(find<QLabel>("Label57")->text(), QStringLiteral("255"));

    network.framer().feed(relayed(5, "Lx", 1, "banner") + relayed(6, "Sx", 1, "#klasters 1:2:n:00FF00:3 ")
                          + relayed(7, "Mx", 2, "привет", "0", "ID", "Петя"));
    const QTextBlock local = tab.chatLog()->document()->lastBlock().previous().previous();
    EXPECT_EQ(local.text(), QStringLiteral("banner"));
    EXPECT_EQ(local.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    EXPECT_TRUE(lastLogLine().endsWith(qs("Петя | привет")));
    EXPECT_EQ(find<QPlainTextEdit>("Memo13")->toPlainText(), qs("Канал 2\n1:2:n:00FF00:3"));
    EXPECT_EQ(find<QLabel>("Panel86")->text(), QStringLiteral("000 / 7"));

    network.framer().feed(relayed(8, "Mx", 1, "#cls"));  // a received "#cls" is only a line
    EXPECT_FALSE(tab.chatLog()->document()->isEmpty());
}

TEST_F(ChatTabTest, ProgramFileUpdateButton)
{
    auto* button = find<QPushButton>("BitBtn2");
    EXPECT_EQ(button->text(), qs("Загрузить НОВЫЙ EXE файл"));
    network.framer().feed("file#norvane.exe#3#");
    EXPECT_EQ(button->text(), qs("Новый EXE загружен, нужна перезагрузка"));
    EXPECT_FALSE(button->isEnabled());
    network.transfers().idleTimeout();  // it never arrived: the old program stays, the button may ask again
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), qs("Загрузить НОВЫЙ EXE файл"));
}
