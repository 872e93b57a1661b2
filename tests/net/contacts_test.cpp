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

// Fixture with a real chat tab whose peer pages the contacts tab shares. network is declared
// before both tabs so it exists when they are built from it.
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
        // A 400 ms key-poll timer is handed to the tab so that the ring button's change to its
        // interval can be seen.
        timer3.setInterval(400);
        tab.setKeyTimer(&timer3);
        tab.resize(800, 700);
        // Fixing the box at 600 by 400 keeps the pixel coordinates used by the tests stable.
        tab.Image9->setFixedSize(600, 400);
        tab.show();
        // Waiting for exposure makes sure the offscreen window has laid out and drawn before any
        // pixels are read.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    }
    // Reads from the box's stored picture, not from the screen.
    QColor pixel(int x, int y) const { return tab.Image9->picture().pixelColor(x, y); }
};

}  // namespace

TEST_F(ContactsTabTest, RingButtonDrawsThirtyTwoNodesWithNamesAndSpeedsUpTheKeyPoll)
{
    auto* ring = tab.findChild<QToolButton*>(QStringLiteral("SpeedButton94"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->text(), QStringLiteral("Кольцо"));
    // Pressing Кольцо halves the key poll from 400 to 200 ms, builds 32 virtual peers and turns
    // names on.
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
    // In the 600 by 400 box, node 1 sits at the right end of the centre line. Node 9, eight of the
    // 32 steps on, sits at the top centre.
    EXPECT_EQ(pixel(550, 200), QColor(0, 255, 0));  // node 1, the servent, at the right edge
    EXPECT_EQ(pixel(300, 33), QColor(128, 128, 128));  // node 9: a virtual peer nobody announced
    // The link from node 1 to node 17 runs through the centre line's inner ring: green 200 somewhere on it.
    bool linkSeen = false;
    // Node 17, sixteen steps from node 1, lies across the centre line, so scanning x from 60 to
    // 540 on y 200 looks for a pure green pixel of the link.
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
    // In mode 3, with no rebuild yet, the box holds only the frame.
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
    // A second checkable button in the picture group takes the box away from the ring.
    auto* pyramid = new QToolButton(&tab);
    pyramid->setCheckable(true);
    tab.pictureButtons()->addButton(pyramid);
    pyramid->click();
    // While that button is pressed, a ring rebuild must not paint.
    network.ring().RebuildVirtualPeers();
    EXPECT_EQ(pixel(550, 200), QColor(Qt::black));
    // Pressing Кольцо unchecks the other button and repaints the ring.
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
    // Mode 1 lets the announcement fill the node and known tables.
    network.settings().ConnectionMode = 1;
    network.dispatcher().OnClientRead(relayed(1, "Sx", 1, "#addpeer P1 alice x Onl 2"));
    EXPECT_EQ(tab.nodeGrid->model()->index(0, 0).data().toString(), QStringLiteral("alice"));
    EXPECT_EQ(tab.knownGrid->model()->index(0, 1).data().toString(), QStringLiteral("P1"));
    EXPECT_TRUE(tab.nodeGrid->horizontalHeader()->isVisible());
}

TEST_F(ContactsTabTest, AnAddedPictureDrawsForTheBoxsSizeWhenPressedAndWhenResized)
{
    QList<QSize> asked;
    // The drawer records each size it is asked for and fills the whole image blue.
    QToolButton* other = tab.addPicture(QStringLiteral("SpeedButtonOther"), QStringLiteral("Другое"), [&](QSize s) {
        asked << s;
        QImage image(s, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    });
    EXPECT_EQ(tab.findChild<QToolButton*>(QStringLiteral("SpeedButtonOther")), other);
    EXPECT_EQ(other->group(), tab.pictureButtons());
    // Adding a picture draws nothing until its button is pressed.
    EXPECT_TRUE(asked.isEmpty());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(other->isChecked());
    ASSERT_EQ(asked, QList<QSize>({QSize(600, 400)}));
    EXPECT_EQ(pixel(550, 200), QColor(Qt::blue));
    // The ring's redraws leave it alone; a new size asks for a new drawing.
    network.ring().RebuildVirtualPeers();
    EXPECT_EQ(pixel(550, 200), QColor(Qt::blue));
    // Resizing the box while this picture is selected asks for a new drawing at the new size.
    tab.Image9->setFixedSize(500, 300);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last(), QSize(500, 300));
    // "Кольцо" takes the box back.
    QTest::mouseClick(tab.SpeedButton94, Qt::LeftButton);
    EXPECT_FALSE(other->isChecked());
    EXPECT_EQ(tab.Image9->picture().pixelColor(0, 0), QColor(0, 128, 0));
    // Once the ring has the box again, a resize no longer calls the drawer, so the count stays at
    // 2.
    tab.Image9->setFixedSize(520, 300);
    EXPECT_EQ(asked.size(), 2);
}

namespace {

// Records the order in which watched widgets are shown and hidden.
class VisibilityLog : public QObject
{
public:
    QStringList events;
    // Only Show and Hide are recorded, as the object name plus + or -. Returning false lets the
    // events still reach the widgets.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            events << watched->objectName()
                    + (event->type() == QEvent::Show ? QStringLiteral("+") : QStringLiteral("-"));
        return false;
    }
};

}  // namespace

TEST_F(ContactsTabTest, SchemeHidesTheSplitterBeforeThePanelAndShowsThePanelFirst)
{
    auto* scheme = tab.findChild<QToolButton*>(QStringLiteral("SpeedButtonScheme"));
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(scheme->text(), QStringLiteral("Схема"));
    // The scheme button starts checked, with the panel and splitter both shown.
    EXPECT_TRUE(scheme->isChecked());
    auto* panel = tab.findChild<QWidget*>(QStringLiteral("Panel82"));
    auto* splitter = tab.findChild<QWidget*>(QStringLiteral("Splitter7"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(panel->isAncestorOf(tab.Image9));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(splitter->isVisible());

    VisibilityLog log;
    panel->installEventFilter(&log);
    splitter->installEventFilter(&log);
    // The first click hides the panel and splitter, while the node grid and the button stay
    // visible.
    QTest::mouseClick(scheme, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(splitter->isVisible());
    EXPECT_TRUE(scheme->isVisible());  // the button stays to bring them back
    EXPECT_TRUE(tab.nodeGrid->isVisible());
    QTest::mouseClick(scheme, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(splitter->isVisible());
    // Hiding takes the splitter before the panel; showing brings the panel back before the
    // splitter.
    EXPECT_EQ(log.events,
              QStringList({QStringLiteral("Splitter7-"), QStringLiteral("Panel82-"), QStringLiteral("Panel82+"),
                           QStringLiteral("Splitter7+")}));
}
