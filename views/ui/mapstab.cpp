// The tab "F3 Карты" and the chat's map panel.
#include "views/ui/mapstab.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "views/map/mapcontroller.h"
#include "views/map/tilestore.h"
#include "views/townfinder.h"
#include "views/townlinks.h"
#include "views/towns.h"
#include "views/ui/mapmodels.h"
#include "views/ui/widgetkit.h"

namespace views_ui {
namespace {

// Plain push-style tool button; its object name is what `findChild` lookups such as `frameToggle`
// match against.
QToolButton* button(const QString& name, const QString& text, QWidget* parent = nullptr)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    return b;
}

// Starts checked when `down` is true. The tab's handlers are connected only after every button
// exists, so this initial state never reaches the controller.
QToolButton* toggle(const QString& name, const QString& text, bool down = false)
{
    QToolButton* b = stickyButton(name, text);
    b->setChecked(down);
    return b;
}

// Sunken, centred read-out at least 56 pixels wide. The tab uses it for the scale, factor and
// status texts, which the controller's signals overwrite.
QLabel* smallPanel(const QString& name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(56);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The town finder's rows: the town's line, and its name for the field.
constexpr int kTownRole = Qt::UserRole;
// The completer copies this role into the field when a row is taken. `kTownRole` carries the
// town's number on to `pickTown`.
constexpr int kTownNameRole = Qt::UserRole + 1;

// Checks a button of an exclusive group without running its handler.
void setDown(QAbstractButton* b, bool down)
{
    // Qt refuses to uncheck the down button of an exclusive group, so a call with `down` false on
    // that button does nothing. A call with `down` true checks the new button, and the group then
    // clears the old one.
    const QSignalBlocker block(b);
    b->setChecked(down);
}

}  // namespace

// ---- MapPicture, MapBox ----

MapPicture::MapPicture(views_map::MapController& controller, int target, const QString& name, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_target(target)
{
    // Each paint fills every pixel of the exposed rectangle, first black and then the image, so Qt
    // can skip erasing the background.
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The widget takes the picture's exact size. The box then only has to move it (see
// `picturePlaced`) to scroll the map.
void MapPicture::showPicture()
{
    const QImage& img = m_controller.target(m_target).picture;
    if (size() != img.size())
        resize(img.size());
    update();
}

// Only the exposed rectangle is painted, and the image is taken from the same rectangle. For
// example, an exposed rect at (10,20) sized 100×50 draws image pixels (10,20)–(110,70) at that
// spot. The black fill shows wherever the image is smaller or null.
void MapPicture::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QImage& img = m_controller.target(m_target).picture;
    const QRect r = event->rect();
    p.fillRect(r, Qt::black);
    if (!img.isNull())
        p.drawImage(r.topLeft(), img, r);
}

// The left button goes to the controller for either target. The pan cursor is set only if the
// controller reports panning after taking the press. The right button is handled only for target
// 1, and clearing `m_right` there lets the release tell a click from a drag.
void MapPicture::mousePressEvent(QMouseEvent* event)
{
    common::runGuarded([&] {
        if (event->button() == Qt::LeftButton) {
            m_controller.leftPressed(m_target, event->position().toPoint());
            if (m_controller.panning())
                setCursor(Qt::SizeAllCursor);
        } else if (event->button() == Qt::RightButton && m_target == 1) {
            m_right = false;
            m_controller.rightPressed(event->position().toPoint());
        }
    });
}

// Uses `buttons()`, the held state, rather than the button that caused the event. Left is tested
// first, so a move with both buttons held pans. Any right-button move marks the gesture as a drag.
void MapPicture::mouseMoveEvent(QMouseEvent* event)
{
    common::runGuarded([&] {
        if (event->buttons() & Qt::LeftButton) {
            m_controller.leftMoved(m_target, event->position().toPoint());
        } else if ((event->buttons() & Qt::RightButton) && m_target == 1) {
            m_right = true;
            m_controller.rightMoved(event->position().toPoint());
        }
    });
}

// The cursor is restored before the controller sees the release. A right release opens the context
// menu only when no right-drag move came between press and release, and it passes global
// coordinates because `QMenu::popup` expects them.
void MapPicture::mouseReleaseEvent(QMouseEvent* event)
{
    common::runGuarded([&] {
        if (event->button() == Qt::LeftButton) {
            unsetCursor();
            m_controller.leftReleased(m_target, event->position().toPoint());
        } else if (event->button() == Qt::RightButton && m_target == 1) {
            m_controller.rightReleased();
            if (!m_right)
                emit contextMenuAt(event->globalPosition().toPoint());
        }
    });
}

// The black window colour shows around the picture when the picture is smaller than the box. The
// picture child is named by target: "Picmap" for target 1, "Image18" for any other.
MapBox::MapBox(views_map::MapController& controller, int target, const QString& name, QWidget* panel, QWidget* parent)
    : QFrame(parent), m_controller(controller), m_target(target), m_panel(panel)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    m_picture =
        new MapPicture(controller, target, target == 1 ? QStringLiteral("Picmap") : QStringLiteral("Image18"), this);
    // The magnifier is created after the picture, so it stacks above it. It stays hidden until the
    // controller's `magnifier` signal shows it.
    m_magnifier = new QLabel(this);
    m_magnifier->setObjectName(QStringLiteral("Magnifier"));
    m_magnifier->setFixedSize(800, 800);
    m_magnifier->setFrameShape(QFrame::Box);
    m_magnifier->hide();
}

// The controller gets the box size and a panel size. With no panel, as in the main tab, the box's
// own size is sent twice.
void MapBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    common::runGuarded([this] { m_controller.setBox(m_target, size(), m_panel ? m_panel->size() : size()); });
}

// ---- ChatMapPanel ----

ChatMapPanel::ChatMapPanel(views_map::MapController& controller, QWidget* parent)
    : QFrame(parent), m_controller(controller)
{
    // `QButtonGroup` is exclusive by default, so Мир and Город exclude each other, and so do Фото
    // and Карта. Ч/Б stands alone.
    setObjectName(QStringLiteral("Panel83"));
    auto* world = toggle(QStringLiteral("ChatWorldButton"), QStringLiteral("Мир"), true);
    auto* city = toggle(QStringLiteral("ChatCityButton"), QStringLiteral("Город"));
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(world);
    kinds->addButton(city);
    auto* grey = toggle(QStringLiteral("ChatGreyButton"), QStringLiteral("Ч/Б"));
    auto* photo = toggle(QStringLiteral("PhotoButton"), QStringLiteral("Фото"));
    m_mapButton = toggle(QStringLiteral("MapButton"), QStringLiteral("Карта"), true);
    auto* shows = new QButtonGroup(this);
    shows->addButton(photo);
    shows->addButton(m_mapButton);
    auto* file = button(QStringLiteral("ChatFileButton"), QStringLiteral("Файл..."));

    // This box is target 2, and the panel itself is the size reference passed to `setBox`.
    m_box = new MapBox(controller, 2, QStringLiteral("ScrollBox7"), this);
    // Levels run 1 to 6 and start at 2. The inverted appearance puts the lowest level at the top
    // of the vertical slider.
    TrackBar2 = new QSlider(Qt::Vertical);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setRange(1, 6);
    TrackBar2->setValue(2);
    TrackBar2->setInvertedAppearance(true);
    TrackBar2->setTickPosition(QSlider::TicksRight);

    // The photo label stays hidden until Фото is down. The panel beside the map is 300 pixels wide
    // without the photo and 500 with it.
    Image12 = new QLabel;
    Image12->setObjectName(QStringLiteral("Image12"));
    Image12->setAlignment(Qt::AlignCenter);
    Image12->setScaledContents(false);
    m_photoPanel = new QWidget;
    m_photoPanel->setObjectName(QStringLiteral("PhotoPanel"));
    auto* photoLay = new QVBoxLayout(m_photoPanel);
    photoLay->setContentsMargins(0, 0, 0, 0);
    photoLay->addWidget(Image12);
    m_photoPanel->setFixedWidth(300);
    Image12->hide();

    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(world), static_cast<QWidget*>(city), static_cast<QWidget*>(grey),
                       static_cast<QWidget*>(photo), static_cast<QWidget*>(m_mapButton), static_cast<QWidget*>(file)})
        bar->addWidget(w);
    bar->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_box, 1);
    body->addWidget(TrackBar2);
    body->addWidget(m_photoPanel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar);
    lay->addLayout(body, 1);

    // Мир and Город call the controller differently. Город passes the slider's current level, so
    // the city view opens at whatever level the slider shows.
    connect(world, &QToolButton::clicked, this, common::guarded([this] { m_controller.chooseKind(1, 2); }));
    connect(city, &QToolButton::clicked, this,
            common::guarded([this] { m_controller.SwitchMapView(2, 2, TrackBar2->value()); }));
    // A slider move keeps the kind the controller's view already has and changes only the level.
    connect(TrackBar2, &QSlider::valueChanged, this,
            common::guarded([this](int level) { m_controller.SwitchMapView(m_controller.view().MapKind, 2, level); }));
    connect(grey, &QToolButton::toggled, this, common::guarded([this](bool on) { m_controller.setChatGrey(on); }));
    // Фото and Карта share a group, so toggling Фото also flips Карта. By the time this handler
    // runs the group has already updated Карта, so `updateActive` sees the new state.
    connect(photo, &QToolButton::toggled, this, common::guarded([this](bool on) {
                Image12->setVisible(on);
                m_photoPanel->setFixedWidth(on ? 500 : 300);
                updateActive();
            }));
    // An empty path means the dialog was cancelled.
    connect(file, &QToolButton::clicked, this, common::guarded([this] {
                const QString path = QFileDialog::getOpenFileName(this);
                if (!path.isEmpty())
                    loadPhoto(path);
            }));
    // The controller announces changes for both targets; this panel reacts only to target 2, and
    // `MapsTab` handles target 1.
    connect(&controller, &views_map::MapController::pictureChanged, this, [this](int t) {
        if (t == 2)
            m_box->picture()->showPicture();
    });
    connect(&controller, &views_map::MapController::picturePlaced, this, [this](int t) {
        if (t == 2)
            m_box->picture()->move(m_controller.target(2).pos);
    });
    // Mirrors the controller's kind through `setDown`, so these buttons' click handlers are not
    // run again.
    connect(&controller, &views_map::MapController::kindChosen, this, [world, city](int kind) {
        setDown(world, kind != 2);
        setDown(city, kind == 2);
    });
}

// The photo is fitted inside 480×640 with its aspect kept, so a 1000×1000 image shows at 480×480.
void ChatMapPanel::loadPhoto(const QString& path)
{
    const QImage img = views_map::loadPicture(path);
    Image12->setPixmap(QPixmap::fromImage(img).scaled(480, 640, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ChatMapPanel::setTabActive(bool active)
{
    m_tabActive = active;
    updateActive();
}

// The controller draws target 2 only while all three hold: the chat tab is active, the panel is
// visible, and Карта is down.
void ChatMapPanel::updateActive() { m_controller.setActive(2, m_tabActive && isVisible() && m_mapButton->isChecked()); }

// Showing the panel counts as the tab becoming active, whatever `setTabActive` last set.
void ChatMapPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    common::runGuarded([this] {
        m_tabActive = true;
        updateActive();
    });
}

// Hiding the panel turns its map drawing off through the same check.
void ChatMapPanel::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    common::runGuarded([this] {
        m_tabActive = false;
        updateActive();
    });
}

// ---- MapsTab ----

MapsTab::MapsTab(views::WorldTowns& towns, views::TownLinks& links, platform::SoundOutput& sound, QWidget* parent)
    : QWidget(parent), m_towns(towns), m_controller(std::make_unique<views_map::MapController>(towns, links, sound))
{
    // `build` dereferences `m_controller`, so the controller must exist before this call, which
    // the initialiser list ensures.
    setObjectName(QStringLiteral("MapsTab"));
    build(links);
}

// Members such as `m_controller` are destroyed after this body but before the `QWidget` base
// deletes its children. Without these deletes, the child widgets that hold a reference to the
// controller would outlive it.
MapsTab::~MapsTab()
{
    // The widgets that read the controller's pictures go first.
    delete m_chatMap;
    // `m_chatMap` was created without a parent, so it is not among these children and is deleted
    // by hand above.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Looked up by object name on each call; it is null if no such child exists.
QAbstractButton* MapsTab::frameToggle() const { return findChild<QAbstractButton*>(QStringLiteral("SpeedButton27")); }

void MapsTab::build(views::TownLinks& links)
{
    // The panels, boxes and signal handlers below all share this one controller.
    views_map::MapController& c = *m_controller;
    auto* world = toggle(QStringLiteral("WorldButton"), QStringLiteral("Мир"), true);
    auto* city = toggle(QStringLiteral("CityButton"), QStringLiteral("Город"));
    auto* kinds = new QButtonGroup(this);
    // Group ids 1 and 2 match the kinds passed to `chooseKind`.
    kinds->addButton(world, 1);
    kinds->addButton(city, 2);
    auto* levels = new QButtonGroup(this);
    QToolButton* z[4];
    for (int i = 0; i < 4; ++i) {
        // Buttons Z0 to Z3 get group ids 1 to 4, matching `chooseLevel(i + 1)`. Z1 starts down,
        // which is level 2.
        z[i] = toggle(QStringLiteral("Z%1Button").arg(i), QStringLiteral("Z%1").arg(i), i == 1);
        levels->addButton(z[i], i + 1);
    }
    auto* x2 = toggle(QStringLiteral("X2Button"), QStringLiteral("x2"));
    auto* turn = toggle(QStringLiteral("TurnButton"), QStringLiteral("Поворот"));
    auto* flip = toggle(QStringLiteral("FlipButton"), QStringLiteral("Переворот"));
    auto* grey = toggle(QStringLiteral("GreyButton"), QStringLiteral("Ч/Б"));
    auto* darker = toggle(QStringLiteral("DarkerButton"), QStringLiteral("Темнее"));
    auto* degrees = toggle(QStringLiteral("DegreesButton"), QStringLiteral("Градусы"));
    auto* wasd = toggle(QStringLiteral("WasdButton"), QStringLiteral("WASDQE"));
    auto* mini = button(QStringLiteral("MiniButton"), QStringLiteral("мини"));
    auto* load = button(QStringLiteral("LoadMapButton"), QStringLiteral("Загрузить карту..."));
    auto* front = button(QStringLiteral("FrontButton"), QStringLiteral("Фронт"));
    auto* saveRis = button(QStringLiteral("SaveRisButton"), QStringLiteral("saveris"));
    auto* loadRis = button(QStringLiteral("LoadRisButton"), QStringLiteral("loadris"));
    auto* removeLink = button(QStringLiteral("RemoveLinkButton"), QStringLiteral("<"));
    // These four stay in the bar and keep their handlers; they are only hidden.
    for (QWidget* hidden : {static_cast<QWidget*>(front), static_cast<QWidget*>(saveRis),
                            static_cast<QWidget*>(loadRis), static_cast<QWidget*>(removeLink)})
        hidden->hide();
    // Рамка gets no handler here; callers reach it through `frameToggle`.
    auto* frame = toggle(QStringLiteral("SpeedButton27"), QStringLiteral("Рамка"), true);
    m_scale = smallPanel(QStringLiteral("ScalePanel"), QStringLiteral("100%"));
    m_factor = smallPanel(QStringLiteral("FactorPanel"), QStringLiteral("100%"));
    m_status = smallPanel(QStringLiteral("EkbStatus"), QString());
    m_status->setToolTip(QStringLiteral("Екатеринбург"));
    m_status->setMinimumWidth(110);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // The order of this list is the left-to-right order of the bar.
    for (QWidget* w : std::initializer_list<QWidget*>{
             world,   city, z[0], z[1], z[2],  z[3],    x2,      turn,       flip,  grey,    darker,
             degrees, wasd, mini, load, front, saveRis, loadRis, removeLink, frame, m_scale, m_factor})
        bar->addWidget(w);
    // The finder takes room the stretch had beside the scale fields: no higher than the
    // buttons, and the first to give way when the bar is short, so that the bar keeps its
    // height and the other controls their places.
    bar->addWidget(buildTownFinder(world->sizeHint().height()));
    // The stretch sits between the finder and the notice, so spare width goes there first.
    bar->addStretch();
    m_noticeLabel = new QLabel;
    m_noticeLabel->setObjectName(QStringLiteral("MapNotice"));
    m_noticeLabel->setStyleSheet(QStringLiteral("color: #a04000;"));
    // A long notice is cut at the bar's end (the whole text in its tip), never widening the window.
    m_noticeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the Ignored policy the label could shrink to nothing; this keeps 80 pixels for it.
    m_noticeLabel->setMinimumWidth(80);
    bar->addWidget(m_noticeLabel);
    bar->addWidget(new QLabel(QStringLiteral("Екатеринбург:")));
    bar->addWidget(m_status);

    // Target 1 with no panel, so `setBox` receives the box size for both arguments.
    m_box = new MapBox(c, 1, QStringLiteral("ScrollBox1"), nullptr);
    m_mini = new QLabel;
    m_mini->setObjectName(QStringLiteral("MiniMap"));
    m_mini->setFixedSize(400, 300);
    m_mini->setCursor(Qt::CrossCursor);
    // Clicks on the mini map are caught in `eventFilter`, because a `QLabel` has no click signal.
    m_mini->installEventFilter(this);

    // `buildNodesPage` creates `m_nodesModel` here, which the `nodesChanged` connection at the end
    // of `build` needs.
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("MapPages"));
    pages->addTab(buildTownsPage(), QStringLiteral("Города"));
    pages->addTab(buildNodesPage(), QStringLiteral("Узлы сети"));
    pages->addTab(buildGeolocationPage(), QStringLiteral("Моя геолокация"));

    m_right = new QWidget;
    m_right->setObjectName(QStringLiteral("MapRightPanel"));
    auto* rightLay = new QVBoxLayout(m_right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    rightLay->addWidget(m_mini);
    rightLay->addWidget(pages, 1);
    // The map takes all extra width (stretch 1), and the right panel keeps its own width (stretch
    // 0).
    m_split = new QSplitter(Qt::Horizontal);
    m_split->setObjectName(QStringLiteral("MapSplitter"));
    m_split->addWidget(m_box);
    m_split->addWidget(m_right);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(bar);
    lay->addWidget(m_split, 1);

    // The menu opens from `contextMenuAt`, which fires only on a right click without a drag over
    // the main map.
    m_pictureMenu = new QMenu(this);
    m_pictureMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* mark = m_pictureMenu->addAction(QStringLiteral("Поставить метку"));
    mark->setObjectName(QStringLiteral("PutMark"));
    connect(mark, &QAction::triggered, this, common::guarded([this] { m_controller->putMark(); }));
    connect(m_box->picture(), &MapPicture::contextMenuAt, this, [this](QPoint at) { m_pictureMenu->popup(at); });

    // No parent is given; the destructor deletes this panel first.
    m_chatMap = new ChatMapPanel(c);
    m_chatTowns = new ChatTownsModel(m_towns, this);

    connect(world, &QToolButton::clicked, this, common::guarded([this] { m_controller->chooseKind(1); }));
    connect(city, &QToolButton::clicked, this, common::guarded([this] { m_controller->chooseKind(2); }));
    // Level buttons use `clicked`, which `setChecked` never emits, so mirroring the controller's
    // level cannot call `chooseLevel` back.
    for (int i = 0; i < 4; ++i)
        connect(z[i], &QToolButton::clicked, this, common::guarded([this, i] { m_controller->chooseLevel(i + 1); }));
    using Option = views_map::MapController::Option;
    // Each of these buttons passes its on or off state straight to the controller as one option.
    const std::pair<QToolButton*, Option> options[] = {
        {x2, Option::Doubled},    {turn, Option::Turned},     {flip, Option::Flipped}, {grey, Option::Grey},
        {darker, Option::Darker}, {degrees, Option::Degrees}, {wasd, Option::Wasd}};
    for (const auto& [b, option] : options)
        connect(b, &QToolButton::toggled, this,
                common::guarded([this, option](bool on) { m_controller->setOption(option, on); }));
    // Hides or shows the right panel together with its splitter handle, then has the controller
    // redraw the main map.
    connect(mini, &QToolButton::clicked, this, common::guarded([this] {
                m_right->setVisible(!m_right->isVisible());
                m_split->handle(1)->setVisible(m_right->isVisible());
                m_controller->RedrawMap(1);
            }));
    connect(load, &QToolButton::clicked, this, common::guarded([this] { openMapPicture(); }));
    connect(front, &QToolButton::clicked, this, common::guarded([this] { m_controller->SwitchMapView(3, 1, 2); }));
    // `links` is captured by reference, so the `TownLinks` object given to the constructor must
    // outlive this tab's connections.
    connect(saveRis, &QToolButton::clicked, this, common::guarded([&links] { links.SaveTownLinks(); }));
    connect(loadRis, &QToolButton::clicked, this, common::guarded([this, &links] {
                links.LoadTownLinks();
                m_controller->RedrawMap(1);
            }));
    connect(removeLink, &QToolButton::clicked, this, common::guarded([this, &links] {
                links.RemoveLastTownLink();
                m_controller->RedrawMap(1);
            }));

    // Target 1 belongs to this tab; target 2 is handled by `ChatMapPanel`.
    connect(&c, &views_map::MapController::pictureChanged, this, [this](int t) {
        if (t == 1)
            m_box->picture()->showPicture();
    });
    connect(&c, &views_map::MapController::picturePlaced, this, [this](int t) {
        if (t == 1)
            m_box->picture()->move(m_controller->target(1).pos);
    });
    // The mini map image is converted to a pixmap again on each change.
    connect(&c, &views_map::MapController::miniMapChanged, this,
            [this] { m_mini->setPixmap(QPixmap::fromImage(m_controller->miniMap())); });
    connect(&c, &views_map::MapController::statusText, m_status, &QLabel::setText);
    connect(&c, &views_map::MapController::scaleChanged, this, [this](const QString& scale, const QString& factor) {
        m_scale->setText(scale);
        m_factor->setText(factor);
    });
    // This signal updates only the factor read-out and leaves the scale text as it is.
    connect(&c, &views_map::MapController::rightFactorChanged, m_factor, &QLabel::setText);
    connect(&c, &views_map::MapController::magnifier, this, [this](bool shown, const QImage& img, QPoint centre) {
        QLabel* mag = m_box->magnifier();
        if (!shown) {
            mag->hide();
            return;
        }
        mag->setPixmap(QPixmap::fromImage(img));
        // Centres the 800×800 label on `centre`: a centre of (500,400) puts its top-left at
        // (100,0). `raise` keeps it above the picture.
        mag->move(centre - QPoint(mag->width() / 2, mag->height() / 2));
        mag->show();
        mag->raise();
    });
    // The lambda copies the four button pointers from the local array, so it stays valid after
    // `build` returns. Because unchecking the down button is refused, only the `setDown(...,
    // true)` call moves the selection.
    connect(&c, &views_map::MapController::levelChosen, this, [z](int level) {
        for (int i = 0; i < 4; ++i)
            setDown(z[i], i + 1 == level);
    });
    connect(&c, &views_map::MapController::kindChosen, this, [world, city](int kind) {
        setDown(world, kind != 2);
        setDown(city, kind == 2);
    });
    // The text is shown, its tooltip holds the full text, and it is passed on through the tab's
    // own `notice` signal.
    connect(&c, &views_map::MapController::notice, this, [this](const QString& text) {
        m_noticeLabel->setText(text);
        m_noticeLabel->setToolTip(text);
        emit notice(text);
    });
    // This connects correctly only because `m_nodesModel` was made in `buildNodesPage` above.
    connect(&c, &views_map::MapController::nodesChanged, m_nodesModel, &MapNodesModel::refresh);
}

// The finder searches the same towns that the grids show.
QLineEdit* MapsTab::buildTownFinder(int height)
{
    m_townFinder = std::make_unique<views::TownFinder>(m_towns);
    m_finder = new QLineEdit;
    m_finder->setObjectName(QStringLiteral("TownFinder"));
    m_finder->setPlaceholderText(QStringLiteral("Найти город"));
    m_finder->setToolTip(QStringLiteral("Город по началу или части названия, по-русски или латиницей"));
    m_finder->setClearButtonEnabled(true);
    // A minimum width of 1 lets the layout squeeze the field almost away, while the maximum of 150
    // keeps it from taking more.
    m_finder->setMinimumWidth(1);
    m_finder->setMaximumWidth(150);
    m_finder->setFixedHeight(height);
    m_finder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Rows come from `offerTowns`; the model is rebuilt on each edit.
    m_finderModel = new QStandardItemModel(this);
    m_finderCompleter = new QCompleter(m_finderModel, this);
    m_finderCompleter->setObjectName(QStringLiteral("TownFinderList"));
    // The list is the finder's own choice and order: the completer shows it as it is.
    m_finderCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // When a row is taken, the completer writes this role, the bare town name, into the field
    // instead of the longer display line.
    m_finderCompleter->setCompletionRole(kTownNameRole);
    m_finderCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    // The popup shows at most `views::kTownSuggestions` rows before it scrolls.
    m_finderCompleter->setMaxVisibleItems(views::kTownSuggestions);
    m_finderCompleter->popup()->setObjectName(QStringLiteral("TownFinderPopup"));
    // The list is wider than the field: its lines name the country too.
    m_finderCompleter->popup()->setMinimumWidth(340);
    m_finder->setCompleter(m_finderCompleter);

    // The list is made before the field asks the completer to show it.
    connect(m_finder, &QLineEdit::textEdited, this, common::guarded([this](const QString& text) { offerTowns(text); }));
    // `textEdited` fires only for typing, so filling the field in code does not rebuild the list.
    // `textChanged` also catches the clear button and `setText`, so the town mark is cleared
    // whenever the field becomes empty.
    connect(m_finder, &QLineEdit::textChanged, this, common::guarded([this](const QString& text) {
                if (text.isEmpty())
                    m_controller->clearTownMark();
            }));
    // The activated row carries its town number in `kTownRole`.
    connect(m_finderCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            common::guarded([this](const QModelIndex& index) { pickTown(index.data(kTownRole).toInt()); }));
    connect(m_finder, &QLineEdit::returnPressed, this, common::guarded([this] {
                // Enter on a row of the open list: the completer picks that row itself.
                const QAbstractItemView* list = m_finderCompleter->popup();
                // Enter without a current row in a visible popup takes the first suggestion for
                // the typed text.
                if (!(list->isVisible() && list->currentIndex().isValid()))
                    pickFirstTown();
            }));
    return m_finder;
}

// Each call starts from an empty list, so a text with no suggestions leaves the popup empty.
void MapsTab::offerTowns(const QString& typed)
{
    m_finderModel->clear();
    for (const views::TownSuggestion& s : m_townFinder->suggest(typed)) {
        auto* item = new QStandardItem(s.text);
        // What the field reads once the row is taken: the name alone.
        item->setData(m_towns.town(s.town).Name, kTownNameRole);
        // This town number is what `pickTown` receives when the row is activated.
        item->setData(s.town, kTownRole);
        item->setEditable(false);
        m_finderModel->appendRow(item);
    }
}

void MapsTab::pickTown(int town)
{
    // An index without `kTownRole` data converts to 0, so it selects nothing.
    if (town < 1)
        return;
    m_controller->showTown(town);
}

void MapsTab::pickFirstTown()
{
    // Asks the finder for a single suggestion for the field's current text.
    const QVector<views::TownSuggestion> found = m_townFinder->suggest(m_finder->text(), 1);
    if (found.isEmpty())
        return;
    // The popup is closed first. `setText` then fires `textChanged` but not `textEdited`, so the
    // list is not rebuilt.
    m_finderCompleter->popup()->hide();
    m_finder->setText(m_towns.town(found.first().town).Name);
    pickTown(found.first().town);
}

QWidget* MapsTab::buildTownsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TownsPage"));
    // These filter buttons form one exclusive group with 1 000 000 + down at the start; no
    // handlers are attached here.
    const std::pair<const char*, QString> filters[] = {
        {"TownsInSystemButton", QStringLiteral("Города в системе")},
        {"Towns1MButton", QStringLiteral("1 000 000 +")},
        {"Towns500kButton", QStringLiteral("500 000 +")},
        {"Towns100kButton", QStringLiteral("100 000 +")},
        {"AllTownsButton", QStringLiteral("Все города")},
    };
    auto* group = new QButtonGroup(page);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    for (const auto& [name, text] : filters) {
        QToolButton* b = toggle(QString::fromLatin1(name), text, QLatin1String(name) == QLatin1String("Towns1MButton"));
        group->addButton(b);
        bar->addWidget(b);
    }
    bar->addStretch();
    m_homeTowns = new HomeTownsModel(m_towns, this);
    m_townsGrid = gridView(QStringLiteral("TownsGrid"), m_homeTowns);
    // A double click shows the town on the world map.
    connect(m_townsGrid, &QTableView::doubleClicked, this, common::guarded([this](const QModelIndex& index) {
                // The row is checked against the loaded home-town count first. Home towns are
                // numbered from 1, so grid row 0 is `homeTown(1)`. Longitude comes before latitude
                // in the `centreOn` call.
                if (index.row() < m_towns.homeTownCount()) {
                    const views::TownRecord& t = m_towns.homeTown(index.row() + 1);
                    m_controller->centreOn(t.Longitude, t.Latitude);
                }
            }));
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar);
    lay->addWidget(m_townsGrid, 1);
    return page;
}

QWidget* MapsTab::buildNodesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("NodesPage"));
    auto* create = new QPushButton(QStringLiteral("Создать узлы"));
    create->setObjectName(QStringLiteral("CreateNodesButton"));
    // The model reads the controller's own node list; it changes only when `nodesChanged` triggers
    // `refresh`.
    m_nodesModel = new MapNodesModel(m_controller->nodes(), this);
    m_nodesGrid = gridView(QStringLiteral("NodesGrid"), m_nodesModel);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(create, 0, Qt::AlignLeft);
    lay->addWidget(m_nodesGrid, 1);
    connect(create, &QPushButton::clicked, this, common::guarded([this] {
                // Column widths are set before the nodes are created.
                const int widths[3] = {100, 60, 60};
                for (int i = 0; i < 3; ++i)
                    m_nodesGrid->setColumnWidth(i, widths[i]);
                m_controller->createNodes();
            }));
    return page;
}

QWidget* MapsTab::buildGeolocationPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("GeolocationPage"));
    auto* title = new QLabel(QStringLiteral("Стационарная геолокация (от нулевого километра)"));
    auto* form = new QFormLayout;
    // These fields, the check box, the radio buttons and the list are given no handlers here.
    const std::pair<const char*, QString> edits[] = {{"EditX", QStringLiteral("координата X")},
                                                     {"EditY", QStringLiteral("координата Y")},
                                                     {"EditLongitude", QStringLiteral("Долгота")},
                                                     {"EditLatitude", QStringLiteral("Широта")}};
    for (const auto& [name, label] : edits) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(label, e);
    }
    auto* show = new QGroupBox(QStringLiteral("Геолокацию показывать"));
    auto* onRequest = new QCheckBox(QStringLiteral("По запросу обмена данными"));
    auto* auto_ = new QRadioButton(QStringLiteral("Автообмен"));
    auto_->setObjectName(QStringLiteral("AutoExchange"));
    auto_->setChecked(true);
    auto* ask = new QRadioButton(QStringLiteral("Запрос разрешения"));
    auto* showLay = new QVBoxLayout(show);
    showLay->addWidget(onRequest);
    showLay->addWidget(auto_);
    showLay->addWidget(ask);
    auto* neighbours = new QListWidget;
    neighbours->setObjectName(QStringLiteral("NeighboursList"));
    neighbours->addItems({QStringLiteral("Не использовать"), QStringLiteral("В радиусе 500 метров"),
                          QStringLiteral("В радиусе 1000 метров"), QStringLiteral("В радиусе 1500 метров"),
                          QStringLiteral("В радиусе 2000 метров"), QStringLiteral("В радиусе 2500 метров"),
                          QStringLiteral("В радиусе 3000 метров"), QStringLiteral("В радиусе 5000 метров"),
                          QStringLiteral("В радиусе 10 километров"), QStringLiteral("В одном городе")});
    // The list starts on its first choice, "Не использовать".
    neighbours->setCurrentRow(0);
    auto* locate = new QPushButton(QStringLiteral("Локализовать"));
    locate->setObjectName(QStringLiteral("LocateButton"));
    auto* magPlus = button(QStringLiteral("MagPlusButton"), QStringLiteral("+mag"));
    auto* magMinus = button(QStringLiteral("MagMinusButton"), QStringLiteral("-mag"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(locate);
    buttons->addStretch();
    buttons->addWidget(magPlus);
    buttons->addWidget(magMinus);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(title);
    lay->addLayout(form);
    lay->addWidget(show);
    lay->addWidget(new QLabel(QStringLiteral("Автообмен геолокацией с соседями")));
    lay->addWidget(neighbours, 1);
    lay->addLayout(buttons);
    // The dialog runs modally, and only when `m_geolocate` is set.
    connect(locate, &QPushButton::clicked, this, common::guarded([this] {
                if (m_geolocate)
                    m_geolocate->exec();
            }));
    // The two magnifier buttons step the controller's magnification up and down.
    connect(magPlus, &QToolButton::clicked, this, common::guarded([this] { m_controller->magnify(true); }));
    connect(magMinus, &QToolButton::clicked, this, common::guarded([this] { m_controller->magnify(false); }));
    return page;
}

void MapsTab::openMapPicture()
{
    // The first filter, JPEG with both extensions, is the dialog's default; an empty path means
    // the dialog was cancelled.
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QStringLiteral("JPEG Image File (*.jpg *.jpeg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    if (!path.isEmpty())
        m_controller->loadMapPicture(path);
}

void MapsTab::setupView(QSize screen) { m_controller->setupView(screen); }

// The scope guard runs `refresh` when `LoadTowns` returns or unwinds.
void MapsTab::LoadTowns()
{
    // The grid shows whatever was read, also when a line stopped the load.
    const auto refresh = qScopeGuard([this] { m_homeTowns->refresh(); });
    m_towns.LoadTowns();
}

void MapsTab::setupGrids()
{
    // One width for each of the five columns of the home-towns grid, in header order.
    const int widths[5] = {120, 60, 60, 40, 40};
    for (int i = 0; i < 5; ++i)
        m_townsGrid->setColumnWidth(i, widths[i]);
}

// The main map pictures load before the chat picture is started.
void MapsTab::loadMapPictures()
{
    m_controller->loadMapPictures();
    m_controller->startChatPicture();
}

// The controller receives one snapshot of all eleven keys and decides itself whether the tab is
// active.
void MapsTab::Timer3Timer(bool tabActive, const std::function<bool(int)>& pressed)
{
    // Every key is asked on every tick, so that a key pressed on another tab is not taken later.
    views_map::MapController::Keys k;
    k.up = pressed(Qt::Key_Up);
    k.down = pressed(Qt::Key_Down);
    k.left = pressed(Qt::Key_Left);
    k.right = pressed(Qt::Key_Right);
    k.w = pressed(Qt::Key_W);
    k.a = pressed(Qt::Key_A);
    k.s = pressed(Qt::Key_S);
    k.d = pressed(Qt::Key_D);
    k.q = pressed(Qt::Key_Q);
    k.e = pressed(Qt::Key_E);
    k.shift = pressed(Qt::Key_Shift);
    // Each tick the controller receives the tab's activity flag with the key snapshot.
    m_controller->Timer3Tick(tabActive, k);
}

bool MapsTab::FormMouseWheel(QPoint globalPos, int angleDelta)
{
    // A hidden tab or a zero delta is declined at once, leaving the wheel to the caller.
    if (!isVisible() || angleDelta == 0)
        return false;
    // The position is made relative to the map box, and wheels outside the box are declined.
    const QPoint at = m_box->mapFromGlobal(globalPos);
    if (!m_box->rect().contains(at))
        return false;
    // One step per 120 units, and at least one: a delta of 360 makes 3 steps, while a fine delta
    // of 60 still makes 1.
    const int notches = std::max(1, std::abs(angleDelta) / 120);
    bool took = false;
    for (int i = 0; i < notches; ++i)
        took = m_controller->wheel(angleDelta > 0 ? 1 : -1, at) || took;
    return took;
}

// A press on the mini map goes to the controller and is consumed. Every other event continues as
// usual.
bool MapsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mini && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        common::runGuarded([this, at] { m_controller->miniMapClicked(at); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// While this tab is shown, the controller keeps target 1 active.
void MapsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    common::runGuarded([this] { m_controller->setActive(1, true); });
}

// Hiding the tab turns drawing of target 1 off.
void MapsTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    common::runGuarded([this] { m_controller->setActive(1, false); });
}

}  // namespace views_ui
