// The map's behaviour without widgets: it owns the view state, the tile pixels and the
// two map pictures (target 1 the F3 tab's Picmap, target 2 the chat's Image18), and turns
// buttons, mouse, keys, the wheel and the timer tick into pictures for the widgets to show.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRandomGenerator>
#include <QSize>
#include <array>
#include <vector>

#include "views/map/tilestore.h"
#include "views/mapnodes.h"
#include "views/mapview.h"

namespace platform {
class SoundOutput;
}
namespace views {
class TownLinks;
class WorldTowns;
}  // namespace views

namespace views_map {

class MapController : public QObject
{
    Q_OBJECT
public:
    struct Target
    {
        QImage picture;  // Format_RGB32
        QPoint pos;  // the picture's Left and Top in its scroll box
        QSize box{800, 600};  // the scroll box's visible part
        QSize panel{800, 600};  // the map panel P
        bool grey = false;  // the chat picture's own "Ч/Б" (F3 uses the view's)
        bool active = false;  // its tab is on screen (and, for the chat, its map is shown)
        std::vector<QPoint> positions;  // the towns' last overlay positions
    };

    // The map keys the 400 ms poll reports, each down now or pressed since the last poll.
    struct Keys
    {
        bool up = false, down = false, left = false, right = false;
        bool w = false, a = false, s = false, d = false, q = false, e = false;
        bool shift = false;
    };

    MapController(const views::WorldTowns& towns, views::TownLinks& links, platform::SoundOutput& sound,
                  QObject* parent = nullptr);

    views::MapView& view() { return m_view; }
    const views::MapView& view() const { return m_view; }
    TileStore& store() { return m_store; }
    views::MapNodes& nodes() { return m_nodes; }
    views::TownLinks& links() { return m_links; }
    Target& target(int t) { return m_targets.at(t); }
    const QImage& miniMap() const { return m_miniMap; }
    // How long composing waits for tiles being decoded before it shows what is ready.
    void setTileWait(int ms) { m_tileWaitMs = ms; }

    // Start-up: the viewport from the screen, the names, the tile size.
    void setupView(QSize screen);
    // The chat picture at start: 1920 x 1536, level 2.
    void startChatPicture();
    // The world and city map pictures at start: the F3 picture at level 2 (the Z1 button).
    void loadMapPictures();

    // "Мир" (1) and "Город" (2): the kind at level 2, on a target (the chat has its own buttons).
    void chooseKind(int kind, int target = 1);
    // "Z0".."Z3": levels 1..4.
    void chooseLevel(int level);
    void SwitchMapView(int kind, int target, int level);
    void RedrawMap(int target);

    enum class Option { Doubled, Turned, Flipped, Grey, Darker, Degrees, Wasd };
    void setOption(Option option, bool on);
    void setChatGrey(bool on);

    void setBox(int target, QSize box, QSize panel);
    void setActive(int target, bool active);

    // Mouse on a picture, in the picture's coordinates.
    void leftPressed(int target, QPoint at);
    void leftMoved(int target, QPoint at);
    void leftReleased(int target, QPoint at);
    void rightPressed(QPoint at);
    void rightMoved(QPoint at);
    void rightReleased();
    bool panning() const { return m_panTarget != 0; }
    void miniMapClicked(QPoint at);

    // Brings a place of the world map to the middle of the F3 scroll box.
    void centreOn(double longitude, double latitude);
    // The town finder's choice: the town (1..8450) in the middle of the F3 box at the current
    // tile level (the level before the overview when that shows), marked on the picture until
    // another is shown or the mark is cleared.
    void showTown(int town);
    void clearTownMark();
    int markedTown() const { return m_markedTown; }
    // The marked town's position on the F3 picture when it was last drawn (null when not drawn).
    QPoint markedTownAt() const { return m_markedAt; }

    // "Поставить метку" at the last mouse-down point; "Создать узлы".
    void putMark();
    void createNodes();
    void magnify(bool up);

    // The 400 ms poll: the keys (only while F3 is shown) and the wheel's pending scale.
    void Timer3Tick(bool mapTabActive, const Keys& keys);
    // One notch of the wheel at a point of the F3 scroll box; false while the overview shows.
    bool wheel(int direction, QPoint boxPoint);

    // "Загрузить карту...": the picture at its own size at (768, 768) of Picmap.
    void loadMapPicture(const QString& path);

    QRandomGenerator& random() { return m_random; }
    double rightFactor() const { return m_rightFactor; }

signals:
    void pictureChanged(int target);
    void picturePlaced(int target);
    void miniMapChanged();
    // Yekaterinburg's position "x / y" on the F3 picture.
    void statusText(const QString& text);
    void scaleChanged(const QString& scale, const QString& factor);
    void rightFactorChanged(const QString& factor);
    void magnifier(bool shown, const QImage& image, QPoint centre);
    void nodesChanged();
    void levelChosen(int level);
    void kindChosen(int kind);
    // Something of the map pictures could not be used (also shown on the tab).
    void notice(const QString& text);

private:
    void composeAndOverlay(int target);
    void drawOverlay(int target);
    void updateMiniMap();
    void placeAligned(int target);
    void resizePicture(int target);
    QImage overviewPicture() const;
    void tilesArrived();
    void reportBroken();

    const views::WorldTowns& m_towns;
    views::TownLinks& m_links;
    platform::SoundOutput& m_sound;
    views::MapView m_view;
    views::MapNodes m_nodes;
    TileStore m_store;
    std::array<Target, 3> m_targets;  // 1 and 2
    QSize m_screen{1280, 1024};
    int m_tileLevel = 2;  // the tile level to return to from the overview
    int m_tileWaitMs = 150;
    int m_markedTown = 0;
    QPoint m_markedAt;

    QImage m_miniSource;
    int m_miniKind = 0;
    QImage m_miniMap;

    int m_panTarget = 0;
    QPoint m_down;
    bool m_moved = false;
    QPoint m_lastDown;  // the last mouse-down point on Picmap, for "Поставить метку"
    int m_rightLastX = 0;
    double m_rightFactor = 1.0;

    bool m_keyMoving = false;
    QPoint m_lastStep;
    bool m_qHeld = false;
    bool m_eHeld = false;
    bool m_scalePending = false;
    QRandomGenerator m_random;
};

}  // namespace views_map
