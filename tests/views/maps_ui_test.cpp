// The "F3 Карты" tab driven as a user drives it: start-up, levels, panning, keys, the
// wheel, the town finder, nodes, the mini-map, pictures from files, the geolocation window
// and the chat's map panel, over a working folder with a small town list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include "common/errors.h"
#include "common/guard.h"
#include "common/texts.h"
#include "platform/sound.h"
#include "tests/support/keys.h"
#include "tests/support/workdir.h"
#include "views/map/mapcontroller.h"
#include "views/map/mapdraw.h"
#include "views/mercator.h"
#include "views/townlinks.h"
#include "views/towns.h"
#include "views/ui/geolocate.h"
#include "views/ui/mapmodels.h"
#include "views/ui/mapstab.h"

using testsupport::typeText;

namespace {

// Each test gets a fresh working folder holding four towns and empty map folders, but the tab is
// built only when the test calls start(). Errors are gathered into errors, the tab's notices into
// notices, and sounds into sound, so tests can count them.
class MapsTabTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QStringList errors;
    // Error messages reported through common's handler are appended here for this fixture's life,
    // so a test can demand none or exactly one, such as the missing world_small.jpg.
    common::ScopedErrorHandler sink{[this](const QString& t) { errors << t; }};
    views::WorldTowns towns;
    views::TownLinks links;
    platform::CapturingSoundOutput sound;
    // Declared after towns, links and sound, which the tab is built from; members are destroyed in
    // reverse order, so the tab goes before them.
    std::unique_ptr<views_ui::MapsTab> tab;
    // Filled from the tab's notice signal; at start-up only the missing mini-map adds one.
    QStringList notices;

    void SetUp() override
    {
        QByteArray csv;
        // Each row gives an id, country, code, Latin name, Russian name, latitude, longitude and
        // population; the ids 2 and 4 are what markedTown() returns for Yekaterinburg and Paris.
        const char* lines[] = {
            "1;Russia;RU;;;Moscow;Москва;55.75;37.62;10381222",
            "2;Russia;RU;;;Yekaterinburg;Екатеринбург;56.8519;60.6122;1349772",
            "3;Ukraine;UA;;;Kyiv;Киев;50.45;30.52;2797553",
            "4;France;FR;;;Paris;Париж;48.85;2.35;2138551",
        };
        // Rows are written as CP1251 with CRLF endings, the bytes LoadTowns reads back.
        for (const char* l : lines)
            csv += common::toCp1251(QString::fromUtf8(l)) + "\r\n";
        wd.writeFile(QStringLiteral("maps/towns.csv"), csv);
        // Both map folders exist but hold no tiles, so every tile draws blue and the mini-map is
        // reported missing.
        wd.makeDirs({QStringLiteral("maps/worldmap"), QStringLiteral("maps/townmap")});
    }

    // Steps run in this order: the tile wait is set before setupView draws tiles, and towns load
    // before the grids are filled. The tab is shown and events are processed before
    // loadMapPictures, so the widgets have their laid-out sizes, which the centring checks compare
    // against.
    void start()
    {
        tab = std::make_unique<views_ui::MapsTab>(towns, links, sound);
        QObject::connect(tab.get(), &views_ui::MapsTab::notice, [this](const QString& t) { notices << t; });
        tab->resize(1300, 800);
        tab->controller().setTileWait(30000);
        tab->setupView({1400, 900});
        tab->LoadTowns();
        tab->setupGrids();
        tab->show();
        QApplication::processEvents();
        tab->loadMapPictures();
    }
    views_map::MapController& c() { return tab->controller(); }
    views::MapView& view() { return c().view(); }
    // Looks a child up by object name; a missing one fails the test but still returns null to the
    // caller.
    template<typename T = QAbstractButton>
    T* child(const char* name)
    {
        T* w = tab->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QWidget* picmap() { return child<QWidget>("Picmap"); }
    // Builds the event with both local and global positions and delivers it synchronously, so its
    // effect can be checked on the next line. The button is the one that changed; buttons is the
    // held set, so a move passes NoButton with LeftButton held.
    static void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Encodes in memory and writes through the working folder, so the path is relative to it. The
    // JPEG is lossy, so colour checks on it are loose.
    void writeJpeg(const QString& path, QSize size, QColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG");
        wd.writeFile(path, bytes);
    }
};

TEST_F(MapsTabTest, StartUpFillsTheGridDrawsTheTownsAndReportsAMissingMiniMapOnce)
{
    start();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(';')).toStdString();
    auto* grid = child<QTableView>("TownsGrid");
    QAbstractItemModelTester tester(grid->model());
    // The grid keeps 999 rows although only four towns exist; row 2 is Kyiv, and column 4 shows
    // its id, 3.
    EXPECT_EQ(grid->model()->rowCount(), 999);
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Карта"));
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), QStringLiteral("Киев"));
    EXPECT_EQ(grid->model()->index(2, 4).data().toString(), QStringLiteral("3"));
    EXPECT_TRUE(grid->model()->index(3, 0).data().toString().isEmpty());  // Paris is no home town
    EXPECT_EQ(grid->columnWidth(0), 120);
    EXPECT_EQ(grid->columnWidth(4), 40);

    // Level 2 centred on Yekaterinburg, its position in the status field.
    EXPECT_EQ(view().MapLevel, 2);
    // The status text is "x / y" in picture coordinates; adding the picture's position puts it in
    // ScrollBox1 coordinates. For a box 1000 wide, x must fall between 496 and 504.
    const QStringList xy = child<QLabel>("EkbStatus")->text().split(QStringLiteral(" / "));
    ASSERT_EQ(xy.size(), 2);
    const QPoint ekb = QPoint(xy[0].toInt(), xy[1].toInt()) + c().target(1).pos;
    const QSize box = child<QWidget>("ScrollBox1")->size();
    EXPECT_NEAR(ekb.x(), box.width() / 2, 4);
    EXPECT_NEAR(ekb.y(), box.height() / 2, 4);
    EXPECT_EQ(picmap()->size(), view().pictureSize());
    EXPECT_EQ(picmap()->pos(), c().target(1).pos);
    // No tile files: every tile is blue, and no box says so.
    EXPECT_EQ(c().target(1).picture.pixel(box.width() / 2 - c().target(1).pos.x(), 10 - c().target(1).pos.y()),
              qRgb(0, 0, 255));
    EXPECT_EQ(notices.size(), 1);  // the mini-map, once
    // Switching levels back and forth must not repeat the mini-map notice.
    child("Z2Button")->click();
    child("Z1Button")->click();
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MapsTabTest, LevelsAndTheOverview)
{
    start();
    // Buttons are numbered one below the level: Z1 gives 2, Z2 gives 3, Z3 gives 4. At level 3 the
    // map is 20 tiles of 384, so 7680 wide.
    child("Z2Button")->click();
    EXPECT_EQ(view().MapLevel, 3);
    EXPECT_EQ(view().GridCols, 20);
    EXPECT_EQ(view().MapWidth, 7680);
    EXPECT_TRUE(child("Z2Button")->isChecked());

    // No overview picture: one message, and the picture stays.
    const QImage before = c().target(1).picture;
    // Without world_small.jpg the overview reports one error naming the file, stays off and leaves
    // the drawn picture as it was.
    child("Z0Button")->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("world_small.jpg"))) << errors[0].toStdString();
    EXPECT_FALSE(view().OverviewShown);
    EXPECT_EQ(c().target(1).picture, before);

    writeJpeg(QStringLiteral("maps/worldmap/world_small.jpg"), {200, 100}, QColor(30, 160, 60));
    child("Z0Button")->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(view().OverviewShown);
    // Once the file exists, the overview replaces the picture and resets the horizontal offset to
    // 0.
    EXPECT_EQ(c().target(1).picture.size(), QSize(2304, 1792));
    EXPECT_EQ(view().MapOffsetX, 0);
    // Panning is off over the overview.
    sendMouse(picmap(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(picmap(), QEvent::MouseMove, {150, 100}, Qt::NoButton, Qt::LeftButton);
    sendMouse(picmap(), QEvent::MouseButtonRelease, {150, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view().MapOffsetX, 0);

    // The city map starts at level 2 from the city folder, with its own metres per pixel, and
    // leaves the overview.
    child("CityButton")->click();
    EXPECT_EQ(view().MapKind, 2);
    EXPECT_EQ(view().MapLevel, 2);
    EXPECT_EQ(view().MapFolder, views::kCityMapFolder);
    EXPECT_DOUBLE_EQ(view().MetresPerPixel, 2.08859);
    EXPECT_FALSE(view().OverviewShown);
}

TEST_F(MapsTabTest, DraggingPansAndTheReleaseRealigns)
{
    start();
    const int x0 = view().MapOffsetX, y0 = view().MapOffsetY;
    const QPoint pos0 = picmap()->pos();
    // The press alone switches the cursor to SizeAllCursor; the move of 60 right and 30 down
    // shifts the offsets and the picture by the same amounts.
    sendMouse(picmap(), QEvent::MouseButtonPress, {900, 700}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(picmap()->cursor().shape(), Qt::SizeAllCursor);
    sendMouse(picmap(), QEvent::MouseMove, {960, 730}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view().MapOffsetX, x0 + 60);
    EXPECT_EQ(view().MapOffsetY, y0 + 30);
    EXPECT_EQ(picmap()->pos(), pos0 + QPoint(60, 30));
    sendMouse(picmap(), QEvent::MouseMove, {920, 700}, Qt::NoButton, Qt::LeftButton);  // 20 more, relative to the press
    // The picture already sits 60 further right, so local x 920 is 80 right of the press in box
    // terms, giving x0 + 80.
    EXPECT_EQ(view().MapOffsetX, x0 + 80);
    sendMouse(picmap(), QEvent::MouseButtonRelease, {920, 700}, Qt::LeftButton, Qt::NoButton);
    // On release the picture snaps to the tile grid: an offset of 500 gives 500 % 384 − 384 =
    // −268.
    EXPECT_EQ(picmap()->pos(), view().alignedPicturePos());
    EXPECT_EQ(picmap()->pos().x(), (view().MapOffsetX % 384) - 384);

    // A click without a drag brings the clicked point to the middle of the box.
    const QSize box = child<QWidget>("ScrollBox1")->size();
    const QPoint clicked(700, 600);
    const QPoint inBox = clicked + picmap()->pos();
    const int before = view().MapOffsetX;
    sendMouse(picmap(), QEvent::MouseButtonPress, clicked, Qt::LeftButton, Qt::LeftButton);
    sendMouse(picmap(), QEvent::MouseButtonRelease, clicked, Qt::LeftButton, Qt::NoButton);
    // A click with no drag shifts the offset by the box middle minus the click: in a box 1000
    // wide, a click at box x 600 moves it by 500 − 600 = −100.
    EXPECT_EQ(view().MapOffsetX, before + box.width() / 2 - inBox.x());
}

TEST_F(MapsTabTest, KeysStepTheMapAndTheEndOfAMovePlaysATone)
{
    start();
    QSet<int> held;
    // Drives one timer tick; active says whether the tab is the current one, and the lambda
    // answers which keys are held.
    auto poll = [&](bool active) { tab->Timer3Timer(active, [&](int key) { return held.contains(key); }); };
    const int x0 = view().MapOffsetX, y0 = view().MapOffsetY;
    held = {Qt::Key_Left};
    poll(true);
    // Left steps 64 pixels; with Shift held, Up steps 255.
    EXPECT_EQ(view().MapOffsetX, x0 + 64);
    held = {Qt::Key_Up, Qt::Key_Shift};
    poll(true);
    EXPECT_EQ(view().MapOffsetY, y0 + 255);
    EXPECT_TRUE(sound.played().isEmpty());
    held.clear();
    poll(true);  // the first tick without a key: the last step once more, realigned, a tone
    // The idle tick repeats the last step of 255, so y reaches y0 + 510, and snaps the picture.
    EXPECT_EQ(view().MapOffsetY, y0 + 510);
    EXPECT_EQ(picmap()->pos(), view().alignedPicturePos());
    ASSERT_EQ(sound.played().size(), 1);
    // The tone's byte size: 46 + 20 · 11025 / 1000 = 46 + 220 = 266, the integer division dropping
    // the half.
    EXPECT_EQ(sound.played()[0].size(), 46 + 20 * 11025 / 1000);
    // Further idle ticks play nothing more.
    poll(true);
    EXPECT_EQ(sound.played().size(), 1);

    // W counts only with "WASDQE" down; Q lowers the level when it is released.
    held = {Qt::Key_W};
    poll(true);
    // Without WasdButton checked, W leaves y at y0 + 510; once checked it steps 64, to y0 + 574.
    EXPECT_EQ(view().MapOffsetY, y0 + 510);
    child("WasdButton")->click();
    poll(true);
    EXPECT_EQ(view().MapOffsetY, y0 + 574);
    // E held and then released takes the level from 2 to 3 and checks Z2Button.
    held = {Qt::Key_E};
    poll(true);
    held.clear();
    poll(true);
    EXPECT_EQ(view().MapLevel, 3);
    EXPECT_TRUE(child("Z2Button")->isChecked());
    // Keys of another tab move nothing.
    held = {Qt::Key_Left};
    const int x1 = view().MapOffsetX;
    // An inactive tick ignores the held Left key.
    poll(false);
    EXPECT_EQ(view().MapOffsetX, x1);
}

TEST_F(MapsTabTest, TheWheelMagnifiesAndTheNextTickScales)
{
    start();
    auto* box = child<QWidget>("ScrollBox1");
    const QPoint at(300, 200);
    // One wheel notch over ScrollBox1 is taken by the map and shows 110% at once, while the factor
    // panel stays at 100%.
    ASSERT_TRUE(tab->FormMouseWheel(box->mapToGlobal(at), 120));
    EXPECT_EQ(child<QLabel>("ScalePanel")->text(), QStringLiteral("110%"));
    EXPECT_EQ(child<QLabel>("FactorPanel")->text(), QStringLiteral("100%"));
    auto* mag = child<QLabel>("Magnifier");
    EXPECT_TRUE(mag->isVisible());
    EXPECT_EQ(mag->geometry().topLeft(), at - QPoint(400, 400));  // centred on the pointer
    // The overlay scale changes only on the next tick, which also hides the magnifier.
    EXPECT_DOUBLE_EQ(view().OverlayScale, 1.0);
    tab->Timer3Timer(false, [](int) { return false; });
    EXPECT_DOUBLE_EQ(view().OverlayScale, 1.1);
    EXPECT_FALSE(mag->isVisible());
    // Outside the map the wheel is not the map's.
    EXPECT_FALSE(tab->FormMouseWheel(child<QWidget>("MiniMap")->mapToGlobal(QPoint(5, 5)), 120));
}

// The finder's list for typed text, once it shows.
QAbstractItemView* typeIntoFinder(QLineEdit* finder, const QString& text)
{
    // Ctrl+A and Backspace clear earlier text, so a second search does not append to the first.
    // qWaitFor processes events for up to 5 s until the popup shows; the list is returned even if
    // it never does.
    finder->setFocus();
    QTest::keyClick(finder, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(finder, Qt::Key_Backspace);
    typeText(finder, text);
    QAbstractItemView* list = finder->completer()->popup();
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000)) << text.toStdString();
    return list;
}

TEST_F(MapsTabTest, TownFinderCentresAndMarksTheTownAtTheCurrentLevel)
{
    start();
    auto* finder = child<QLineEdit>("TownFinder");
    EXPECT_EQ(finder->placeholderText(), QStringLiteral("Найти город"));
    const QSize box = child<QWidget>("ScrollBox1")->size();
    const QPoint middle(box.width() / 2, box.height() / 2);
    const struct
    {
        const char* button;
        int level;
        const char* typed;
        bool enterOnRow;  // Enter on the list's row, or a click on it
    } cases[] = {{"Z1Button", 2, "екат", false}, {"Z3Button", 4, "YEKAT", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.button);
        child(k.button)->click();
        // Away from the town first: a click off the middle moves the view.
        sendMouse(picmap(), QEvent::MouseButtonPress, QPoint(100, 100) - picmap()->pos(), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(picmap(), QEvent::MouseButtonRelease, QPoint(100, 100) - picmap()->pos(), Qt::LeftButton,
                  Qt::NoButton);
        ASSERT_GT((view().boxPoint(60.6122, 56.8519) - QPointF(middle)).manhattanLength(), 100);

        QAbstractItemView* list = typeIntoFinder(finder, QString::fromUtf8(k.typed));
        ASSERT_EQ(list->model()->rowCount(), 1);
        const QModelIndex row = list->model()->index(0, 0);
        EXPECT_EQ(row.data().toString(), QStringLiteral("Екатеринбург (Yekaterinburg)"));
        if (k.enterOnRow) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        }
        // Selecting the row marks town 2; the wait gives queued events up to 5 s.
        ASSERT_TRUE(QTest::qWaitFor([this] { return c().markedTown() == 2; }, 5000));
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(finder->text(), QStringLiteral("Екатеринбург"));
        EXPECT_EQ(view().MapLevel, k.level);
        EXPECT_TRUE(child(k.button)->isChecked());
        EXPECT_FALSE(view().OverviewShown);
        // The view's point and the town as the overlay drew it (status field and mark) lie in the middle.
        const QPointF at = view().boxPoint(60.6122, 56.8519);
        EXPECT_NEAR(at.x(), middle.x(), 1.0);
        EXPECT_NEAR(at.y(), middle.y(), 1.0);
        const QPoint mark = c().markedTownAt();
        const QPoint onBox = mark + picmap()->pos();
        EXPECT_NEAR(onBox.x(), middle.x(), 2);
        EXPECT_NEAR(onBox.y(), middle.y(), 2);
        const QStringList xy = child<QLabel>("EkbStatus")->text().split(QStringLiteral(" / "));
        ASSERT_EQ(xy.size(), 2);
        EXPECT_EQ(QPoint(xy[0].toInt(), xy[1].toInt()), mark);
        const QImage& img = c().target(1).picture;
        // Points at the mark radius to the right, above and to the left must carry the mark
        // colour.
        for (const QPoint ring : {QPoint(views_map::kTownMarkRadius, 0), QPoint(0, -views_map::kTownMarkRadius),
                                  QPoint(-views_map::kTownMarkRadius, 0)})
            EXPECT_EQ(img.pixel(mark + ring), views_map::kTownMarkColour) << ring.x() << "," << ring.y();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(';')).toStdString();
}

TEST_F(MapsTabTest, TownFinderMarkStaysUntilAnotherTownOrTheFieldIsCleared)
{
    start();
    auto* finder = child<QLineEdit>("TownFinder");
    const QPoint ring(views_map::kTownMarkRadius, 0);
    // Enter on the list with the row of the typed name current.
    QAbstractItemView* list = typeIntoFinder(finder, QStringLiteral("екатеринбург"));
    // The full typed name makes row 0 current, so Return marks Yekaterinburg.
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(c().markedTown(), 2);
    EXPECT_EQ(finder->text(), QStringLiteral("Екатеринбург"));

    // Moving the map keeps the mark on the town.
    child("Z2Button")->click();
    EXPECT_EQ(c().markedTown(), 2);
    EXPECT_EQ(c().target(1).picture.pixel(c().markedTownAt() + ring), views_map::kTownMarkColour);

    // From the overview the town shows at the level before it.
    writeJpeg(QStringLiteral("maps/worldmap/world_small.jpg"), {200, 100}, QColor(30, 160, 60));
    child("Z0Button")->click();
    ASSERT_TRUE(view().OverviewShown);
    // Enter with no row current (the Latin name is typed) takes the first town of the list.
    list = typeIntoFinder(finder, QStringLiteral("pari"));
    EXPECT_FALSE(list->currentIndex().isValid());
    QTest::keyClick(list, Qt::Key_Return);
    // Paris, town 4, is marked, the overview closes, and level 3, which was shown before the
    // overview, returns.
    EXPECT_EQ(c().markedTown(), 4);
    EXPECT_EQ(finder->text(), QStringLiteral("Париж"));
    EXPECT_FALSE(view().OverviewShown);
    EXPECT_EQ(view().MapLevel, 3);
    EXPECT_TRUE(child("Z2Button")->isChecked());
    const QPoint paris = c().markedTownAt();
    EXPECT_EQ(c().target(1).picture.pixel(paris + ring), views_map::kTownMarkColour);

    // Nothing found: no list, and Enter changes nothing; an empty field takes the mark away.
    typeText(finder, QStringLiteral("zzz"));
    EXPECT_FALSE(list->isVisible());
    QTest::keyClick(finder, Qt::Key_Return);
    EXPECT_EQ(c().markedTown(), 4);
    // Emptying the field clears the mark to 0 and removes it from the picture.
    QTest::keyClick(finder, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(finder, Qt::Key_Backspace);
    EXPECT_EQ(c().markedTown(), 0);
    EXPECT_NE(c().target(1).picture.pixel(paris + ring), views_map::kTownMarkColour);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(';')).toStdString();
}

TEST_F(MapsTabTest, TownFinderTakesOnlySpareRoomOfTheBar)
{
    start();
    auto* finder = child<QLineEdit>("TownFinder");
    const char* controls[] = {"WorldButton", "Z0Button",    "Z3Button",  "WasdButton", "LoadMapButton", "SpeedButton27",
                              "ScalePanel",  "FactorPanel", "MapNotice", "EkbStatus",  "ScrollBox1"};
    // Collects the geometries of the bar's other controls and ScrollBox1 in a fixed order, so two
    // calls compare element by element.
    auto geometries = [&] {
        QVector<QRect> g;
        for (const char* name : controls)
            g << child<QWidget>(name)->geometry();
        return g;
    };
    // Narrow (the bar's least width) and wide: every other control stays where it is without the finder.
    for (int width : {tab->minimumSizeHint().width(), 1920}) {
        tab->resize(width, 800);
        finder->show();
        QApplication::processEvents();
        const QVector<QRect> with = geometries();
        const int finderWidth = finder->width();
        const int leastWith = tab->minimumSizeHint().width();
        finder->hide();
        QApplication::processEvents();
        EXPECT_EQ(geometries(), with) << width;
        // The finder gives way when the bar is short: the least width grows by the layout's spacing alone.
        EXPECT_LE(leastWith - tab->minimumSizeHint().width(), 3) << width;
        if (width == 1920) {
            EXPECT_GE(finderWidth, 120);
        }
    }
    EXPECT_EQ(finder->height(), child<QWidget>("LoadMapButton")->height());
}

TEST_F(MapsTabTest, NodesMarksAndTheMiniMap)
{
    start();
    child("CityButton")->click();
    child("CreateNodesButton")->click();
    auto* grid = child<QTableView>("NodesGrid");
    QAbstractItemModelTester tester(grid->model());
    // Creating nodes fills 500 rows whose names begin with "vp".
    EXPECT_EQ(grid->model()->rowCount(), 500);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Xcord"));
    EXPECT_EQ(grid->columnWidth(0), 100);
    EXPECT_TRUE(grid->model()->index(0, 0).data().toString().startsWith(QStringLiteral("vp")));

    // A left click first recentres the view before the right press that places the mark.
    sendMouse(picmap(), QEvent::MouseButtonPress, {800, 600}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(picmap(), QEvent::MouseButtonRelease, {800, 600}, Qt::LeftButton, Qt::NoButton);
    const QPoint down(700, 650);
    sendMouse(picmap(), QEvent::MouseButtonPress, down, Qt::RightButton, Qt::RightButton);
    c().putMark();
    // The grid shows one row fewer than MapNodeCount. The new node, converted back at level 2 with
    // the current offsets, lands on the press point.
    EXPECT_EQ(c().nodes().MapNodeCount(), 502);
    EXPECT_EQ(grid->model()->rowCount(), 501);
    const views::MapNode& mark = c().nodes().node(501);
    EXPECT_EQ(views::MapNodes::nodePoint(mark, 2, view().MapOffsetX, view().MapOffsetY, view().MetresPerPixel), down);

    // The mini-map: a click moves the view's corner there in the city.
    QTest::mouseClick(child<QWidget>("MiniMap"), Qt::LeftButton, {}, QPoint(100, 80));
    // The mini-map x is shifted by ViewMarkerW, scaled by MapWidth / 400, rounded half to even and
    // negated; for instance 1920.5 would give −1920.
    EXPECT_EQ(view().MapOffsetX, -int(views::roundEven((100.0 - view().ViewMarkerW) / 400 * view().MapWidth)));
    EXPECT_EQ(picmap()->pos(), view().alignedPicturePos());
}

TEST_F(MapsTabTest, PicturesFromFilesThatCannotBeReadKeepThePicture)
{
    start();
    // A broken file, and a picture whose header claims 60000 x 60000 points.
    wd.writeFile(QStringLiteral("broken.jpg"), "no picture here");
    writeJpeg(QStringLiteral("huge.jpg"), {16, 16}, Qt::red);
    QByteArray huge = wd.readFile(QStringLiteral("huge.jpg"));
    // In the SOF0 segment the bytes 5 to 8 after the marker hold height and width, big-endian;
    // 0xEA60 is the 60000 of the fixture's comment.
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    huge[sof + 5] = char(0xEA), huge[sof + 6] = char(0x60), huge[sof + 7] = char(0xEA), huge[sof + 8] = char(0x60);
    wd.writeFile(QStringLiteral("huge.jpg"), huge);
    const QImage before = c().target(1).picture;
    // An unreadable file, an oversized header and a missing file each throw common::Error and
    // leave the picture unchanged.
    for (const char* name : {"broken.jpg", "huge.jpg", "missing.jpg"}) {
        EXPECT_THROW(c().loadMapPicture(QString::fromLatin1(name)), common::Error) << name;
        EXPECT_EQ(c().target(1).picture, before);
    }
    writeJpeg(QStringLiteral("photo.jpg"), {40, 30}, QColor(250, 20, 20));
    c().loadMapPicture(QStringLiteral("photo.jpg"));
    // A readable photo draws red at the checked point; the check is loose because JPEG is lossy.
    EXPECT_GT(qRed(c().target(1).picture.pixel(768 + 20, 768 + 15)), 200);
}

TEST_F(MapsTabTest, ChatMapPanelAndTownRooms)
{
    start();
    views_ui::ChatMapPanel* panel = tab->chatMapPanel();
    panel->resize(700, 500);
    panel->show();
    QApplication::processEvents();
    // The chat panel draws into a second target, 1920 × 1536, five tiles by four.
    EXPECT_EQ(c().target(2).picture.size(), QSize(1920, 1536));
    panel->findChild<QAbstractButton*>(QStringLiteral("ChatGreyButton"))->click();
    const QRgb p = c().target(2).picture.pixel(600, 600);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    // The panel's slider sets the level on the same view the tab uses.
    panel->TrackBar2->setValue(3);
    EXPECT_EQ(view().MapLevel, 3);
    panel->findChild<QAbstractButton*>(QStringLiteral("PhotoButton"))->click();
    EXPECT_TRUE(panel->Image12->isVisible());
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("PhotoPanel"))->width(), 500);

    views_ui::ChatTownsModel* rooms = tab->chatTownsModel();
    QAbstractItemModelTester tester(rooms);
    // After ShowChatTowns(231) the room model has 80 columns and town names in column 1, with
    // Moscow in row 0 and Yekaterinburg in row 2.
    rooms->ShowChatTowns(231);
    EXPECT_EQ(rooms->columnCount(), 80);
    EXPECT_EQ(rooms->index(0, 1).data().toString(), QStringLiteral("Москва"));
    EXPECT_EQ(rooms->index(2, 1).data().toString(), QStringLiteral("Екатеринбург"));
    EXPECT_EQ(rooms->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Постов"));
}

TEST(GeolocateTest, ButtonsSetTheRequestAndTheNoticeIsExact)
{
    views_ui::TGeolocate g;
    EXPECT_EQ(g.windowTitle(), QStringLiteral("Определение местонахождения (геолокации)"));
    const QStringList lines = g.notice()->toPlainText().split(QLatin1Char('\n'));
    // Lines are compared exactly, trailing and doubled spaces included.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Внимание!!!"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[3], QStringLiteral("Обмен этими данными c другими пользователями системы будет "));
    EXPECT_EQ(lines[6], QStringLiteral("Если ваши координаты находятся  за пределами экрана, "));
    EXPECT_EQ(lines[10], QStringLiteral("Указывайте коректные данные."));
    EXPECT_TRUE(g.notice()->isReadOnly());
    g.show();
    // Button2 sets the position request and hides the window; Button1, after it is shown again,
    // clears the request.
    g.findChild<QAbstractButton*>(QStringLiteral("Button2"))->click();
    EXPECT_TRUE(g.PositionRequested());
    EXPECT_FALSE(g.isVisible());
    g.show();
    g.findChild<QAbstractButton*>(QStringLiteral("Button1"))->click();
    EXPECT_FALSE(g.PositionRequested());
}

}  // namespace
