// ChatTab: lays out the chat sheet and wires the chat view, the input rules and the network.
#include "net/ui/chattab.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "common/errors.h"
#include "common/guard.h"
#include "net/chatgrids.h"
#include "net/chatsearch.h"
#include "net/chatview.h"
#include "net/network.h"
#include "net/protocol.h"
#include "net/ui/channelgrid.h"
#include "net/ui/chatinputpanel.h"
#include "net/ui/chatlog.h"
#include "net/ui/chatmemos.h"
#include "net/ui/chatmodebar.h"
#include "net/ui/chatsearchbar.h"
#include "net/ui/connectionbar.h"
#include "net/ui/peerpages.h"
#include "net/ui/widgetkit.h"

namespace net_ui {
namespace {

// Copies a fixed array of column widths into the QList that ChannelGrid::showList takes.
template<size_t N>
QList<int> widths(const std::array<int, N>& w)
{
    return QList<int>(w.begin(), w.end());
}

// The chat area up to this width shows the memos above the log, a wider one at its right.
constexpr int kMemosAboveUpTo = 800;

}  // namespace

// m_searchHits is built from *m_search, so m_search has to come before it in the class's member
// order; members are built in that order.
ChatTab::ChatTab(net::Network& network, QWidget* parent)
    : QWidget(parent),
      m_network(network),
      m_view(std::make_unique<net::ChatView>(network.chat(), network.peers(), network.clock())),
      m_input(std::make_unique<net::ChatInput>(network.chat())),
      m_search(std::make_unique<net::ChatSearch>(network.clock())),
      m_searchHits(new net::ChatSearchHits(*m_search, this))
{
    setObjectName(QStringLiteral("ChatTab"));
    m_view->setTonePlayer(&network.tones());
    m_channelModel = new net::ChannelGridModel(network.chat(), *m_view, this);
    m_miniblogModel = new net::MiniblogModel(this);
    m_townRooms = new QStringListModel(this);  // until the town list is handed in: no rooms

    // The left side (modes, memos, log, input) and the right side (connection, channel grid,
    // peers) share extra width 5:4. Their starting sizes are 700 and 560.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("ChatSplitter"));
    split->addWidget(buildLeft());
    split->addWidget(buildRight());
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 4);
    split->setSizes({700, 560});
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(split);

    // These aliases are taken only after buildLeft has run, because the panels they point into
    // exist only from then on.
    PostStr = m_inputPanel->PostStr;
    Label57 = m_inputPanel->Label57;
    Memo13 = m_memos->Memo13;
    m_grid->showList(m_channelModel, widths(net::ChannelGridModel::kColumnWidths));
    // The input starts as the channel mode has it, without touching the channel table.
    m_inputPanel->applyGeometry({33, 31});
    m_inputPanel->setFontSize(12);
    // wire runs last because every widget and model it connects has to exist already.
    wire();
}

ChatTab::~ChatTab() = default;

QWidget* ChatTab::buildLeft()
{
    auto* left = new QWidget;
    auto* lay = new QVBoxLayout(left);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    m_modeBar = new ChatModeBar(left);
    lay->addWidget(m_modeBar);

    // The memos and the log share one splitter. placeMemoPanel later switches its orientation and
    // the memos' position by width. Non-collapsible children keep either pane from being dragged
    // away to nothing.
    m_logSplit = new QSplitter(Qt::Vertical, left);
    m_logSplit->setObjectName(QStringLiteral("ChatLogSplitter"));
    m_logSplit->setChildrenCollapsible(false);
    m_memos = new ChatMemos(m_logSplit);
    m_chatLog = new ChatLog(m_logSplit);
    m_logSplit->addWidget(m_memos);
    m_logSplit->addWidget(m_chatLog);
    // The log's viewport is filtered for mouse presses and releases, and the splitter for resizes;
    // both are handled in eventFilter.
    m_chatLog->viewport()->installEventFilter(this);
    m_logSplit->installEventFilter(this);
    lay->addWidget(m_logSplit, 1);

    MiniblogPanel = new QFrame(left);
    MiniblogPanel->setObjectName(QStringLiteral("MiniblogPanel"));
    MiniblogPanel->setFrameShape(QFrame::StyledPanel);
    auto* mb = new QHBoxLayout(MiniblogPanel);
    mb->setContentsMargins(6, 2, 6, 2);
    m_miniblogNote = new QLabel(QStringLiteral("Запись в дневник: строки от 3 символов, по три в пост. "
                                               "Ctrl+Enter — сохранить запись."),
                                MiniblogPanel);
    m_miniblogNote->setObjectName(QStringLiteral("MiniblogNote"));
    mb->addWidget(m_miniblogNote, 1);
    // The panel stays hidden until a mode's effect shows it through chooseMode.
    MiniblogPanel->hide();
    lay->addWidget(MiniblogPanel);

    m_inputPanel = new ChatInputPanel(*m_input, left);
    lay->addWidget(m_inputPanel);
    // The search sits in the free room of the strip under the input, no higher than its buttons;
    // its hit list opens over the log.
    m_searchBar = new ChatSearchBar(this, m_searchHits, m_inputPanel);
    // The search bar is parented to the input panel, but its hit list is hosted by the whole tab.
    m_searchBar->fitHeight(m_inputPanel->Button9->sizeHint().height());
    m_inputPanel->addToOptionStrip(m_searchBar);
    return left;
}

QWidget* ChatTab::buildRight()
{
    auto* right = new QWidget;
    auto* lay = new QVBoxLayout(right);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    m_connectionBar = new ConnectionBar(m_network.connection(), right);
    lay->addWidget(m_connectionBar);

    auto* vsplit = new QSplitter(Qt::Vertical, right);
    vsplit->setObjectName(QStringLiteral("ChatRightSplitter"));
    m_grid = new ChannelGrid(vsplit);
    m_peerPages = new PeerPages(m_network.peers(), vsplit);
    vsplit->addWidget(m_grid);
    vsplit->addWidget(m_peerPages);
    vsplit->setStretchFactor(0, 3);
    vsplit->setStretchFactor(1, 2);
    lay->addWidget(vsplit, 1);

    auto* nicks = new QHBoxLayout;
    nicks->setSpacing(2);
    // `names` must hold an entry for every slot of nicknameButtons, since the loop indexes it with
    // the same i.
    const char* names[] = {"SpeedButton17", "SpeedButton91", "SpeedButton92", "SpeedButton100", "SpeedButton104"};
    for (size_t i = 0; i < nicknameButtons.size(); ++i) {
        auto* b = new QToolButton(right);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setMinimumWidth(64);
        b->setToolTip(QStringLiteral("Имя для сообщения"));
        // The button stays hidden until setNicknameButtons gives it a login.
        b->hide();
        nicknameButtons[i] = b;
        nicks->addWidget(b);
    }
    ComboBox19 = new QComboBox(right);
    ComboBox19->setObjectName(QStringLiteral("ComboBox19"));
    ComboBox19->setMinimumWidth(120);
    nicks->addWidget(ComboBox19, 1);
    lay->addLayout(nicks);

    auto* counters = new QHBoxLayout;
    counters->addWidget(new QLabel(QStringLiteral("Сообщений сегодня / всего"), right));
    // The placeholder stays until ChatStore's counterText, connected in wire, replaces it.
    Panel86 = new QLabel(QStringLiteral("000 / 000"), right);
    Panel86->setObjectName(QStringLiteral("Panel86"));
    Panel86->setFrameShape(QFrame::Panel);
    Panel86->setFrameShadow(QFrame::Sunken);
    counters->addWidget(Panel86, 1);
    lay->addLayout(counters);

    auto* service = new QHBoxLayout;
    Button12 = pushButton(QStringLiteral("Button12"), QStringLiteral("коннект"), right);
    Button6 = pushButton(QStringLiteral("Button6"), QStringLiteral("Строка"), right);
    BitBtn2 = pushButton(QStringLiteral("BitBtn2"), QStringLiteral("Загрузить НОВЫЙ EXE файл"), right);
    service->addWidget(Button12);
    service->addWidget(Button6);
    service->addStretch(1);
    service->addWidget(BitBtn2);
    lay->addLayout(service);
    return right;
}

void ChatTab::wire()
{
    net::Network& n = m_network;
    net::ChatView* view = m_view.get();
    connect(&n, &net::Network::logLine, m_chatLog, &ChatLog::appendLine);
    connect(&n, &net::Network::localLine, m_chatLog, &ChatLog::appendLocalLine);
    connect(&n.sender(), &net::ChatSender::logClearRequested, m_chatLog, &ChatLog::clearLog);
    connect(&n.dispatcher(), &net::Dispatcher::showReceivedLine, this, &ChatTab::received);
    // A single-shot zero-interval timer: feed changes and memo lines that arrive during one pass
    // of the event loop are drawn together once control returns to it.
    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(0);
    connect(m_flushTimer, &QTimer::timeout, this, common::guarded(this, &ChatTab::flushView));
    // A feed change only sets a flag. The feed itself is fetched at flush time, so several changes
    // in a row are drawn once.
    connect(view, &net::ChatView::feedChanged, this, [this] {
        m_feedDirty = true;
        scheduleFlush();
    });
    connect(view, &net::ChatView::memoLineAdded, this, [this](int memo, const QString& line) {
        // Memo numbers are clamped into 0..3. For example, 5 goes to slot 3 (Memo14), and -1 to
        // slot 0 (Memo15).
        m_pendingMemo[static_cast<size_t>(std::clamp(memo, 0, 3))] << line;
        scheduleFlush();
    });
    connect(&n.dispatcher(), &net::Dispatcher::clusterList, this, [this](const QString& list) {
        // The cluster list goes straight into Memo13, bypassing the pending queue, and moves the
        // memo's scroll bar down by one step.
        m_memos->Memo13->appendPlainText(list);
        QScrollBar* bar = m_memos->Memo13->verticalScrollBar();
        bar->setValue(bar->value() + 1);
    });
    connect(&n.chat(), &net::ChatStore::counterText, Panel86, &QLabel::setText);
    // The local servent answers "#getlog" with this log and scrolls it after its banner.
    n.localServent().setLogSource([log = m_chatLog] { return log->toPlainText().split(QLatin1Char('\n')); });
    connect(&n.localServent(), &net::LocalServent::chatLogScrollRequested, m_chatLog,
            [log = m_chatLog] { log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum()); });
    connect(&n.connection(), &net::Connection::connectedSteps, this, common::guarded(this, &ChatTab::showOnConnect));
    connect(&n.transfers(), &net::TransferReceiver::programFileAnnounced, this, [this] {
        // After the announcement the button is disabled, so no second request can go out.
        BitBtn2->setText(QStringLiteral("Новый EXE загружен, нужна перезагрузка"));
        BitBtn2->setEnabled(false);
    });
    // A program file that did not arrive leaves the old one in place: the button may ask again.
    connect(&n.transfers(), &net::TransferReceiver::abandoned, this, [this] {
        // Only an abandoned program file restores the button; other abandoned transfers leave it
        // disabled.
        if (m_network.transfers().ReceiveFileName() == net::TransferReceiver::programFile()) {
            BitBtn2->setText(QStringLiteral("Загрузить НОВЫЙ EXE файл"));
            BitBtn2->setEnabled(true);
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, common::guarded([&n] { n.RequestProgramFile(); }));
    connect(Button12, &QPushButton::clicked, this, common::guarded([&n] { n.debugSender().Button12Click(); }));
    connect(Button6, &QPushButton::clicked, this,
            common::guarded([this] { m_network.debugSender().Button6Click(m_inputPanel->lines().value(0)); }));

    ChatInputPanel* in = m_inputPanel;
    connect(in->Button9, &QPushButton::clicked, this, common::guarded([&n] { n.sender().Button9Click(); }));
    connect(in->Button10, &QPushButton::clicked, this, common::guarded([&n] { n.sender().Button10Click(); }));
    connect(in->Button11, &QPushButton::clicked, this, common::guarded(this, &ChatTab::saveLog));
    // Encryption and the time-to-live are written straight into the sender's fields; the TTL is
    // the chosen item's data as an unsigned number.
    connect(in->SpeedButton39, &QToolButton::toggled, this, [&n](bool on) { n.sender().Encrypted = on; });
    connect(in->ComboBox7, &QComboBox::currentIndexChanged, this,
            [this](int) { m_network.sender().TtlSeconds = m_inputPanel->ComboBox7->currentData().toUInt(); });
    connect(in, &ChatInputPanel::postRequested, this,
            common::guarded([&n](const QString& text) { n.sender().post(text); }));
    connect(in, &ChatInputPanel::diaryEntryRequested, this, common::guarded(this, &ChatTab::saveDiaryEntry));

    connect(m_modeBar, &ChatModeBar::modeChosen, this, common::guarded(this, &ChatTab::chooseMode));
    connect(m_modeBar, &ChatModeBar::logPlusToggled, this,
            common::guarded([this](bool down) { setMemoPanelShown(down); }));
    connect(m_modeBar, &ChatModeBar::soundToggled, this, [view](bool down) { view->SoundOn = down; });
    connect(m_modeBar, &ChatModeBar::helpClicked, this, common::guarded(this, &ChatTab::showHelp));

    connect(m_grid, &ChannelGrid::rowChosen, this, common::guarded([this](int row) {
                // A picked row acts only while the channel list is shown; rows of the miniblog and
                // town lists are ignored here.
                if (m_gridList == net::GridList::Channels)
                    StringGrid8SelectCell(row);
            }));
    connect(view, &net::ChatView::gridRebuilt, this, [this] { m_grid->setCursorRow(2); });
    connect(m_memos, &ChatMemos::memoClicked, this, [this, view](int memo) {
        // The view stores the same 0..3 numbering that ChatMemos::memo uses, and then the memos
        // are repainted to match.
        view->SelectedMemo = static_cast<quint8>(memo);
        m_memos->showSelected(memo);
    });
    for (QToolButton* b : nicknameButtons)
        connect(b, &QToolButton::clicked, this, [this, b] { m_inputPanel->lbNickName->setText(b->text()); });

    // The search names senders as the channel history does: by the nodes seen.
    m_search->setSenderNames([&peers = n.peers()](const QString& id) {
        // All 256 peer slots are scanned. The first slot with a non-empty PeerId equal to `id`
        // gives the name; no match gives an empty name.
        for (int i = 0; i <= 255; ++i) {
            const net::PeerEntry& k = peers.known(i);
            if (!k.PeerId.isEmpty() && k.PeerId == id)
                return k.Name;
        }
        return QString();
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    // With this context the Find shortcut fires only while the focus is inside this tab.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, common::guarded(this, &ChatTab::openSearch));
    // The signal's text and scope are dropped, because runSearch reads both from the bar itself.
    connect(m_searchBar, &ChatSearchBar::searchRequested, this, common::guarded([this] { runSearch(); }));
    connect(m_searchBar, &ChatSearchBar::stepRequested, this, common::guarded(this, &ChatTab::stepSearch));
    connect(m_searchBar, &ChatSearchBar::hitChosen, this, common::guarded([this](int index) {
                // Setting the current hit and then calling showSearchHit marks the hit in the log
                // and updates the list and the counter.
                m_search->setCurrent(index);
                showSearchHit();
            }));
    connect(m_searchBar, &ChatSearchBar::closed, this, common::guarded(this, &ChatTab::closeSearch));
}

void ChatTab::openSearch()
{
    // The bar is opened first, so it is already visible when runSearch's showHits decides whether
    // to show the list.
    m_searchBar->open();
    runSearch();
}

void ChatTab::closeSearch()
{
    // The search is emptied and the model refreshed before the bar is hidden. Then the log mark
    // goes away, the log returns to its newest line, and the focus goes back to the input.
    m_search->clear();
    m_searchHits->refresh();
    m_searchBar->dismiss();
    m_chatLog->markText({}, 0, 0);
    m_chatLog->scrollToEnd();
    m_inputPanel->PostStr->setFocus();
}

void ChatTab::runSearch()
{
    net::ChatStore& chat = m_network.chat();
    const QString query = m_searchBar->edit()->text();
    const int channel = m_searchBar->allChannels()->isChecked() ? net::ChatSearch::kAllChannels : chat.CurrentChannel;
    // The ring holds what the chat log file was when read; the file's lines it has gone round
    // over since are searched as well.
    // A log file that cannot be read leaves the ring to search; the search runs on every
    // key, so it is not reported each time.
    QVector<net::ChatRecord> older;
    // An empty query skips reading the log file entirely.
    if (!query.isEmpty()) {
        try {
            older = m_search->logLinesOutsideRing(chat.ring(), net::ChatStore::chatLogPath());
        } catch (const common::Error&) { }
    }
    m_search->run(query, chat.ring(), channel, older);
    // The model is refreshed before showHits, because showHits counts the rows from that model.
    m_searchHits->refresh();
    m_searchBar->showHits(m_search->current(), m_search->counterText());
    showSearchHit();
}

void ChatTab::stepSearch(int step)
{
    // A step of 0 counts as forward.
    if (step < 0)
        m_search->previous();
    else
        m_search->next();
    showSearchHit();
}

void ChatTab::showSearchHit()
{
    const net::ChatSearchHit* hit = m_search->currentHit();
    m_searchBar->showCurrent(m_search->current(), m_search->counterText());
    // The log shows the hit when it holds the line (the feed keeps the first 200 characters).
    if (hit)
        m_chatLog->markText(hit->text.left(net::ChatView::kFeedTextLimit), hit->matchStart, hit->matchLength);
    else
        m_chatLog->markText({}, 0, 0);
}

void ChatTab::received(const net::ReceivedLine& line)
{
    // What a received line brings is never the user's fault: a problem becomes a log line.
    try {
        // Only exceptions derived from std::exception are caught; their text becomes a "#" line in
        // the log.
        m_view->ShowReceivedLine(line);
    } catch (const std::exception& e) {
        m_chatLog->appendLine(QStringLiteral("# Принятое сообщение не показано: ") + common::errorText(e));
    }
}

void ChatTab::scheduleFlush()
{
    // A running timer means a flush is already due, so a burst of signals ends in a single flush.
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void ChatTab::flushView()
{
    // Stopping the timer makes a direct call cancel the pending timeout, which would otherwise run
    // a second time with nothing left to do.
    m_flushTimer->stop();
    if (m_feedDirty) {
        m_feedDirty = false;
        // takePushedOut is read together with RenderFeed, so the lines that left the feed stay in
        // the log above the newly drawn feed.
        m_chatLog->renderFeed(m_view->takePushedOut(), m_view->RenderFeed());
    }
    for (int memo = 0; memo <= 3; ++memo) {
        QStringList& lines = m_pendingMemo[static_cast<size_t>(memo)];
        // std::exchange hands the lines over and leaves the slot empty, so each line is written to
        // its memo once.
        if (!lines.isEmpty())
            m_memos->addLines(memo, std::exchange(lines, {}));
    }
}

void ChatTab::fillChannelSelectors()
{
    m_view->CurrentListCode = 255;
    showGrid(net::GridList::Channels);
}

void ChatTab::prepareChannelView()
{
    m_view->ClearFeed();
    m_view->BuildChannelGrid();
}

void ChatTab::baseTick(quint16 tick) { m_view->baseTick(tick); }

void ChatTab::setNickName(const QString& nickname) { m_inputPanel->lbNickName->setText(nickname); }

void ChatTab::setNicknameButtons(const QStringList& logins)
{
    // A button without an account to name has nothing to offer and stays out of sight.
    for (size_t i = 0; i < nicknameButtons.size(); ++i) {
        // Example: with two logins, buttons 0 and 1 get a name and are shown; value() gives empty
        // text for the others, which are then hidden.
        nicknameButtons[i]->setText(logins.value(qsizetype(i)));
        nicknameButtons[i]->setVisible(!nicknameButtons[i]->text().isEmpty());
    }
}

void ChatTab::setAccountList(const QStringList& logins)
{
    ComboBox19->clear();
    ComboBox19->addItems(logins);
}

void ChatTab::setAdminMode(bool admin)
{
    m_view->AdminMode = admin;
    m_view->BuildChannelGrid();
}

void ChatTab::applySchemeColours(const QColor& background, const QColor& text)
{
    // The palette sets Base and Text on all four widgets. ChatLog draws its lines in its own
    // formats, so it also gets the colours through setColours, as byte-valued Rgb.
    const QList<QWidget*> targets = {m_memos->Memo13, m_chatLog, m_peerPages->StringGrid11, m_inputPanel->PostStr};
    for (QWidget* w : targets) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, background);
        p.setColor(QPalette::Text, text);
        w->setPalette(p);
    }
    m_chatLog->setColours({quint8(background.red()), quint8(background.green()), quint8(background.blue())},
                          {quint8(text.red()), quint8(text.green()), quint8(text.blue())});
}

void ChatTab::StringGrid8SelectCell(int row)
{
    // Pending feed and memo lines are written first, so they land with the old channel before the
    // log is cleared.
    flushView();
    m_view->ClearFeed();
    m_chatLog->clearLog();
    const int channel = m_view->SelectChannelRow(row);
    m_chatLog->showHistory(m_view->ShowChannel(channel));
    m_chatLog->appendLine(QString());
    m_chatLog->scrollToEnd();
    // Memo14 gets a copy of the log; Memo13 moves up by a log's height of lines.
    QPlainTextEdit* memo14 = m_memos->Memo14;
    // Memo14 is replaced by the whole log text and scrolled to its bottom.
    memo14->setPlainText(m_chatLog->toPlainText());
    memo14->verticalScrollBar()->setValue(memo14->verticalScrollBar()->maximum());
    // Example: a font height of 13 gives 17 px per line; with a log 340 px tall, Memo13 moves up
    // by 20 lines. The scroll bar stops at 0.
    const int lineHeight = std::abs(m_chatLog->fontMetrics().height()) + 4;
    QScrollBar* bar13 = m_memos->Memo13->verticalScrollBar();
    bar13->setValue(bar13->value() - m_chatLog->height() / lineHeight);
    // A search of the current channel goes on in the channel now current.
    if (m_searchBar->isVisible() && !m_searchBar->allChannels()->isChecked())
        runSearch();
}

void ChatTab::showOnConnect()
{
    // This acts only while the channel list is in the grid; any other list leaves the log as it
    // is.
    if (m_gridList != net::GridList::Channels)
        return;
    flushView();
    // Row 1 is selected, and the grid cursor is placed on the same row.
    const int channel = m_view->SelectChannelRow(1);
    m_grid->setCursorRow(1);
    m_chatLog->showHistory(m_view->ShowChannel(channel));
    m_chatLog->scrollToEnd();
}

void ChatTab::chooseMode(net::ChatMode mode)
{
    // The button is checked here as well, so a mode chosen from code and not by a click also shows
    // its button down.
    if (QToolButton* b = m_modeBar->modeButton(mode))
        b->setChecked(true);
    // The effect depends on the mode and on the "Лог +" state. Each optional part is applied only
    // when set; an unset part leaves its widget as it was.
    const net::ModeEffect e = m_input->setMode(mode, m_modeBar->SpeedButton89->isChecked());
    if (e.miniblogPanel)
        MiniblogPanel->setVisible(*e.miniblogPanel);
    m_inputPanel->applyMode(e);
    if (e.memoPanel)
        m_memos->setVisible(*e.memoPanel);
    if (e.logBackground)
        m_chatLog->setBackground(*e.logBackground);
    // The table is sorted before the grid is rebuilt, so the grid shows the new order.
    if (e.sortChannels) {
        m_network.chat().channels().SortChannelTable();
        m_view->BuildChannelGrid();
    }
    if (e.grid != net::GridList::Unchanged)
        showGrid(e.grid);
}

void ChatTab::showGrid(net::GridList list)
{
    // The list is stored before it is drawn, because rowChosen and showOnConnect read it.
    m_gridList = list;
    switch (list) {
    case net::GridList::Channels:
        m_grid->showList(m_channelModel, widths(net::ChannelGridModel::kColumnWidths));
        break;
    case net::GridList::Miniblogs:
        // The miniblog entries are reloaded from the diary each time that list is shown.
        refreshMiniblogs();
        m_grid->showList(m_miniblogModel, widths(net::MiniblogModel::kColumnWidths));
        break;
    case net::GridList::Towns:
        showTownRooms();
        break;
    case net::GridList::Unchanged:
        break;
    }
}

void ChatTab::setTownRooms(QAbstractItemModel* rooms, TownRoomLayout layOut)
{
    // The rooms model and its layout callback are replaced. They are drawn now only when the towns
    // list is showing; otherwise the next showGrid for towns draws them.
    m_townRooms = rooms;
    m_layOutTownRooms = std::move(layOut);
    if (m_gridList == net::GridList::Towns)
        showTownRooms();
}

void ChatTab::showTownRooms()
{
    // The callback gets the grid's height and returns the column widths; without a callback, the
    // grid gets an empty list of widths.
    m_grid->showList(m_townRooms, m_layOutTownRooms ? m_layOutTownRooms(m_grid->height()) : QList<int>{});
}

void ChatTab::refreshMiniblogs()
{
    // Without a diary, the model keeps whatever entries it had.
    if (m_diary)
        m_miniblogModel->setEntries(m_diary->entries());
}

void ChatTab::saveDiaryEntry(const QStringList& lines)
{
    if (!m_diary)
        throw common::Error(QStringLiteral("Дневник не открыт: запись не сохранена"));
    m_diary->saveEntry(lines);
    refreshMiniblogs();
}

void ChatTab::showHelp()
{
    // The pending feed is drawn first and then erased with the rest, so a queued flush cannot
    // write over the help text right afterwards.
    flushView();
    MiniblogPanel->hide();
    m_chatLog->clearLog();
    for (int i = 0; i < 15; ++i)
        m_chatLog->appendLine(QStringLiteral("Здесь будет справка про ЧАТ"));
}

void ChatTab::saveLog()
{
    m_network.chat().SaveChatLog();
    const QString caption = m_network.chat().ListChatLogs();
    // The caption request goes out only when ListChatLogs returns text.
    if (!caption.isEmpty())
        emit captionRequested(caption);
}

void ChatTab::setMemoPanelShown(bool shown)
{
    m_memoPanelShown = shown;
    m_memos->setVisible(shown);
    // Forcing the placement makes it apply again even within the same width band, which re-inserts
    // the memos and resets the sizes.
    placeMemoPanel(true);
}

void ChatTab::placeMemoPanel(bool force)
{
    const int width = m_logSplit->width();
    // Example: 800 px or less gives placement 1 (memos above the log); 801 px or more gives 2
    // (memos at the right).
    const int placement = width <= kMemosAboveUpTo ? 1 : 2;
    // Without force, only a change of band re-places the panel, so the user's own splitter
    // division survives resizes within a band.
    if (placement == m_memoPlacement && !force)
        return;
    m_memoPlacement = placement;
    if (placement == 1) {
        m_logSplit->setOrientation(Qt::Vertical);
        m_logSplit->insertWidget(0, m_memos);
        const int h = m_logSplit->height();
        // Example: a height of 601 splits into 300 for the memos and 301 for the log.
        m_logSplit->setSizes({h / 2, h - h / 2});
    } else {
        m_logSplit->setOrientation(Qt::Horizontal);
        m_logSplit->insertWidget(1, m_memos);
        // Example: a width of 1200 gives the log 800 and the memos 400.
        m_logSplit->setSizes({width - width / 3, width / 3});
    }
}

void ChatTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed when first shown; afterwards the user's own division of the area stays.
    common::runGuarded([this] { placeMemoPanel(); });
}

bool ChatTab::eventFilter(QObject* watched, QEvent* event)
{
    // A resize of the splitter re-checks the width band without forcing.
    if (watched == m_logSplit && event->type() == QEvent::Resize)
        common::runGuarded([this] { placeMemoPanel(); });
    if (watched == m_chatLog->viewport()) {
        // A press tells the input panel about it. A release gives the focus back to the input, so
        // typing goes on after a click on the log. Neither event is consumed.
        if (event->type() == QEvent::MouseButtonPress)
            common::runGuarded([this] { m_inputPanel->logPressed(); });
        else if (event->type() == QEvent::MouseButtonRelease)
            m_inputPanel->PostStr->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace net_ui
