// TMainForm: the main window. It owns the shared state and the tabs, runs the
// start-up sequence, the timers and the shutdown order, and wires the modules.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>

#include "app/sequence.h"
#include "app/shellstate.h"
#include "common/clock.h"
#include "common/paths.h"
#include "net/settings.h"

class QAbstractButton;
class QDialog;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;

namespace knowledge {
class KnowledgeBase;
}
namespace mining {
class MiningController;
}
namespace mining_ui {
class MiningTab;
}
namespace knowledge_ui {
class KnowledgeTab;
}
namespace net {
class Network;
}
namespace net_ui {
class ChatTab;
class ContactsTab;
}  // namespace net_ui

namespace views {
class BaseGraph;
class DayStatistics;
class Diary;
class NodePyramid;
class TownLinks;
class WorldTowns;
}  // namespace views
namespace views_ui {
class ChartsTab;
class GraphView;
class MapsTab;
}  // namespace views_ui

namespace platform {
class GlobalAtoms;
class KeyState;
class RunMarker;
class SoundOutput;
}  // namespace platform

namespace app {

class ChatDiary;
class ConsoleTab;
class QueuedTones;

using Identity = net::Identity;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    struct Options
    {
        const common::Clock* clock = nullptr;  // default: the system clock
        QString firstArgument;  // the first command-line argument
        platform::GlobalAtoms* atoms = nullptr;  // default: the user's marker table
        bool trayAllowed = true;  // tests may keep the window out of the tray
        platform::SoundOutput* sound = nullptr;  // every tone of the program; default: silence
        QString serventHost;  // --servent: the base servent for this run (empty: the default)
        quint16 serventPort = 0;  // its port (0: the server port)
    };

    explicit TMainForm(const Options& options, QWidget* parent = nullptr);
    ~TMainForm() override;

    ShellState& shell() { return m_shell; }
    const common::Clock& clock() const { return m_clock; }
    net::Network& network() const { return *m_network; }
    net_ui::ChatTab* chatTab() const { return m_chatTab; }
    net_ui::ContactsTab* contactsTab() const { return m_contactsTab; }
    mining::MiningController& mining() const { return *m_mining; }
    mining_ui::MiningTab* miningTab() const { return m_miningTab; }
    const Identity& identity() const { return m_identity; }
    // The login sets the identity.
    Identity& identity() { return m_identity; }
    QTabWidget* PageControl2 = nullptr;
    ConsoleTab* console() const { return m_console; }
    knowledge::KnowledgeBase& knowledgeBase() { return *m_kb; }
    knowledge_ui::KnowledgeTab* knowledgeTab() const { return m_knowledgeTab; }
    // The secondary windows the menus show, created by the program entry after this one.
    struct MenuWindows
    {
        QDialog* dirEditForm = nullptr;  // TDirEditForm
        QDialog* about = nullptr;  // TAboutF
        QDialog* parametrs = nullptr;  // TParametrs
        QDialog* autorization = nullptr;  // TAutorization
        QDialog* geolocate = nullptr;  // TGeolocate, opened by the maps tab
    };
    void setMenuWindows(const MenuWindows& windows);
    // Today's counters: the chat, infoblock, peer and mining modules advance them.
    views::DayStatistics& dayStats() { return *m_dayStats; }
    // The diary; the chat's diary mode saves its entries here.
    views::Diary& diary() { return *m_diary; }
    views_ui::ChartsTab* chartsTab() const { return m_chartsTab; }
    // The towns: the registration window's lists and the chat's town rooms read them.
    const views::WorldTowns& worldTowns() const { return *m_towns; }
    views_ui::MapsTab* mapsTab() const { return m_mapsTab; }
    // The knowledge base's graph ("Граф базы" on F1) and the contacts tab's node pyramid.
    views::BaseGraph& graph() { return *m_graph; }
    views_ui::GraphView* graphView() const { return m_graphView; }
    views::NodePyramid& pyramid() { return *m_pyramid; }
    QTimer* timer(const QString& name) const;
    const Sequence& startup() const { return m_startup; }
    platform::SoundOutput& sound() const { return *m_options.sound; }
    const Sequence& shutdownOrder() const { return m_shutdown; }
    uint32_t ctq() const { return m_ctq; }
    uint32_t quantumOfDay() const { return m_quantumOfDay; }

    // Rebuilds the caption from the shell state (the login calls it after AdminMode changes).
    void updateCaption();
    // Window frame: menu, 32-pixel tabs and a sizeable border, or none of them.
    void setFrameVisible(bool visible);
    bool isInTray() const { return m_inTray; }
    void restoreFromTray();
    void showAbout();  // TAboutF, modal

    // Closing the window runs the shutdown order once; its steps call these hooks.
    Sequence& shutdownSteps() { return m_shutdown; }
    // What shutdown saves, only while the save toggle SpeedButton76 is down.
    Sequence& exitSaves() { return m_exitSaves; }

signals:
    // Every base-timer tick, after BaseTick advanced (for the mining and chat modules).
    void baseTick(quint16 tick);
    // Every minute tick (Timer4), before the charts sample the minute: the network
    // module refreshes its node grids' ages here and reports the peers online to dayStats().
    void minuteTick();
    // The tray item "Генерировать хеши" asks to switch generation on or off.
    void generationToggleRequested(bool on);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void buildMenus();
    void buildTabs();
    void buildTimers();
    void buildTray();
    void declareStartup();
    void declareShutdown();
    void runStartup();
    void minimiseToTray();

    void BaseTimerTimer();
    void Timer3Timer();
    void showChannelAges(quint32 ctq);
    void Timer2Timer();
    // The form's wheel handler: the map's part first (the base graph's part follows it).
    void FormMouseWheel(QWheelEvent* event);

    const common::Clock& m_clock;
    Options m_options;
    ShellState m_shell;
    Identity m_identity;
    uint32_t m_ctq = 0;
    uint32_t m_quantumOfDay = 0;
    bool m_startupRequest = true;

    std::unique_ptr<platform::GlobalAtoms> m_ownAtoms;
    std::unique_ptr<platform::SoundOutput> m_ownSound;
    std::unique_ptr<platform::RunMarker> m_runMarker;
    platform::KeyState* m_keys = nullptr;

    Sequence m_startup;
    Sequence m_shutdown;
    Sequence m_exitSaves;
    bool m_shutDown = false;

    std::unique_ptr<knowledge::KnowledgeBase> m_kb;
    knowledge_ui::KnowledgeTab* m_knowledgeTab = nullptr;
    std::unique_ptr<net::Network> m_network;
    net_ui::ChatTab* m_chatTab = nullptr;
    std::unique_ptr<views::DayStatistics> m_dayStats;
    std::unique_ptr<views::Diary> m_diary;
    views_ui::ChartsTab* m_chartsTab = nullptr;
    std::unique_ptr<views::BaseGraph> m_graph;
    views_ui::GraphView* m_graphView = nullptr;
    std::unique_ptr<views::NodePyramid> m_pyramid;
    net_ui::ContactsTab* m_contactsTab = nullptr;
    std::unique_ptr<QueuedTones> m_miningTones;
    std::unique_ptr<mining::MiningController> m_mining;
    mining_ui::MiningTab* m_miningTab = nullptr;
    std::unique_ptr<views::WorldTowns> m_towns;
    std::unique_ptr<views::TownLinks> m_townLinks;
    views_ui::MapsTab* m_mapsTab = nullptr;
    std::unique_ptr<ChatDiary> m_chatDiary;
    ConsoleTab* m_console = nullptr;
    QPointer<QDialog> m_dirEditForm;
    QPointer<QDialog> m_parametrs;
    QPointer<QDialog> m_autorization;
    QPointer<QDialog> m_about;
    QList<QAction*> m_menuEntries;
    QList<QAbstractButton*> m_frameToggles;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* N10 = nullptr;
    bool m_inTray = false;
    bool m_generationOn = false;
    std::vector<QTimer*> m_timers;
};

}  // namespace app
