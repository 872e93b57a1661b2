// The map's behaviour.
#include "views/map/mapcontroller.h"

#include <QPainter>
#include <algorithm>

#include "common/errors.h"
#include "common/paths.h"
#include "mining/tone.h"
#include "views/map/mapdraw.h"
#include "views/mercator.h"
#include "views/townlinks.h"
#include "views/towns.h"

namespace views_map {
namespace {

constexpr QSize kOverviewPicture{2304, 1792};
constexpr QSize kChatPicture{1920, 1536};

}  // namespace

MapController::MapController(const views::WorldTowns& towns, views::TownLinks& links, platform::SoundOutput& sound,
                             QObject* parent)
    : QObject(parent), m_towns(towns), m_links(links), m_sound(sound), m_random(QRandomGenerator::securelySeeded())
{
    // Tiles that are decoded after composing has stopped waiting trigger tilesArrived, which
    // composes the pictures again.
    connect(&m_store, &TileStore::tilesArrived, this, [this] { tilesArrived(); });
}

void MapController::setupView(QSize screen)
{
    // The order matters: the viewport comes first, then the tile names, and only then picture 1's
    // size, which is read from the view.
    m_screen = screen;
    m_view.setupViewport(screen);
    m_view.BuildTileNames();
    resizePicture(1);
}

void MapController::resizePicture(int t)
{
    Target& tg = m_targets[t];
    // Target 1 follows the view's picture size; target 2 always has the fixed chat size.
    const QSize size = t == 1 ? m_view.pictureSize() : kChatPicture;
    // A picture is reallocated and blackened only when its size changes; otherwise its pixels are
    // kept.
    if (tg.picture.size() != size) {
        tg.picture = QImage(size, QImage::Format_RGB32);
        tg.picture.fill(Qt::black);
    }
}

void MapController::startChatPicture()
{
    resizePicture(2);
    m_view.OverviewShown = false;
    // Levels below 2 are the overview, which has no tiles, so the chat starts at level 2.
    if (m_view.MapLevel < 2) {
        m_view.chooseLevel(m_view.MapKind, 2, m_targets[1].panel);
        m_tileLevel = 2;
    }
    m_view.applyLevelSizes(m_targets[1].panel);
    placeAligned(2);
    RedrawMap(2);
}

void MapController::loadMapPictures()
{
    m_view.chooseLevel(m_view.MapKind, m_tileLevel, m_targets[1].panel);
    m_view.applyLevelSizes(m_targets[1].panel);
    m_view.RefreshTileWindow();
    SwitchMapView(m_view.MapKind, 1, m_view.MapLevel);
}

// m_targets.at throws for a target index outside 0..2.
void MapController::chooseKind(int kind, int t)
{
    m_view.chooseLevel(kind, 2, m_targets.at(t).panel);
    m_tileLevel = 2;
    // The level's size, as a Z button sets it, so that the mini-map's frame fits the picture.
    m_view.applyLevelSizes(m_targets[1].panel);
    m_view.RefreshTileWindow();
    emit kindChosen(kind);
    emit levelChosen(2);
    SwitchMapView(kind, t, 2);
}

void MapController::chooseLevel(int level)
{
    if (level <= 1) {
        SwitchMapView(m_view.MapKind, 1, 1);
        emit levelChosen(1);
        return;
    }
    // Levels above 4 fall back to 4; for example, 5 gives 4.
    level = std::min(level, 4);
    m_view.chooseLevel(m_view.MapKind, level, m_targets[1].panel);
    m_tileLevel = level;
    m_view.applyLevelSizes(m_targets[1].panel);
    m_view.RefreshTileWindow();
    emit levelChosen(level);
    SwitchMapView(m_view.MapKind, 1, level);
}

QImage MapController::overviewPicture() const
{
    const QString literal = m_view.MapFolder
        + (m_view.MapKind == views::kCityMap ? QStringLiteral("ekb_small.jpg") : QStringLiteral("world_small.jpg"));
    return loadPicture(common::dataPath(literal), literal);
}

void MapController::SwitchMapView(int kind, int t, int level)
{
    Target& tg = m_targets.at(t);
    // A new kind is taken only when it differs from the current one and lies in 1..3, with its
    // level held to 2..4.
    if (kind != m_view.MapKind && kind >= 1 && kind <= 3) {
        // Another map: its names, folder and centre, at the level asked for.
        m_view.chooseLevel(kind, std::max(2, std::min(level, 4)), m_targets[1].panel);
        m_view.applyLevelSizes(m_targets[1].panel);
        m_tileLevel = m_view.MapLevel;
        emit kindChosen(kind);
    }
    if (level <= 1) {
        // The overview; the picture stays as it was when it cannot be read.
        const QImage overview = overviewPicture();
        m_view.OverviewShown = true;
        m_view.MapLevel = 1;
        m_view.MapOffsetX = 0;
        m_view.MapOffsetY = 0;
        // The overview always uses a fresh 2304 x 1792 picture, with the overview image scaled
        // into the panel-sized rectangle at the top left.
        tg.picture = QImage(kOverviewPicture, QImage::Format_RGB32);
        tg.picture.fill(Qt::black);
        tg.pos = QPoint(0, 0);
        {
            QPainter p(&tg.picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(QPoint(0, 0), tg.panel), overview);
        }
        // Towns are drawn over the overview for every kind except the city map.
        if (m_view.MapKind != views::kCityMap)
            drawOverlay(t);
        emit picturePlaced(t);
        emit pictureChanged(t);
        updateMiniMap();
        return;
    }
    // Any level above 4 is shown with level 4's tiles.
    const int wanted = std::min(level, 4);
    if (m_view.MapLevel != wanted) {
        // A level chosen here (the chat's slider, Q and E) centres on it as a Z button does.
        m_view.chooseLevel(m_view.MapKind, wanted, m_targets[1].panel);
        m_view.applyLevelSizes(m_targets[1].panel);
        m_tileLevel = wanted;
        emit levelChosen(wanted);
    }
    m_view.OverviewShown = false;
    resizePicture(t);
    placeAligned(t);
    RedrawMap(t);
}

void MapController::placeAligned(int t)
{
    m_targets.at(t).pos = m_view.alignedPicturePos();
    emit picturePlaced(t);
}

void MapController::RedrawMap(int t)
{
    // While the overview is shown, there are no tiles to draw, so only the mini-map is refreshed.
    if (m_view.OverviewShown) {
        updateMiniMap();
        return;
    }
    // An overview level left in the view is replaced by the tile level that was active before it.
    if (m_view.MapLevel < 2)
        m_view.MapLevel = uint8_t(m_tileLevel);
    resizePicture(t);
    m_view.RefreshTileWindow();
    views::LoadVisibleTiles(
        m_view.window, m_view.cache, [this](const QString& name) { return m_view.tileFile(name); },
        [this](int slot, const QString& name) { m_store.load(slot, common::dataPath(m_view.tileFile(name))); });
    // Composing waits at most m_tileWaitMs for the requested tiles; any that arrive later are
    // drawn by tilesArrived.
    m_store.waitForLoads(m_tileWaitMs);
    composeAndOverlay(t);
    reportBroken();
    updateMiniMap();
}

void MapController::composeAndOverlay(int t)
{
    Target& tg = m_targets.at(t);
    ComposeOptions o;
    o.tileSize = m_view.TileSize;
    o.scale = m_view.ComposeScale;
    o.turned = m_view.turned;
    o.flipped = m_view.flipped;
    // The chat picture uses its own grey flag, and picture 1 uses the view's.
    o.grey = t == 1 ? m_view.grey : tg.grey;
    o.darker = m_view.darker;
    // The order is tiles, then the scale bar, then towns or city nodes, so the markings lie over
    // the map.
    composeTiles(tg.picture, m_view.window, m_store, o);
    drawScaleBar(tg.picture, m_view.MapLevel, m_view.MetresPerPixel, tg.pos, tg.box);
    if (tg.active && m_view.MapKind != views::kCityMap)
        drawOverlay(t);
    if (m_view.MapKind == views::kCityMap)
        drawCityNodes(tg.picture, m_nodes, m_view.MapLevel, m_view.MapOffsetX, m_view.MapOffsetY,
                      m_view.MetresPerPixel);
    emit pictureChanged(t);
}

void MapController::drawOverlay(int t)
{
    Target& tg = m_targets.at(t);
    OverlayInput in;
    // Level 1 is passed whenever the overview is shown, whatever MapLevel holds.
    in.level = m_view.OverviewShown ? 1 : m_view.MapLevel;
    in.tileSize = m_view.TileSize;
    in.overlayScale = m_view.OverlayScale;
    in.panel = tg.panel;
    in.box = tg.box;
    in.picturePos = tg.pos;
    in.mapOffsetX = m_view.MapOffsetX;
    in.mapOffsetY = m_view.MapOffsetY;
    in.turned = m_view.turned;
    in.degrees = m_view.degrees;
    in.target = t;
    // The town mark, its position and the status text belong to target 1 only.
    in.markedTown = t == 1 ? m_markedTown : 0;
    OverlayResult r = drawTowns(tg.picture, m_towns, m_links, in);
    tg.positions = std::move(r.positions);
    if (t == 1)
        m_markedAt = r.markedAt;
    if (t == 1 && r.ekbFound)
        emit statusText(QStringLiteral("%1 / %2").arg(r.ekb.x()).arg(r.ekb.y()));
}

void MapController::updateMiniMap()
{
    // Every kind other than the city map uses the world mini-map.
    const int kind = m_view.MapKind == views::kCityMap ? views::kCityMap : views::kWorldMap;
    if (m_miniKind != kind) {
        // The kind is recorded even when reading fails, so a failed file is not tried again until
        // the kind changes.
        m_miniKind = kind;
        const QString literal = kind == views::kCityMap ? views::kMiniCityFile : views::kMiniWorldFile;
        QString error;
        const QImage img = readPicture(common::dataPath(literal), kPictureMaxPixels, &error);
        if (img.isNull())  // the previous picture stays; told once for this kind
            emit notice(QStringLiteral("Не удалось загрузить мини-карту %1: %2").arg(literal, error));
        else
            m_miniSource = img;
    }
    m_miniMap = drawMiniMap(m_miniSource, m_view.miniMapFrame(),
                            kind == views::kCityMap ? QColor(0, 0, 255) : QColor(255, 255, 0));
    emit miniMapChanged();
}

void MapController::tilesArrived()
{
    // Tiles that came after composing: draw the pictures again with them.
    if (m_view.OverviewShown)
        return;
    // Only targets that already have a picture are composed again.
    for (int t = 1; t <= 2; ++t)
        if (!m_targets[t].picture.isNull())
            composeAndOverlay(t);
    reportBroken();
}

void MapController::reportBroken()
{
    const QStringList broken = m_store.takeBroken();
    // The notice gives the number of broken files and the name of the first one.
    if (!broken.isEmpty())
        emit notice(QStringLiteral("Не удалось прочитать %1 файл(ов) карты, показаны синим: %2")
                        .arg(broken.size())
                        .arg(broken.first()));
}

void MapController::setOption(Option option, bool on)
{
    switch (option) {
    case Option::Doubled: {
        // The map point in the middle of the box stays there as the map doubles or halves.
        const QPoint c(m_targets[1].box.width() / 2, m_targets[1].box.height() / 2);
        // For example, with an 800 x 600 box, c = (400, 300); with MapOffsetX = 100, switching on
        // gives 400 - 300 x 2 = -200, which keeps the centre point in place.
        const double k = on == m_view.doubled ? 1.0 : on ? 2.0 : 0.5;
        m_view.MapOffsetX = int32_t(views::roundEven(c.x() - (c.x() - m_view.MapOffsetX) * k));
        m_view.MapOffsetY = int32_t(views::roundEven(c.y() - (c.y() - m_view.MapOffsetY) * k));
        m_view.doubled = on;
        setupView(m_screen);
        m_view.updateViewMarker(m_targets[1].panel);
        break;
    }
    case Option::Turned:
        m_view.turned = on;
        setupView(m_screen);
        break;
    case Option::Flipped:
        m_view.flipped = on;
        break;
    case Option::Grey:
        m_view.grey = on;
        break;
    case Option::Darker:
        m_view.darker = on;
        break;
    case Option::Degrees:
        m_view.degrees = on;
        break;
    case Option::Wasd:
        m_view.wasd = on;
        // Wasd only changes how keys are read, so nothing is redrawn.
        return;
    }
    // On the overview, the overview is rebuilt instead of composing tiles.
    if (m_view.OverviewShown) {
        SwitchMapView(m_view.MapKind, 1, 1);
        return;
    }
    placeAligned(1);
    RedrawMap(1);
}

void MapController::setChatGrey(bool on)
{
    m_targets[2].grey = on;
    if (!m_view.OverviewShown)
        composeAndOverlay(2);
}

void MapController::setBox(int t, QSize box, QSize panel)
{
    Target& tg = m_targets.at(t);
    tg.box = box;
    tg.panel = panel;
    if (t == 1)
        m_view.updateViewMarker(panel);
}

void MapController::setActive(int t, bool active)
{
    Target& tg = m_targets.at(t);
    const bool was = tg.active;
    tg.active = active;
    // A picture is redrawn only when it changes from hidden to shown and already exists; a chat
    // picture while the overview is shown is left alone.
    if (active && !was && !tg.picture.isNull()) {
        // Shown now: the view as the offsets stand, with its towns.
        if (m_view.OverviewShown && t == 1) {
            SwitchMapView(m_view.MapKind, 1, 1);
        } else if (!m_view.OverviewShown) {
            placeAligned(t);
            RedrawMap(t);
        }
    }
}

void MapController::leftPressed(int t, QPoint at)
{
    // The mouse-down point is remembered for putMark even on the overview, where panning does not
    // start.
    if (t == 1)
        m_lastDown = at;
    if (m_view.OverviewShown)
        return;
    m_panTarget = t;
    m_down = at;
    m_moved = false;
}

void MapController::leftMoved(int t, QPoint at)
{
    if (m_panTarget != t || m_view.OverviewShown)
        return;
    const QPoint d = at - m_down;
    if (d.isNull())
        return;
    m_moved = true;
    // With doubled on, the map moves twice as far as the mouse; for example, d = (5, -3) moves it
    // by (10, -6).
    const QPoint move = m_view.doubled ? 2 * d : d;
    m_view.MapOffsetX += move.x();
    m_view.MapOffsetY += move.y();
    m_targets[t].pos += move;
    emit picturePlaced(t);
}

void MapController::leftReleased(int t, QPoint at)
{
    if (m_panTarget != t)
        return;
    m_panTarget = 0;
    if (m_view.OverviewShown)
        return;
    Target& tg = m_targets[t];
    if (!m_moved) {
        // A click without a drag brings the clicked point to the middle of the box.
        const QPoint inBox = at + tg.pos;
        m_view.MapOffsetX += tg.box.width() / 2 - inBox.x();
        m_view.MapOffsetY += tg.box.height() / 2 - inBox.y();
    }
    placeAligned(t);
    RedrawMap(t);
}

void MapController::rightPressed(QPoint at)
{
    m_lastDown = at;  // the popup's "Поставить метку" marks here
    m_rightFactor = 1.0;
    m_rightLastX = at.x();
    emit rightFactorChanged(QString::number(m_rightFactor, 'f', 3));
}

void MapController::rightMoved(QPoint at)
{
    // Each pixel moved to the right adds 0.001 and each pixel to the left subtracts it; for
    // example, 50 pixels to the right gives 1.050.
    m_rightFactor += (at.x() - m_rightLastX) / 1000.0;
    m_rightLastX = at.x();
    emit rightFactorChanged(QString::number(m_rightFactor, 'f', 3));
}

void MapController::rightReleased()
{
    // The towns alone, drawn again over a cleared picture.
    m_targets[1].picture.fill(Qt::black);
    if (m_view.MapKind != views::kCityMap)
        drawOverlay(1);
    emit pictureChanged(1);
}

void MapController::miniMapClicked(QPoint at)
{
    if (m_view.MapLevel < 2)
        m_view.MapLevel = uint8_t(m_tileLevel);
    // The picture is resized, placed and redrawn only after miniMapClick has moved the view.
    m_view.miniMapClick(at);
    m_view.OverviewShown = false;
    m_view.window.releaseSlot(m_view.cache.NextSlot());
    resizePicture(1);
    placeAligned(1);
    RedrawMap(1);
}

void MapController::centreOn(double longitude, double latitude)
{
    // Longitude and latitude belong to the world map, so a city view switches to the world first.
    if (m_view.MapKind == views::kCityMap)
        chooseKind(views::kWorldMap);
    // From the overview, the view returns to the last tile level before centring.
    if (m_view.OverviewShown || m_view.MapLevel < 2)
        chooseLevel(m_tileLevel);
    m_view.centreOn(longitude, latitude, m_targets[1].box);
    placeAligned(1);
    RedrawMap(1);
}

void MapController::showTown(int town)
{
    const views::TownRecord& t = m_towns.town(town);
    // The town is recorded before centring so that the overlay drawn by centreOn includes its
    // mark.
    m_markedTown = town;
    centreOn(t.Longitude, t.Latitude);
}

void MapController::clearTownMark()
{
    if (m_markedTown == 0)
        return;
    m_markedTown = 0;
    m_markedAt = QPoint();
    if (m_view.OverviewShown)
        SwitchMapView(m_view.MapKind, 1, 1);
    else
        RedrawMap(1);
}

void MapController::putMark()
{
    // Marks are refused on the overview and once MapNodeCount is above kCapacity.
    if (m_view.OverviewShown || m_nodes.MapNodeCount() > views::MapNodes::kCapacity)
        return;
    drawNodeMarker(m_targets[1].picture, m_lastDown);
    // The mark is stored with a level of at least 2 and the current offsets, so it can be placed
    // on the map again.
    m_nodes.append(views::MapNodes::markAt(m_lastDown, std::max<int>(2, m_view.MapLevel), m_view.MapOffsetX,
                                           m_view.MapOffsetY, m_view.MetresPerPixel));
    emit pictureChanged(1);
    emit nodesChanged();
}

void MapController::createNodes()
{
    m_nodes.createTestNodes(m_random);
    emit nodesChanged();
    // Recomposing is needed only when the city's tiles are shown, since nodes are drawn only on
    // the city map.
    if (m_view.MapKind == views::kCityMap && !m_view.OverviewShown)
        composeAndOverlay(1);
}

void MapController::magnify(bool up)
{
    // The two factors are not inverses: one step up and one step down leave 1.2 x 0.8 = 0.96 of
    // the starting value.
    m_view.Magnification *= up ? 1.2 : 0.8;
    if (!m_view.OverviewShown)
        RedrawMap(1);
}

void MapController::Timer3Tick(bool mapTabActive, const Keys& k)
{
    // A scale set by the wheel is applied on the next tick, even when the map tab is hidden; then
    // the magnifier is hidden and the view is rebuilt.
    if (m_scalePending) {
        m_scalePending = false;
        m_view.applyComposeScale();
        emit magnifier(false, {}, {});
        SwitchMapView(m_view.MapKind, 1, m_view.MapLevel);
    }
    if (!mapTabActive || m_view.OverviewShown)
        return;
    // Each tick moves 64 pixels, or 255 with Shift; opposite keys cancel each other out.
    const int step = k.shift ? 255 : 64;
    const bool wasd = m_view.wasd;
    QPoint move;
    if (k.up || (wasd && k.w))
        move.ry() += step;
    if (k.down || (wasd && k.s))
        move.ry() -= step;
    if (k.left || (wasd && k.a))
        move.rx() += step;
    if (k.right || (wasd && k.d))
        move.rx() -= step;
    // Q and E act when they are released, meaning held at the previous tick and up now, so holding
    // a key changes the level only once.
    const bool qReleased = wasd && m_qHeld && !k.q;
    const bool eReleased = wasd && m_eHeld && !k.e;
    m_qHeld = wasd && k.q;
    m_eHeld = wasd && k.e;
    const bool held = k.up || k.down || k.left || k.right || (wasd && (k.w || k.a || k.s || k.d));
    if (held) {
        m_view.MapOffsetX += move.x();
        m_view.MapOffsetY += move.y();
        m_targets[1].pos += move;
        m_lastStep = move;
        m_keyMoving = true;
        emit picturePlaced(1);
    } else if (m_keyMoving) {
        // The move has ended: the last step once more, the picture on the tile grid, a short tone.
        m_keyMoving = false;
        m_view.MapOffsetX += m_lastStep.x();
        m_view.MapOffsetY += m_lastStep.y();
        placeAligned(1);
        RedrawMap(1);
        mining::PlayTone(m_sound, 1000, 20, 50);
    }
    if (qReleased || eReleased) {
        // Levels 1..5 as the keys count them; the deepest tiles are level 4's.
        const int level = std::clamp(int(m_view.MapLevel) + (eReleased ? 1 : 0) - (qReleased ? 1 : 0), 1, 5);
        chooseLevel(std::min(level, 4));
    }
}

bool MapController::wheel(int direction, QPoint boxPoint)
{
    if (m_view.OverviewShown)
        return false;
    m_view.wheelNotch(direction, boxPoint);
    emit scaleChanged(m_view.scaleText(), m_view.wheelFactorText());
    // The magnifier: the picture around the pointer, a square of 2 × round(800 / scale) drawn into 800 x 800.
    const Target& tg = m_targets[1];
    // For example, at scale 4, half is 200, so a 400-pixel square is drawn at 800 pixels, twice
    // its size.
    const int half = int(views::roundEven(views::kMagnifierSide / m_view.ComposeScale));
    // The pointer is turned from box coordinates into picture coordinates by subtracting the
    // picture's position.
    const QPoint c = boxPoint - tg.pos;
    QImage mag(views::kMagnifierSide, views::kMagnifierSide, QImage::Format_RGB32);
    mag.fill(Qt::black);
    {
        QPainter p(&mag);
        p.drawImage(mag.rect(), tg.picture, QRect(c.x() - half, c.y() - half, 2 * half, 2 * half));
    }
    emit magnifier(true, mag, boxPoint);
    // The new scale is applied by the next Timer3Tick, not here.
    m_scalePending = true;
    return true;
}

void MapController::loadMapPicture(const QString& path)
{
    const QImage img = loadPicture(path);
    QPainter p(&m_targets[1].picture);
    // The loaded picture is drawn unscaled over picture 1 and is not kept; the next redraw
    // replaces it.
    p.drawImage(QPoint(768, 768), img);
    p.end();
    emit pictureChanged(1);
}

}  // namespace views_map
