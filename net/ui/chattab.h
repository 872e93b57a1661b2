// ChatTab: the sheet "F4 Чат": the modes, the log with its feed and memos, the input, the
// channel grid, the connection controls, the peer grids and the service buttons. The chat
// view and the input rules hold the state; this class lays them out and wires them.
#pragma once

#include <functional>

#include <QWidget>
#include <array>
#include <memory>

#include "net/chatinput.h"

class QAbstractItemModel;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;

namespace net {
class ChannelGridModel;
class ChatSearch;
class ChatSearchHits;
class ChatView;
class DiaryLink;
class MiniblogModel;
class Network;
struct ReceivedLine;
}  // namespace net

namespace net_ui {

class ChannelGrid;
class ChatInputPanel;
class ChatLog;
class ChatMemos;
class ChatModeBar;
class ChatSearchBar;
class ConnectionBar;
class PeerPages;

class ChatTab : public QWidget
{
    Q_OBJECT
public:
    explicit ChatTab(net::Network& network, QWidget* parent = nullptr);
    ~ChatTab() override;

    ChatLog* chatLog() const { return m_chatLog; }
    ConnectionBar* connectionBar() const { return m_connectionBar; }
    PeerPages* peerPages() const { return m_peerPages; }
    ChatModeBar* modeBar() const { return m_modeBar; }
    ChatSearchBar* searchBar() const { return m_searchBar; }
    net::ChatSearch& search() { return *m_search; }
    ChatMemos* memos() const { return m_memos; }
    ChatInputPanel* inputPanel() const { return m_inputPanel; }
    ChannelGrid* grid() const { return m_grid; }
    net::ChatView& view() { return *m_view; }
    net::ChatInput& input() { return *m_input; }
    net::ChannelGridModel* channelModel() const { return m_channelModel; }
    net::MiniblogModel* miniblogModel() const { return m_miniblogModel; }
    // The room grid of the "Города" mode, and the step that lays the rooms out for
    // the grid panel's height in pixels and gives the column widths (0: left as is).
    using TownRoomLayout = std::function<QList<int>(int panelHeight)>;
    void setTownRooms(QAbstractItemModel* rooms, TownRoomLayout layOut);  // rooms not null
    QAbstractItemModel* townRooms() const { return m_townRooms; }

    // The diary the miniblog and diary modes write to and list.
    void setDiaryLink(net::DiaryLink* diary) { m_diary = diary; }

    // Start-up: the channel selectors filled, the list code 255; the feed cleared and the grid built.
    void fillChannelSelectors();
    void prepareChannelView();
    // The base timer's tick (ages the feed every 4 seconds).
    void baseTick(quint16 tick);
    // The login: the nickname label, the five nickname buttons, the account list, the admin's grid.
    void setNickName(const QString& nickname);
    void setNicknameButtons(const QStringList& logins);
    void setAccountList(const QStringList& logins);
    void setAdminMode(bool admin);
    // The colour scheme's background and text for ChatLog, Memo13, the node grid and PostStr.
    void applySchemeColours(const QColor& background, const QColor& text);

    // A grid click on row `row` (1-based) while the grid lists the channels.
    void StringGrid8SelectCell(int row);
    // The connection is up: row 1 is selected and its channel's history shown.
    void showOnConnect();
    // Draws what the received lines have changed: the feed and the memos. Lines arrive in bursts;
    // they are drawn once the burst has been read (or now, when called).
    void flushView();
    void chooseMode(net::ChatMode mode);
    // Ctrl+F: the search field opens with the focus (and searches its text again); Esc closes it.
    void openSearch();
    void closeSearch();

    // The input box and the memo as the other modules have known them.
    QPlainTextEdit* PostStr = nullptr;
    QLabel* Label57 = nullptr;
    QPlainTextEdit* Memo13 = nullptr;
    QLabel* Panel86 = nullptr;  // "000 / 000"
    QFrame* MiniblogPanel = nullptr;
    QPushButton* Button12 = nullptr;  // "коннект"
    QPushButton* Button6 = nullptr;  // "Строка"
    QPushButton* BitBtn2 = nullptr;  // "Загрузить НОВЫЙ EXE файл"
    QComboBox* ComboBox19 = nullptr;  // the accounts
    std::array<QToolButton*, 5> nicknameButtons{};  // SpeedButton17, 91, 92, 100, 104

signals:
    // The main window's caption is to show this text.
    void captionRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    void wire();
    void received(const net::ReceivedLine& line);
    void scheduleFlush();
    void saveLog();
    void showHelp();
    void saveDiaryEntry(const QStringList& lines);
    void refreshMiniblogs();
    void showTownRooms();
    void showGrid(net::GridList list);
    void placeMemoPanel(bool force = false);
    void setMemoPanelShown(bool shown);
    void runSearch();
    void stepSearch(int step);
    void showSearchHit();

    net::Network& m_network;
    std::unique_ptr<net::ChatView> m_view;
    std::unique_ptr<net::ChatInput> m_input;
    std::unique_ptr<net::ChatSearch> m_search;
    net::ChatSearchHits* m_searchHits = nullptr;  // the hit list's model over m_search
    net::ChannelGridModel* m_channelModel = nullptr;
    net::MiniblogModel* m_miniblogModel = nullptr;
    QAbstractItemModel* m_townRooms = nullptr;
    TownRoomLayout m_layOutTownRooms;
    net::DiaryLink* m_diary = nullptr;
    net::GridList m_gridList = net::GridList::Channels;

    ChatModeBar* m_modeBar = nullptr;
    ChatSearchBar* m_searchBar = nullptr;
    ChatLog* m_chatLog = nullptr;
    ChatMemos* m_memos = nullptr;
    QSplitter* m_logSplit = nullptr;
    ChatInputPanel* m_inputPanel = nullptr;
    ChannelGrid* m_grid = nullptr;
    ConnectionBar* m_connectionBar = nullptr;
    PeerPages* m_peerPages = nullptr;
    QLabel* m_miniblogNote = nullptr;
    bool m_memoPanelShown = true;
    bool m_feedDirty = false;
    std::array<QStringList, 4> m_pendingMemo;
    QTimer* m_flushTimer = nullptr;
    int m_memoPlacement = 0;  // 1 above the log, 2 at its right; 0 not placed yet
};

}  // namespace net_ui
