// The tab "F3 Карты": the map picture Picmap in its scroll box with the tab's buttons,
// the mini-map, the "Города", "Узлы сети" and "Моя геолокация" pages; and the chat's
// map picture (Panel83), which shares the map's state and tile cache.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QCompleter;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QSplitter;
class QTableView;
class QStandardItemModel;
class QTabWidget;
class QToolButton;

namespace platform {
class SoundOutput;
}
namespace views {
class TownFinder;
class TownLinks;
class WorldTowns;
}  // namespace views
namespace views_map {
class MapController;
}

namespace views_ui {

class ChatTownsModel;
class HomeTownsModel;
class MapNodesModel;

// A map picture at its own size inside a box that clips it; the controller places it.
class MapPicture : public QWidget
{
    Q_OBJECT
public:
    MapPicture(views_map::MapController& controller, int target, const QString& name, QWidget* parent = nullptr);
    void showPicture();

signals:
    void contextMenuAt(QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    views_map::MapController& m_controller;
    int m_target;
    bool m_right = false;
};

// The scroll box: it clips the picture and tells the controller its size.
class MapBox : public QFrame
{
    Q_OBJECT
public:
    MapBox(views_map::MapController& controller, int target, const QString& name, QWidget* panel,
           QWidget* parent = nullptr);
    MapPicture* picture() const { return m_picture; }
    QLabel* magnifier() const { return m_magnifier; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    views_map::MapController& m_controller;
    int m_target;
    QWidget* m_panel;
    MapPicture* m_picture = nullptr;
    QLabel* m_magnifier = nullptr;
};

// Panel83 of the chat tab: Image18 in ScrollBox7 with its level slider TrackBar2, its
// own world/city, "Ч/Б", "Фото"/"Карта" and "Файл...", and the photo picture Image12.
class ChatMapPanel : public QFrame
{
    Q_OBJECT
public:
    ChatMapPanel(views_map::MapController& controller, QWidget* parent = nullptr);
    MapBox* scrollBox() const { return m_box; }
    QSlider* TrackBar2 = nullptr;
    QLabel* Image12 = nullptr;
    // The chat tab is on screen.
    void setTabActive(bool active);
    // "Файл...": the picture of a file into the photo picture.
    void loadPhoto(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateActive();
    views_map::MapController& m_controller;
    MapBox* m_box = nullptr;
    QWidget* m_photoPanel = nullptr;
    QToolButton* m_mapButton = nullptr;
    bool m_tabActive = false;
};

class MapsTab : public QWidget
{
    Q_OBJECT
public:
    MapsTab(views::WorldTowns& towns, views::TownLinks& links, platform::SoundOutput& sound, QWidget* parent = nullptr);
    ~MapsTab() override;

    views_map::MapController& controller() { return *m_controller; }
    QAbstractButton* frameToggle() const;
    ChatMapPanel* chatMapPanel() const { return m_chatMap; }
    ChatTownsModel* chatTownsModel() const { return m_chatTowns; }
    MapBox* scrollBox() const { return m_box; }
    QLabel* miniMap() const { return m_mini; }
    // The window that "Локализовать" opens (TGeolocate, created with the program's windows).
    void setGeolocateWindow(QDialog* window) { m_geolocate = window; }

    // Start-up: the view from the screen (step 1), the towns (step 24, may raise), the
    // grids' headers and widths (step 19), and the map pictures (step 24, last).
    void setupView(QSize screen);
    void LoadTowns();
    void setupGrids();
    void loadMapPictures();

    // The main window's 400 ms poll: `pressed(key)` says a key is down or was pressed since
    // the last poll; the map keys count only while this tab is on screen.
    void Timer3Timer(bool tabActive, const std::function<bool(int key)>& pressed);
    // The map's part of the form's wheel handler: true when the map took the notch
    // (this tab on screen, the pointer over the map).
    bool FormMouseWheel(QPoint globalPos, int angleDelta);

    QLabel* statusField() const { return m_status; }
    // "Найти город": the field, and the list of towns it offers.
    QLineEdit* townFinder() const { return m_finder; }
    QCompleter* townCompleter() const { return m_finderCompleter; }

signals:
    // Something of the map files could not be used: for the console.
    void notice(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(views::TownLinks& links);
    QWidget* buildTownsPage();
    QWidget* buildNodesPage();
    QWidget* buildGeolocationPage();
    void openMapPicture();
    QLineEdit* buildTownFinder(int height);
    // The list for the typed text; the town picked from it, or the first for Enter.
    void offerTowns(const QString& typed);
    void pickTown(int town);
    void pickFirstTown();

    views::WorldTowns& m_towns;
    std::unique_ptr<views_map::MapController> m_controller;
    MapBox* m_box = nullptr;
    QLabel* m_mini = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_scale = nullptr;
    QLabel* m_factor = nullptr;
    QLabel* m_noticeLabel = nullptr;
    QWidget* m_right = nullptr;
    QSplitter* m_split = nullptr;
    QTableView* m_townsGrid = nullptr;
    QTableView* m_nodesGrid = nullptr;
    HomeTownsModel* m_homeTowns = nullptr;
    MapNodesModel* m_nodesModel = nullptr;
    ChatTownsModel* m_chatTowns = nullptr;
    QPointer<ChatMapPanel> m_chatMap;
    QMenu* m_pictureMenu = nullptr;
    QPointer<QDialog> m_geolocate;
    std::unique_ptr<views::TownFinder> m_townFinder;
    QLineEdit* m_finder = nullptr;
    QCompleter* m_finderCompleter = nullptr;
    QStandardItemModel* m_finderModel = nullptr;
};

}  // namespace views_ui
