// ContactsTab: the sheet "F2 Контакты": the node picture Image9 with its picture buttons, and the node grids.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QSplitterHandle;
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
// "Схема" shows or hides the picture's panel Panel82 with its splitter Splitter7.
// The grids below show the chat tab's peer models.
class ContactsTab : public QWidget
{
    Q_OBJECT
public:
    ContactsTab(net::Network& network, PeerPages& chatPeers, QWidget* parent = nullptr);

    QWidget* Panel82 = nullptr;
    PictureBox* Image9 = nullptr;
    QSplitterHandle* Splitter7 = nullptr;
    QToolButton* SpeedButton94 = nullptr;  // "Кольцо"
    QToolButton* schemeButton = nullptr;  // "Схема", down at start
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
    // Another picture of Image9: its button joins the group, and while it is down `draw`
    // makes the picture for the box's size, when pressed and whenever the box is resized.
    using PictureDrawer = std::function<QImage(QSize size)>;
    QToolButton* addPicture(const QString& name, const QString& text, PictureDrawer draw);
    // "Схема": the panel is shown before its splitter and hidden after it.
    void showScheme(bool shown);
    // Column widths and headers of the node grids.
    void setupGrids();

private:
    bool ringShown() const;
    void redrawPicture();

    net::Network& m_network;
    QHBoxLayout* m_bar = nullptr;
    QButtonGroup* m_buttons = nullptr;
    std::vector<std::pair<QAbstractButton*, PictureDrawer>> m_pictures;
    QPointer<QTimer> m_keyTimer;
};

}  // namespace net_ui
