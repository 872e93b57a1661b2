// The contacts sheet under the offscreen platform: "Кольцо" draws the servent ring into Image9, announcements
// redraw it, the node grids show the chat tab's models.
#include <QButtonGroup>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "net/network.h"
#include "net/peermodels.h"
#include "net/ui/chattab.h"
#include "net/ui/contactstab.h"
#include "net/ui/peerpages.h"
#include "net/ui/picturebox.h"
#include "platform/sound.h"
#include "tests/net/net_test_util.h"
#include "tests/support/workdir.h"

using nettest::relayed;

namespace {

class ContactsTabTest : public ::testing::Test
{
protected:
    testsupport::WorkDir dir;
    platform::SilentSoundOutput sound;
    net::Identity identity;
    net::Network network{sound, identity};
    net_ui::ChatTab chat{network};
    net_ui::ContactsTab tab{network, *chat.peerPages()};
    QTimer timer3;

    void SetUp() override
    {
        timer3.setInterval(400);
        tab.setKeyTimer(&timer3);
        tab.resize(800, 700);
        tab.Image9->setFixedSize(600, 400);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    }
    QColor pixel(int x, int y) const { return tab.Image9->picture().pixelColor(x, y); }
};

}  // namespace

TEST_F(ContactsTabTest, RingButtonDrawsThirtyTwoNodesWithNamesAndSpeedsUpTheKeyPoll)
{
    auto* ring = tab.findChild<QToolButton*>(QStringLiteral("SpeedButton94"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->text(), QStringLiteral("Кольцо"));
    QTest::mouseClick(ring, Qt::LeftButton);
    EXPECT_TRUE(ring->isChecked());
    EXPECT_EQ(timer3.interval(), 200);
    EXPECT_EQ(network.ring().VirtualPeerCount, 32);
    EXPECT_TRUE(network.ring().namesShown());

    const QImage& image = tab.Image9->picture();
    ASSERT_EQ(image.size(), QSize(600, 400));
    EXPECT_EQ(pixel(0, 0), QColor(0, 128, 0));  // the frame
    EXPECT_EQ(pixel(599, 399), QColor(0, 128, 0));
    EXPECT_EQ(pixel(3, 3), QColor(Qt::black));
    EXPECT_EQ(pixel(550, 200), QColor(0, 255, 0));  // node 1, the servent, at the right edge
    EXPECT_EQ(pixel(300, 33), QColor(128, 128, 128));  // node 9: a virtual peer nobody announced
    // The link from node 1 to node 17 runs through the centre line's inner ring: green 200 somewhere on it.
    bool linkSeen = false;
    for (int x = 60; x < 540 && !linkSeen; ++x)
        linkSeen = pixel(x, 200).green() >= 150 && pixel(x, 200).red() == 0;
    EXPECT_TRUE(linkSeen);
    // Names are drawn in grey to the right of node 1.
    bool nameSeen = false;
    for (int x = 560; x < 599 && !nameSeen; ++x)
        for (int y = 195; y < 210 && !nameSeen; ++y)
            nameSeen = pixel(x, y).red() > 40 && pixel(x, y).red() == pixel(x, y).green();
    EXPECT_TRUE(nameSeen);
}

TEST_F(ContactsTabTest, AnAnnouncementInMode3RedrawsTheRingWithTheNodeOnline)
{
    network.settings().ConnectionMode = 3;
    // Before any rebuild the ring has no peers: the box shows the frame only.
    EXPECT_EQ(pixel(550, 200), QColor(Qt::black));
    network.dispatcher().OnClientRead(relayed(1, "Sx", 1, "#addpeer P1 alice x Onl 2"));
    // Known peer 1 is node 3.
    const net::RingPicture p = network.ring().layout(QSize(600, 400), network.peers(), network.peers().now());
    ASSERT_EQ(p.nodes.size(), 32u);
    EXPECT_EQ(p.nodes[2].label, QStringLiteral("alice"));
    EXPECT_EQ(pixel(p.nodes[2].centre.x(), p.nodes[2].centre.y()), QColor(0, 255, 0));
    // A connection clears the virtual peers: only the frame is left.
    network.ring().clearVirtualPeers();
    EXPECT_EQ(pixel(550, 200), QColor(Qt::black));
}

TEST_F(ContactsTabTest, AnotherPictureButtonKeepsTheRingOffTheBox)
{
    auto* pyramid = new QToolButton(&tab);
    pyramid->setCheckable(true);
    tab.pictureButtons()->addButton(pyramid);
    pyramid->click();
    network.ring().RebuildVirtualPeers();
    EXPECT_EQ(pixel(550, 200), QColor(Qt::black));
    QTest::mouseClick(tab.SpeedButton94, Qt::LeftButton);
    EXPECT_FALSE(pyramid->isChecked());
    EXPECT_EQ(pixel(550, 200), QColor(0, 255, 0));
}

TEST_F(ContactsTabTest, NodeGridsShareTheChatTabsModels)
{
    tab.setupGrids();
    EXPECT_EQ(tab.nodeGrid->model(), chat.peerPages()->nodeModel());
    EXPECT_EQ(tab.historyGrid->model(), chat.peerPages()->historyModel());
    EXPECT_EQ(tab.knownGrid->model(), chat.peerPages()->knownModel());
    network.settings().ConnectionMode = 1;
    network.dispatcher().OnClientRead(relayed(1, "Sx", 1, "#addpeer P1 alice x Onl 2"));
    EXPECT_EQ(tab.nodeGrid->model()->index(0, 0).data().toString(), QStringLiteral("alice"));
    EXPECT_EQ(tab.knownGrid->model()->index(0, 1).data().toString(), QStringLiteral("P1"));
    EXPECT_TRUE(tab.nodeGrid->horizontalHeader()->isVisible());
}
