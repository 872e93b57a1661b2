// TMainForm: start-up sequence, timers, tray, frame toggle and shutdown order.
#include "app/mainform.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/chatdiary.h"
#include "app/consoletab.h"
#include "app/miningwiring.h"
#include "common/dates.h"
#include "common/errors.h"
#include "common/guard.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/knowledgetab.h"
#include "mining/miningcontroller.h"
#include "mining/ui/miningtab.h"
#include "net/chatgrids.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "net/ui/contactstab.h"
#include "platform/keystate.h"
#include "platform/runmarker.h"
#include "platform/sound.h"
#include "views/basegraph.h"
#include "views/daystats.h"
#include "views/diary.h"
#include "views/draw/pyramidpainter.h"
#include "views/pyramid.h"
#include "views/townlinks.h"
#include "views/towns.h"
#include "views/ui/chartstab.h"
#include "views/ui/graphview.h"
#include "views/ui/mapmodels.h"
#include "views/ui/mapstab.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this file-scope function,
// which the constructor calls; it registers the norvane resources that the icon path below reads.
static void initResources() { Q_INIT_RESOURCE(norvane); }

namespace app {

// An injected clock replaces the system clock, and every module built below receives this same
// clock.
TMainForm::TMainForm(const Options& options, QWidget* parent)
    : QMainWindow(parent), m_clock(options.clock ? *options.clock : common::systemClock()), m_options(options)
{
    initResources();
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(kMainFormCaption);
    setWindowIcon(QIcon(QStringLiteral(":/norvane/norvane.png")));
    // When no atoms or sound output are supplied, the window owns defaults, and m_options is
    // pointed at them, so every later use goes through m_options alone.
    if (!m_options.atoms) {
        m_ownAtoms = std::make_unique<platform::GlobalAtoms>();
        m_options.atoms = m_ownAtoms.get();
    }
    if (!m_options.sound) {
        m_ownSound = std::make_unique<platform::SilentSoundOutput>();
        m_options.sound = m_ownSound.get();
    }
    // The run marker needs the atoms and the network needs the sound, so both fallbacks have to be
    // in place before these lines.
    m_runMarker = std::make_unique<platform::RunMarker>(*m_options.atoms);
    m_kb = std::make_unique<knowledge::KnowledgeBase>(m_clock);
    m_network = std::make_unique<net::Network>(*m_options.sound, m_identity, m_clock);
    // The network receives a pointer into the knowledge base's table, so the knowledge base is
    // created first.
    m_network->setInfoblockTable(&m_kb->table());
    m_dayStats = std::make_unique<views::DayStatistics>(m_clock);
    m_diary = std::make_unique<views::Diary>(*m_dayStats, m_clock);
    m_miningTones = std::make_unique<QueuedTones>(m_network->tones());
    // Mining plays its tones through the queued wrapper around the network's tone player.
    m_mining = std::make_unique<mining::MiningController>(*m_miningTones, m_clock, m_options.atoms);
    m_towns = std::make_unique<views::WorldTowns>();
    m_townLinks = std::make_unique<views::TownLinks>();
    m_graph = std::make_unique<views::BaseGraph>();
    m_pyramid = std::make_unique<views::NodePyramid>();
    m_keys = new platform::KeyState(this);

    // The order matters: the tabs use the models created above, the timers and the tray connect to
    // the tabs and the mining controller, and the start-up steps run on all of them.
    buildMenus();
    buildTabs();
    buildTimers();
    buildTray();
    declareStartup();
    declareShutdown();
    runStartup();
    // Most of a usual screen: the knowledge tab shows catalogue, list and page side by side.
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // For example, an available area of 1920 × 1040 gives 1728 × 936, capped to 1280 × 860, while
    // 1366 × 728 gives 1229 × 655.
    resize(qMin(1280, avail.width() * 9 / 10), qMin(860, avail.height() * 9 / 10));
}

TMainForm::~TMainForm() = default;

void TMainForm::buildMenus()
{
    // Each entry's work runs behind its own error boundary.
    auto entry = [this](QMenu* menu, const char* name, const QString& text, auto work) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, common::guarded(work));
        return a;
    };
    // A QPointer reads as null when no dialog was set or the dialog has been destroyed, and the
    // entry then does nothing.
    auto showModal = [](const QPointer<QDialog>& dialog) {
        if (dialog)
            dialog->exec();
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("N1"));
    entry(file, "N2", QStringLiteral("Открыть"), [] {});
    entry(file, "N3", QStringLiteral("&Выход (Exit)"), [this] { close(); });

    QMenu* settings = menuBar()->addMenu(QStringLiteral("Настройки"));
    settings->setObjectName(QStringLiteral("N4"));
    // The member is read through this when the entry is chosen, not when the menu is built, so the
    // windows handed over later by setMenuWindows are the ones opened.
    entry(settings, "N5", QStringLiteral("Редактировать Классификатор"), [=, this] { showModal(m_dirEditForm); });
    entry(settings, "N6", QStringLiteral("Настройки"), [=, this] { showModal(m_parametrs); });
    entry(settings, "N7", QStringLiteral("Упаковать базу данных"), [this] { m_knowledgeTab->packDatabase(); });
    entry(settings, "N8", QStringLiteral("Авторизация в Системе..."), [=, this] { showModal(m_autorization); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("N9"));
    entry(help, "N11", QStringLiteral("О программе..."), [this] { showAbout(); });
    // These are the three top-level menus, which setFrameVisible hides and shows.
    m_menuEntries = {file->menuAction(), settings->menuAction(), help->menuAction()};
}

void TMainForm::buildTabs()
{
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    setCentralWidget(PageControl2);

    // The order here is the tab index: F1 is index 0 and F7 is index 6, which Timer3Timer's key
    // list relies on. Index 2, the maps, is what Timer3Timer and FormMouseWheel test for.
    const std::array<std::pair<const char*, QString>, 7> sheets = {{
        {"TS_MainBase", QStringLiteral("F1 База знаний")},
        {"TS_Kontaks", QStringLiteral("F2 Контакты")},
        {"TS_Shema", QStringLiteral("F3 Карты")},
        {"TS_Consol", QStringLiteral("F4 Чат")},
        {"TS_SNCoins", QStringLiteral("F5 Транзакции")},
        {"TabSheet36", QStringLiteral("F6 Графики")},
        {"TabSheet46", QStringLiteral("F7 Консоль")},
    }};
    // Each sheet scrolls its page instead of stretching the window past a small
    // screen: the window stays within the screen and the page scrolls when it must.
    std::array<QWidget*, 7> pages{};
    // Each tab is built as sheet, then scroll area, then page; content goes into the page's
    // layout, reached through sheet(i).
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(sheets[i].first));
        auto* scroll = new QScrollArea(sheet);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        pages[i] = new QWidget;
        auto* lay = new QVBoxLayout(pages[i]);
        lay->setContentsMargins(2, 2, 2, 2);
        scroll->setWidget(pages[i]);
        auto* sheetLay = new QVBoxLayout(sheet);
        sheetLay->setContentsMargins(0, 0, 0, 0);
        sheetLay->addWidget(scroll);
        PageControl2->addTab(sheet, sheets[i].second);
    }
    auto sheet = [pages](int i) { return pages[static_cast<std::size_t>(i)]; };

    // F1: the knowledge base.
    m_knowledgeTab = new knowledge_ui::KnowledgeTab(*m_kb, sheet(0));
    // The knowledge, maps and charts pages drop the page's 2-pixel margins.
    sheet(0)->layout()->setContentsMargins(0, 0, 0, 0);
    sheet(0)->layout()->addWidget(m_knowledgeTab);
    m_frameToggles << m_knowledgeTab->frameToggle();
    // "Граф базы" joins the knowledge base's page control; each change of its page redraws the graph.
    m_graphView = new views_ui::GraphView(*m_graph);
    QTabWidget* basePages = m_knowledgeTab->pageControl1();
    basePages->addTab(m_graphView, QStringLiteral("Граф базы"));
    connect(basePages, &QTabWidget::currentChanged, m_graphView,
            common::guarded(m_graphView, &views_ui::GraphView::DrawGraphBackground));
    // F3: the maps.
    m_mapsTab = new views_ui::MapsTab(*m_towns, *m_townLinks, *m_options.sound, sheet(2));
    sheet(2)->layout()->setContentsMargins(0, 0, 0, 0);
    sheet(2)->layout()->addWidget(m_mapsTab);
    m_frameToggles << m_mapsTab->frameToggle();
    // F4: the chat and the connection, with the chat's map picture beside them.
    m_chatTab = new net_ui::ChatTab(*m_network, sheet(3));
    {
        // The chat and the chat map panel share the width in the ratio 3 : 2.
        auto* split = new QSplitter(Qt::Horizontal, sheet(3));
        split->setObjectName(QStringLiteral("ChatMapSplitter"));
        split->addWidget(m_chatTab);
        split->addWidget(m_mapsTab->chatMapPanel());
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        sheet(3)->layout()->addWidget(split);
    }
    // The chat's "Города" mode shows the town rooms, laid out for the grid's height each time.
    m_chatTab->setTownRooms(m_mapsTab->chatTownsModel(), [rooms = m_mapsTab->chatTownsModel()](int panelHeight) {
        rooms->ShowChatTowns(panelHeight);
        return rooms->layout().widths;
    });
    connect(m_chatTab, &net_ui::ChatTab::captionRequested, this, &QWidget::setWindowTitle);
    // F2: the node picture and grids over the chat tab's peer models.
    m_contactsTab = new net_ui::ContactsTab(*m_network, *m_chatTab->peerPages(), sheet(1));
    sheet(1)->layout()->addWidget(m_contactsTab);
    // The pyramid picture is drawn at the requested size from m_pyramid, which start-up step 26
    // fills.
    m_contactsTab->addPicture(QStringLiteral("SpeedButtonPyramid"), QStringLiteral("Пирамида"),
                              [this](QSize size) { return views_draw::DrawPyramid(*m_pyramid, size); });
    // The graph's tones go through the network's player, so the window does not wait for them.
    connect(m_graphView, &views_ui::GraphView::toneRequested, this,
            [this](int frequency, int ms, int volume) { m_network->tones().play(frequency, ms, volume); });
    connect(&m_network->transfers(), &net::TransferReceiver::captionText, this, &QWidget::setWindowTitle);
    connect(&m_network->transfers(), &net::TransferReceiver::downloadLogLine, m_knowledgeTab->downloadLog(),
            &QPlainTextEdit::appendPlainText);
    // A received infoblock refreshes the knowledge base's table for it and counts toward today's
    // infoblocks.
    connect(&m_network->transfers(), &net::TransferReceiver::infoblockStored, this,
            common::guarded([this](const QString& inib) {
                m_kb->tableChanged(inib);
                m_dayStats->countInfoblock();
            }));
    // Today's infoblocks count those saved in the editor as well as those received.
    connect(&m_kb->editor(), &knowledge::EditSession::saved, this,
            common::guarded([this] { m_dayStats->countInfoblock(); }));
    connect(&m_network->chat(), &net::ChatStore::chatLineStored, this,
            common::guarded([this] { m_dayStats->countChatLine(); }));
    // F5: mining, coins and transactions.
    m_miningTab = new mining_ui::MiningTab(*m_mining, m_clock, sheet(4));
    sheet(4)->layout()->addWidget(m_miningTab);
    m_chartsTab = new views_ui::ChartsTab(*m_dayStats, *m_diary, sheet(5));
    // The chat's miniblog and diary modes write the diary's tables.
    m_chatDiary = std::make_unique<ChatDiary>(*m_diary, *m_chartsTab, m_identity);
    m_chatTab->setDiaryLink(m_chatDiary.get());
    connect(this, &TMainForm::baseTick, m_chatTab, &net_ui::ChatTab::baseTick);
    sheet(5)->layout()->setContentsMargins(0, 0, 0, 0);
    sheet(5)->layout()->addWidget(m_chartsTab);
    // A day change updates the shell's day number and rewrites the caption from it.
    connect(m_dayStats.get(), &views::DayStatistics::dayChanged, this, common::guarded([this](int dayNumber) {
                m_shell.DayNumber = dayNumber;
                updateCaption();
            }));
    m_console = new ConsoleTab(m_clock, sheet(6));
    sheet(6)->layout()->addWidget(m_console);
    // Queued, so close() and the whole shutdown sequence run from the event loop after the
    // console's signal has returned, not inside the console's own call.
    connect(m_console, &ConsoleTab::exitRequested, this, common::guarded([this] { close(); }), Qt::QueuedConnection);
    connect(m_knowledgeTab, &knowledge_ui::KnowledgeTab::logIB, m_console, &ConsoleTab::appendInfoblockLog);
    connect(&m_network->dispatcher(), &net::Dispatcher::buildText, m_console, &ConsoleTab::setBuildText);
    connect(m_chartsTab, &views_ui::ChartsTab::notice, m_console, &ConsoleTab::appendLine);
    // Publishing and the infoblock request go out on the client socket.
    m_knowledgeTab->setSender([this](const QByteArray& bytes) { return m_network->connection().send(bytes); });
    connect(&m_network->localServent(), &net::LocalServent::consoleLine, m_console, &ConsoleTab::appendLine);
    connect(m_mapsTab, &views_ui::MapsTab::notice, m_console, &ConsoleTab::appendLine);

    // Both frame toggles, the knowledge one and the maps one, drive the same setFrameVisible,
    // which then sets every toggle to match.
    for (QAbstractButton* b : m_frameToggles)
        connect(b, &QAbstractButton::toggled, this, common::guarded([this](bool down) { setFrameVisible(down); }));
}

void TMainForm::buildTimers()
{
    struct Def
    {
        const char* name;
        int interval;
        bool enabled;
    };
    // Every timer is created stopped. The enabled flag is kept as a property, and runStartup
    // starts the flagged timers after the start-up steps.
    static constexpr Def defs[] = {
        {"Timer1", 5000, false},   {"CTQ_timer", 144000, true},   {"Timer2", 500, true},
        {"Timer3", 400, true},     {"Timer5", 5, false},          {"TimerPost", 400, false},
        {"TimerChat", 200, false}, {"Timer4connect", 1000, true}, {"TimerSendHashs", 100, false},
        {"Timer4", 60000, true},   {"BaseTimer", 100, true},      {"Timer6", 10, false},
    };
    for (const Def& d : defs) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(d.name));
        t->setInterval(d.interval);
        t->setProperty("enabledAtStart", d.enabled);
        m_timers.push_back(t);
    }
    // The names passed to timer() have to match this table; an unknown name gives nullptr.
    connect(timer(QStringLiteral("BaseTimer")), &QTimer::timeout, this,
            common::guarded(this, &TMainForm::BaseTimerTimer));
    connect(timer(QStringLiteral("Timer3")), &QTimer::timeout, this, common::guarded(this, &TMainForm::Timer3Timer));
    connect(timer(QStringLiteral("Timer2")), &QTimer::timeout, this, common::guarded(this, &TMainForm::Timer2Timer));
    // Some timers are handed to the modules that drive them rather than connected here.
    m_network->connection().useTimer(timer(QStringLiteral("Timer4connect")));
    // Timer4 fires every 60 s: it emits minuteTick, then refreshes the node grid, the online count
    // and the charts, in that order.
    connect(timer(QStringLiteral("Timer4")), &QTimer::timeout, this, common::guarded([this] {
                emit minuteTick();
                // The peers check of the network: ages in the node grid, and the nodes online counted for today.
                m_network->peers().RefreshNodeGrid();
                m_dayStats->setPeersOnline(m_network->peers().NodeCount());
                m_chartsTab->Timer4Timer();
            }));
    m_network->localServent().useTimer(timer(QStringLiteral("TimerChat")));
    // Timer3 also serves the contacts tab's keys.
    m_contactsTab->setKeyTimer(timer(QStringLiteral("Timer3")));
    wireMining(*this, *m_mining, *m_network);
    // The quantum tick belongs to mining; the day statistics take its work time, samples and redraws.
    connect(m_mining.get(), &mining::MiningController::workSecondsAdded, this,
            common::guarded([this](int seconds) { m_dayStats->addWorkSeconds(seconds); }));
    connect(m_mining.get(), &mining::MiningController::ctqSampleDue, this,
            common::guarded([this] { m_dayStats->writeCtqSample(m_network->dispatcher().lastMessageNumber()); }));
    connect(m_mining.get(), &mining::MiningController::quantumTicked, this, common::guarded([this](quint32 ctq) {
                showChannelAges(ctq);
                m_chartsTab->quantumTick();
            }));
    connect(m_mining.get(), &mining::MiningController::hashesFound, this,
            common::guarded([this](int n) { m_dayStats->countFoundHashes(n); }));
    m_graphView->useTimer(timer(QStringLiteral("Timer6")));
}

// A linear search by object name over the twelve timers; it returns nullptr when no timer has the
// name.
QTimer* TMainForm::timer(const QString& name) const
{
    for (QTimer* t : m_timers)
        if (t->objectName() == name)
            return t;
    return nullptr;
}

void TMainForm::buildTray()
{
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N10 = PopupMenu2->addAction(QStringLiteral("Генерировать хеши"));
    N10->setObjectName(QStringLiteral("N10"));
    // The new state is the opposite of the mining controller's button, not of m_generationOn, so
    // the toggle follows the controller even when generation was switched elsewhere;
    // controlsChanged then sets the text again from the controller.
    connect(N10, &QAction::triggered, this, common::guarded([this] {
                m_generationOn = !m_mining->generationButtonDown();
                N10->setText(m_generationOn ? QStringLiteral("Отключить генерацию хешей")
                                            : QStringLiteral("Генерировать хеши"));
                emit generationToggleRequested(m_generationOn);
            }));
    connect(m_mining.get(), &mining::MiningController::controlsChanged, this, common::guarded([this] {
                N10->setText(m_mining->generationButtonDown() ? QStringLiteral("Отключить генерацию хешей")
                                                              : QStringLiteral("Генерировать хеши"));
            }));
    QAction* about = PopupMenu2->addAction(QStringLiteral("О программе"));
    about->setObjectName(QStringLiteral("N12"));
    connect(about, &QAction::triggered, this, common::guarded([this] { showAbout(); }));
    QAction* quit = PopupMenu2->addAction(QStringLiteral("Выход из программы"));
    quit->setObjectName(QStringLiteral("N13"));
    connect(quit, &QAction::triggered, this, common::guarded([this] { close(); }));

    // The tray icon starts hidden: minimiseToTray shows it and restoreFromTray hides it.
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setToolTip(kMainFormCaption);
    m_tray->setContextMenu(PopupMenu2);
    connect(m_tray, &QSystemTrayIcon::activated, this, common::guarded([this](QSystemTrayIcon::ActivationReason r) {
                // Left click or double click restores; the right click's menu is the tray's own.
                if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                    restoreFromTray();
            }));
}

void TMainForm::declareStartup()
{
    // Steps are numbered 1 to 29. Several works can share a number (6, 7, 19, 24, 29), and numbers
    // 8, 12, 15 and 17 are declared with no work; 8 and 12 carry a note on where that work
    // happens.
    Sequence& s = m_startup;
    s.declare(1, QStringLiteral("map view set-up"));
    s.add(1, [this] {
        const QScreen* sc = screen();
        // Without a screen, the map view is set up for 1280 × 1024.
        m_mapsTab->setupView(sc ? sc->size() : QSize(1280, 1024));
    });
    s.declare(2, QStringLiteral("calendar time scale"));
    s.add(2, [this] { m_chartsTab->DrawTimeScale(); });
    s.declare(3, QStringLiteral("chat channel selectors"));
    s.add(3, [this] { m_chatTab->fillChannelSelectors(); });
    s.declare(4, QStringLiteral("run marker"));
    s.add(4, [this] { m_runMarker->publish(); });
    s.declare(5, QStringLiteral("run mode text"));
    // The run mode text is derived from the first command-line argument and the admin flag as they
    // stand at start-up.
    s.add(5, [this] { m_shell.RunModeText = runModeText(m_options.firstArgument, m_shell.AdminMode); });
    s.declare(6, QStringLiteral("initial view state, channel tables, infoblock type list"));
    s.add(6, [this] {
        m_network->chat().channels().InitChannelTable();
        m_chatTab->prepareChannelView();
    });
    s.add(6, [this] { m_knowledgeTab->fillTypeList(); });
    s.add(6, [this] { m_mining->initialSettings(); });
    s.declare(7, QStringLiteral("best hash and hash pictures, base graph"));
    s.add(7, [this] { m_mining->layOutPictures(); });
    s.add(7, [this] {
        // The graph model takes the graph view's size at this point, which is before the
        // constructor's final resize.
        m_graph->BuildGraphModel(m_graphView->size(), *QRandomGenerator::global());
        m_graphView->DrawGraphBackground();
    });
    s.declare(8, QStringLiteral("random seed"));  // the modules seed their own generators
    s.declare(9, QStringLiteral("day number and caption"));
    s.add(9, [this] {
        m_shell.DayNumber = common::DayNumber(m_clock.now());
        updateCaption();
    });
    s.declare(10, QStringLiteral("CTQ number"));
    s.add(10, [this] {
        const QDateTime now = m_clock.now();
        // The CTQ number and the quantum of the day are taken from the same instant.
        m_ctq = common::ctqNumber(now);
        m_quantumOfDay = common::quantumOfDay(now);
        m_mining->computeCtq();
    });
    s.declare(11, QStringLiteral("chart settings"));
    s.add(11, [this] { m_chartsTab->setInitialChartSettings(); });
    s.declare(12, QStringLiteral("minimise routing"));  // changeEvent catches every minimise
    s.declare(13, QStringLiteral("version text"));
    s.add(13, [this] { m_console->setVersionText(kVersionText); });
    s.declare(14, QStringLiteral("network defaults"));
    // These are the --servent host and port from the command line, empty and 0 when the option was
    // not given.
    s.add(14, [this] { m_network->applyDefaults(m_options.serventHost, m_options.serventPort); });
    s.declare(15, QStringLiteral("hash generation panel"));
    s.declare(16, QStringLiteral("version log"));
    s.add(16, [this] { m_console->loadVersionsLog(); });
    s.declare(17, QStringLiteral("best hash text"));
    s.declare(18, QStringLiteral("first tab"));
    s.add(18, [this] {
        PageControl2->setTabVisible(1, true);
        PageControl2->setCurrentIndex(0);
    });
    s.declare(19, QStringLiteral("grid headers and widths"));
    s.add(19, [this] { m_knowledgeTab->setupGrids(); });
    s.add(19, [this] { m_chartsTab->setupGrids(); });
    s.add(19, [this] { m_mapsTab->setupGrids(); });
    s.declare(20, QStringLiteral("nickname"));
    // The identity's nickname is set to a fixed value at start-up; the login window later passes
    // identity.Nickname to the chat.
    s.add(20, [this] { m_identity.Nickname = QStringLiteral("0000000000000001"); });
    s.declare(21, QStringLiteral("console greeting"));
    s.add(21, [this] { m_console->greet(); });
    s.declare(22, QStringLiteral("chat log"));
    // The chat log is loaded here and again in step 24.
    s.add(22, [this] { m_network->chat().LoadChatLog(); });
    s.declare(23, QStringLiteral("hash statistics level"));
    s.add(23, [this] { m_mining->resetLevel(); });
    s.declare(24, QStringLiteral("data loaders"));
    s.add(24, [this] {
        // Within step 24, only the day statistics, the towns and the map pictures are guarded; a
        // throw from any other loader ends start-up at that point.
        m_knowledgeTab->loadCategoryCaptions();
        // A day file that fails is reported and start-up goes on with the knowledge base.
        common::runGuarded([this] { m_chartsTab->LoadDayStats(m_shell.DayNumber); });
        m_knowledgeTab->openTable();
        m_knowledgeTab->fillList();
        m_network->chat().LoadChatLog();  // read again before the chat view is filled
        m_network->ring().RebuildVirtualPeers();
        // A town list that fails is reported; the map opens with what was read.
        common::runGuarded([this] { m_mapsTab->LoadTowns(); });
        common::runGuarded([this] { m_mapsTab->loadMapPictures(); });
    });
    // The hash pictures are laid out again after the data loaders, having first been laid out in
    // step 7.
    s.add(24, [this] { m_mining->layOutPictures(); });  // the hash pictures
    s.declare(25, QStringLiteral("RAM disk box"));
    s.add(25, [this] { m_mining->checkRamDisk(QDir::currentPath()); });
    s.declare(26, QStringLiteral("node pyramid"));
    s.add(26, [this] { m_pyramid->BuildPyramid(*QRandomGenerator::global()); });
    s.declare(27, QStringLiteral("knowledge base first page"));
    s.add(27, [this] { m_knowledgeTab->activateFirstPage(); });
    s.declare(28, QStringLiteral("infoblock list and journal columns"));
    s.add(28, [this] { m_knowledgeTab->setListProportions(); });
    s.declare(29, QStringLiteral("hash files and contacts grid"));
    s.add(29, [this] { m_mining->loadFiles(); });
    s.add(29, [this] { m_contactsTab->setupGrids(); });
}

void TMainForm::declareShutdown()
{
    // The order matters: the marker goes first, hash generation stops before any save, the sockets
    // close before saving, and the tables close only after the saves have used them.
    Sequence& s = m_shutdown;
    s.declare(1, QStringLiteral("delete the run marker"));
    s.add(1, [this] { m_runMarker->remove(); });
    s.declare(2, QStringLiteral("stop hash generation"));
    // The thread stops at a safe point before anything is saved, so the saved key
    // counter and table agree.
    s.add(2, [this] { m_mining->stopGeneration(10000); });
    s.declare(3, QStringLiteral("close the sockets"));
    s.add(3, [this] { m_network->connection().closeForShutdown(); });
    s.declare(4, QStringLiteral("save hash results, chat log, day and blog exports"));
    s.add(4, [this] {
        // The exit saves run only when the knowledge tab's saveOnExit returns true, and each
        // failing save is handed to reportError.
        if (m_knowledgeTab->saveOnExit())
            m_exitSaves.runAll([](const std::exception& e) { common::reportError(e); });
    });
    s.declare(5, QStringLiteral("close the tables"));
    s.add(5, [this] { m_chartsTab->closeTables(); });
    s.add(5, [this] { m_knowledgeTab->closeTables(); });

    // A second sequence, run from shutdown step 4.
    Sequence& saves = m_exitSaves;
    saves.declare(1, QStringLiteral("unsaved hash results"));
    saves.add(1, [this] { m_mining->saveUnsavedTable(); });
    saves.declare(2, QStringLiteral("hash statistics"));
    saves.add(2, [this] { m_mining->saveHashState(); });
    saves.declare(3, QStringLiteral("chat log"));
    saves.add(3, [this] {
        m_network->chat().SaveChatLog();
        // After the chat log is saved, the window title shows the list of chat logs.
        setWindowTitle(m_network->chat().ListChatLogs());
    });
    saves.declare(4, QStringLiteral("day records export"));
    saves.add(4, [this] { m_chartsTab->exportDays(); });
    saves.declare(5, QStringLiteral("blog files export"));
    saves.add(5, [this] { m_chartsTab->exportBlogFiles(); });
    saves.declare(6, QStringLiteral("blocks.dat"));
    saves.add(6, [this] { m_mining->saveBlockState(); });
}

void TMainForm::runStartup()
{
    // A throw from any step reaches the catch below, and the timers start either way.
    try {
        m_startup.run();
    } catch (const std::exception& e) {
        // The remaining steps are skipped; the window opens with what is ready.
        common::reportError(e);
    }
    for (QTimer* t : m_timers)
        if (t->property("enabledAtStart").toBool())
            t->start();
}

void TMainForm::updateCaption() { setWindowTitle(mainCaption(m_shell)); }

// Every 100 ms the base tick advances and is passed to the chat tab through baseTick.
void TMainForm::BaseTimerTimer()
{
    m_shell.BaseTick = nextBaseTick(m_shell.BaseTick);
    emit baseTick(m_shell.BaseTick);
}

void TMainForm::Timer3Timer()
{
    // Index i of this list is tab i, so F1 opens the knowledge base and F4 the chat.
    static constexpr int keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7};
    int page = -1;
    // For example, with F2 and F5 both pressed since the last tick, page ends as 4 and the F5 tab
    // opens.
    for (int i = 0; i < 7; ++i)
        if (m_keys->pressedSinceLastQuery(keys[i]))
            page = i;  // the last in order wins
    if (page >= 0)
        PageControl2->setCurrentIndex(page);
    // The map keys count while the maps tab is on screen, the graph's while the graph is. Each
    // key is asked once a tick, so both readers of the same key see the same press.
    QHash<int, bool> asked;
    const auto pressed = [this, &asked](int key) {
        auto it = asked.constFind(key);
        if (it == asked.constEnd())
            it = asked.insert(key, m_keys->pressedSinceLastQuery(key));
        return it.value();
    };
    // The maps tab gets true only while it is the current tab (index 2); the graph view also gets
    // whether Shift is held.
    m_mapsTab->Timer3Timer(PageControl2->currentIndex() == 2, pressed);
    m_graphView->pollKeys(pressed, m_keys->isDown(Qt::Key_Shift));
}

// The quantum tick's ages of channels 1..16 in the channel grid: quanta since each one's last line.
void TMainForm::showChannelAges(quint32 ctq)
{
    net::ChatStore& chat = m_network->chat();
    for (int channel = 1; channel <= 16; ++channel) {
        const double last = chat.channelLastTime(channel);
        // A channel whose last time is 0 has had no line yet and is skipped.
        if (last == 0)
            continue;
        // A row of 0 is treated as no row and left alone. The age is computed in 64 bits: with ctq
        // 1000 and a last line in quantum 990, the age shown is 10.
        if (const int row = m_chatTab->channelModel()->rowOfEntry(chat.channels().entryOf(channel)))
            m_chatTab->channelModel()->setAgeText(
                row, QString::number(static_cast<qint64>(ctq) - mining::MiningController::quantumOf(last)));
    }
}

// Wheel turns that no control of the window took: the map's part first, then the graph's.
void TMainForm::FormMouseWheel(QWheelEvent* event)
{
    const QPoint at = event->globalPosition().toPoint();
    const int delta = event->angleDelta().y();
    // The map's part runs only on the maps tab and accepts the event when it used the wheel; the
    // graph's part runs in any case.
    if (PageControl2->currentIndex() == 2 && m_mapsTab->FormMouseWheel(at, delta))
        event->accept();
    m_graphView->FormMouseWheel(at, delta);  // acts only over the graph on screen
}

void TMainForm::wheelEvent(QWheelEvent* event)
{
    // The event stays ignored unless the map's part accepts it.
    event->ignore();
    common::runGuarded([&] { FormMouseWheel(event); });
}

void TMainForm::Timer2Timer()
{
    // Timer2 runs once: its first tick, 500 ms after start-up, stops it and loads the catalogue.
    timer(QStringLiteral("Timer2"))->stop();
    m_knowledgeTab->loadCatalogue();
}

void TMainForm::setMenuWindows(const MenuWindows& windows)
{
    m_dirEditForm = windows.dirEditForm;
    m_about = windows.about;
    m_parametrs = windows.parametrs;
    m_autorization = windows.autorization;
    // The geolocation window goes to the maps tab, not to a member of this window.
    m_mapsTab->setGeolocateWindow(windows.geolocate);
}

void TMainForm::setFrameVisible(bool visible)
{
    for (QAction* a : m_menuEntries)
        a->setVisible(visible);
    // Without the frame, the tab bar shrinks to 1-pixel tabs instead of disappearing.
    PageControl2->tabBar()->setStyleSheet(visible ? QStringLiteral("QTabBar::tab { height: 32px; }")
                                                  : QStringLiteral("QTabBar::tab { height: 1px; }"));
    const bool wasVisible = isVisible();
    // Changing window flags hides a visible window in Qt, so the window is shown again when it was
    // on screen.
    setWindowFlag(Qt::FramelessWindowHint, !visible);
    if (wasVisible)
        show();
    for (QAbstractButton* b : m_frameToggles) {
        // Signals are blocked so that setting the toggles does not call setFrameVisible again;
        // pressing one toggle thus also sets the other to match.
        const QSignalBlocker block(b);
        b->setChecked(visible);
    }
}

void TMainForm::showAbout()
{
    // Does nothing while m_about is null, that is, until setMenuWindows has given an about window.
    if (m_about)
        m_about->exec();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Queued, so minimiseToTray runs after the state change has finished; it checks the state
    // again in case the window was restored in between.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QMetaObject::invokeMethod(this, common::guarded(this, &TMainForm::minimiseToTray), Qt::QueuedConnection);
}

void TMainForm::minimiseToTray()
{
    if (!m_options.trayAllowed || !QSystemTrayIcon::isSystemTrayAvailable() || !(windowState() & Qt::WindowMinimized))
        return;  // no tray here: an ordinary minimised window
    m_tray->show();
    m_inTray = true;
    hide();
}

void TMainForm::restoreFromTray()
{
    m_tray->hide();
    m_inTray = false;
    // Only the minimised bit is cleared, so a window that was minimised while maximised comes back
    // maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    common::runGuarded([this] {
        // No control keeps keyboard focus when the window appears.
        if (QWidget* f = focusWidget())
            f->clearFocus();
    });
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    common::runGuarded([this] {
        // Every resize refits the knowledge base's grids and list columns, and the maps' grids, to
        // the new size.
        m_knowledgeTab->setupGrids();
        m_knowledgeTab->setListProportions();
        m_mapsTab->setupGrids();
    });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The window closes even when a step fails: each failure is reported on its own.
    event->accept();
    // m_shutDown makes shutdown run once: a second close, for example from the menu after the
    // tray, is accepted and returns at once.
    if (m_shutDown)
        return;
    m_shutDown = true;
    common::runGuarded([this] {
        // Timers stop first, so none ticks during or after the shutdown steps.
        for (QTimer* t : m_timers)
            t->stop();
        m_shutdown.runAll([](const std::exception& e) { common::reportError(e); });
        m_tray->hide();
    });
}

}  // namespace app
