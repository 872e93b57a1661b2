// ContactsTab: layout and the ring's redraws.
#include "net/ui/contactstab.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/dates.h"
#include "common/guard.h"
#include "net/network.h"
#include "net/peermodels.h"
#include "net/ui/peerpages.h"
#include "net/ui/picturebox.h"
#include "net/ui/ringpainter.h"

namespace net_ui {
namespace {

// Wraps a grid in a titled group box with 2 px margins; the layout reparents the content into the
// box.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(content);
    return box;
}

// The button is only checkable; it becomes exclusive once it is added to m_buttons, which "Схема"
// never joins, so that button toggles on its own.
QToolButton* stickyButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(true);
    return b;
}

}  // namespace

ContactsTab::ContactsTab(net::Network& network, PeerPages& chatPeers, QWidget* parent)
    : QWidget(parent), m_network(network)
{
    setObjectName(QStringLiteral("ContactsTab"));
    // The buttons stay above the splitter, so that "Схема" can bring back a hidden picture.
    m_bar = new QHBoxLayout;
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    SpeedButton94 = stickyButton(QStringLiteral("SpeedButton94"), QStringLiteral("Кольцо"), this);
    m_buttons->addButton(SpeedButton94);
    m_bar->addWidget(SpeedButton94);
    m_bar->addSpacing(12);
    schemeButton = stickyButton(QStringLiteral("SpeedButtonScheme"), QStringLiteral("Схема"), this);
    // Checked before the toggled connection is made, so the picture panel starts visible without a
    // call to showScheme.
    schemeButton->setChecked(true);
    m_bar->addWidget(schemeButton);
    m_bar->addStretch(1);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("ContactsSplitter"));
    Panel82 = new QWidget(split);
    Panel82->setObjectName(QStringLiteral("Panel82"));
    auto* pictureLay = new QVBoxLayout(Panel82);
    pictureLay->setContentsMargins(0, 0, 0, 0);
    Image9 = new PictureBox(Panel82);
    Image9->setObjectName(QStringLiteral("Image9"));
    pictureLay->addWidget(Image9, 1);

    auto* grids = new QWidget(split);
    auto* gridLay = new QHBoxLayout(grids);
    gridLay->setContentsMargins(0, 0, 0, 0);
    nodeGrid = peerGrid(QStringLiteral("ContactsNodeGrid"), chatPeers.nodeModel(), grids);
    historyGrid = peerGrid(QStringLiteral("ContactsHistoryGrid"), chatPeers.historyModel(), grids);
    knownGrid = peerGrid(QStringLiteral("ContactsKnownGrid"), chatPeers.knownModel(), grids);
    gridLay->addWidget(titled(QStringLiteral("ONLINE"), nodeGrid, grids), 4);
    gridLay->addWidget(titled(QStringLiteral("История"), historyGrid, grids), 5);
    gridLay->addWidget(titled(QStringLiteral("Список чатлан"), knownGrid, grids), 3);

    // The picture gets three parts of the height for each part the grids get.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // Handle 1 lies between the picture panel and the grids; showScheme hides it together with the
    // panel so the grids fill the sheet.
    Splitter7 = split->handle(1);
    Splitter7->setObjectName(QStringLiteral("Splitter7"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(m_bar);
    lay->addWidget(split, 1);

    connect(SpeedButton94, &QToolButton::clicked, this, common::guarded(this, &ContactsTab::SpeedButton94Click));
    connect(schemeButton, &QToolButton::toggled, this, common::guarded(this, &ContactsTab::showScheme));
    // Every ring change asks for a redraw, but DrawServentRing returns at once while another
    // picture's button is down.
    connect(&network.ring(), &net::ServentRing::changed, this, common::guarded(this, &ContactsTab::DrawServentRing));
    // A resize redraws whichever picture is shown at the box's new canvas size.
    connect(Image9, &PictureBox::resized, this, common::guarded(this, &ContactsTab::redrawPicture));
}

QToolButton* ContactsTab::addPicture(const QString& name, const QString& text, PictureDrawer draw)
{
    QToolButton* b = stickyButton(name, text, this);
    m_buttons->addButton(b);
    // After the pictures already there, before "Схема".
    m_bar->insertWidget(static_cast<int>(m_pictures.size()) + 1, b);
    m_pictures.emplace_back(b, std::move(draw));
    connect(b, &QToolButton::clicked, this, common::guarded([this, b] {
                // The button is checked before the redraw because redrawPicture picks its drawer
                // by the checked state.
                b->setChecked(true);
                redrawPicture();
            }));
    return b;
}

void ContactsTab::redrawPicture()
{
    // The ring is drawn from the ring's own layout, not from m_pictures.
    if (ringShown()) {
        DrawServentRing();
        return;
    }
    // The group is exclusive, so at most one drawer runs, and none when no picture button is down.
    for (const auto& [button, draw] : m_pictures)
        if (button->isChecked())
            Image9->setPicture(draw(Image9->canvasSize()));
}

void ContactsTab::showScheme(bool shown)
{
    if (shown) {
        Panel82->show();
        Splitter7->show();
    } else {
        Splitter7->hide();
        Panel82->hide();
    }
}

bool ContactsTab::ringShown() const
{
    const QAbstractButton* shown = m_buttons->checkedButton();
    // With no button down yet the ring counts as shown, so ring changes draw before "Кольцо" is
    // ever pressed.
    return !shown || shown == SpeedButton94;
}

void ContactsTab::SpeedButton94Click()
{
    SpeedButton94->setChecked(true);
    // m_keyTimer is a QPointer, so a timer deleted since setKeyTimer reads as null and is skipped.
    if (m_keyTimer)
        m_keyTimer->setInterval(200);
    net::ServentRing& ring = m_network.ring();
    ring.showNames();
    // No direct draw: the ring's changed signal, connected in the constructor, reaches
    // DrawServentRing.
    ring.RebuildVirtualPeers();  // announces the change, which draws
}

void ContactsTab::DrawServentRing()
{
    if (!ringShown())
        return;
    // The current time as a day serial is passed to the ring's layout together with the peer
    // tables.
    const double now = common::toDaySerial(QDateTime::currentDateTime());
    Image9->setPicture(net_ui::DrawServentRing(m_network.ring().layout(Image9->canvasSize(), m_network.peers(), now)));
}

void ContactsTab::setupGrids()
{
    // All three grids get stretched columns and a visible header; calling this again changes
    // nothing further.
    for (QTableView* v : {nodeGrid, historyGrid, knownGrid}) {
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        v->horizontalHeader()->setVisible(true);
    }
}

}  // namespace net_ui
