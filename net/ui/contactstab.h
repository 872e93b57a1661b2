// ContactsTab: the sheet "F2 Контакты": the node picture Image9 with its picture buttons, and the node grids.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QTableView;
class QToolButton;

namespace net {
class Network;
}

namespace net_ui {

class PeerPages;
class PictureBox;

// The picture buttons form one exclusive group: "Кольцо" draws the servent ring,
// further pictures of the same box join the group with buttons of their own.
// The grids below show the chat tab's peer models.
class ContactsTab : public QWidget
{
    Q_OBJECT
public:
    ContactsTab(net::Network& network, PeerPages& chatPeers, QWidget* parent = nullptr);

    PictureBox* Image9 = nullptr;
    QToolButton* SpeedButton94 = nullptr;  // "Кольцо"
    QTableView* nodeGrid = nullptr;
    QTableView* historyGrid = nullptr;
    QTableView* knownGrid = nullptr;

    // The bar above the picture and its exclusive button group, for the other pictures.
    QHBoxLayout* pictureBar() const { return m_bar; }
    QButtonGroup* pictureButtons() const { return m_buttons; }

    // The key poll timer (Timer3) that "Кольцо" sets to 200 ms.
    void setKeyTimer(QTimer* timer) { m_keyTimer = timer; }
    // "Кольцо": rebuild the virtual peers, names on, draw.
    void SpeedButton94Click();
    // Draws the ring into Image9 when the ring is the picture shown.
    void DrawServentRing();
    // Column widths and headers of the node grids.
    void setupGrids();

private:
    bool ringShown() const;

    net::Network& m_network;
    QHBoxLayout* m_bar = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QPointer<QTimer> m_keyTimer;
};

}  // namespace net_ui
