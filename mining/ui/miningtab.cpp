// MiningTab: the pages of the "F5 Транзакции" sheet, showing the controller's state and forwarding actions.
#include "mining/ui/miningtab.h"

#include "common/guard.h"
#include "mining/coinbase.h"
#include "mining/miningcontroller.h"
#include "mining/ui/hashpictures.h"
#include "mining/ui/miningmodels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace mining_ui {
namespace {

QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent, bool checkable = true)
{
    // Buttons are checkable unless asked otherwise, so they show a pressed state that syncControls
    // can set.
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLabel* panel(const QString& name, QWidget* parent)
{
    // A sunken, mouse-selectable label used as a read-only readout. Its text is set from the
    // controller's readouts.
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(80);
    return l;
}

QTableView* grid(const QString& name, QAbstractItemModel* model, QWidget* parent)
{
    // Grids allow a single selection, cannot be edited in place, and use 20-pixel rows.
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setDefaultSectionSize(20);
    return v;
}

void setWidths(QTableView* v, const QList<int>& widths)
{
    // Only the listed leading columns are sized; any further columns keep Qt's default width.
    for (int c = 0; c < widths.size(); ++c)
        v->setColumnWidth(c, widths[c]);
}

}  // namespace

MiningTab::MiningTab(mining::MiningController& controller, const common::Clock& clock, QWidget* parent)
    : QWidget(parent), m_mc(controller), m_clock(clock)
{
    setObjectName(QStringLiteral("MiningTab"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl5"));
    lay->addWidget(m_pages);
    // The pages must be built before the connections below, because those connect to Memo7,
    // PictureHashs, Image6 and the models, which only the builders create.
    m_pages->addTab(buildGenerationPage(), QStringLiteral("Генерация хешей"));
    m_pages->addTab(buildLevelPage(), QStringLiteral("Мои  хеши"));
    m_pages->addTab(buildBestPage(), QStringLiteral("Лучшие хеши"));
    m_pages->addTab(buildClusterPage(), QStringLiteral("Карта кластеров"));
    m_pages->addTab(buildWalletPage(), QStringLiteral("Кошелек и транзакции"));

    using MC = mining::MiningController;
    connect(&m_mc, &MC::controlsChanged, this, &MiningTab::syncControls);
    connect(&m_mc, &MC::readoutsChanged, this, &MiningTab::syncReadouts);
    // Controller log lines are appended straight to the chat memo.
    connect(&m_mc, &MC::logLine, Memo7, &QPlainTextEdit::appendPlainText);
    connect(&m_mc, &MC::tableCellChanged, PictureHashs, &TablePicture::drawCell);
    connect(&m_mc, &MC::tablePictureChanged, PictureHashs, &TablePicture::redraw);
    // qOverload<> picks the no-argument update(), which repaints the whole map.
    connect(&m_mc, &MC::clusterMapChanged, Image6, qOverload<>(&QWidget::update));
    connect(&m_mc, &MC::bestListChanged, m_bestModel, &BestListModel::refresh);
    // After refreshing the counts, the view scrolls so that the row given by topRow is at the top.
    // This keeps the threshold row in view as the threshold moves.
    connect(&m_mc, &MC::levelStatsChanged, this, [this] {
        m_levelModel->refresh();
        SG_HTStat->scrollTo(m_levelModel->index(m_levelModel->topRow(), 0), QAbstractItemView::PositionAtTop);
    });
    // Fills in every control and readout once, so the tab matches the controller before its first
    // signal arrives.
    syncControls();
    syncReadouts();
}

QWidget* MiningTab::buildGenerationPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetGeneration"));
    auto* lay = new QHBoxLayout(page);

    auto* left = new QVBoxLayout;
    lay->addLayout(left, 0);
    SpeedButton43 = toolButton(QStringLiteral("SpeedButton43"), QStringLiteral("Генерация хешей"), page);
    SpeedButton43->setMinimumHeight(36);
    SpeedButton43->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButton43->setStyleSheet(
        QStringLiteral("QToolButton:checked { background: #2f7d32; color: white; font-weight: bold; }"));
    // clicked fires only on user clicks. The bool is the checked state after the click, and it is
    // passed on as the button's new position.
    connect(SpeedButton43, &QToolButton::clicked, this,
            common::guarded([this](bool down) { m_mc.SpeedButton43Click(down); }));
    left->addWidget(SpeedButton43);

    auto* priority = new QGroupBox(QStringLiteral(" Загрузка процессора "), page);
    auto* pl = new QVBoxLayout(priority);
    // QButtonGroup is exclusive by default, so only one load level is checked at a time.
    auto* group = new QButtonGroup(this);
    const std::pair<const char*, QString> pauses[] = {{"SpeedButton48", QStringLiteral("Ленивая")},
                                                      {"SpeedButton66", QStringLiteral("Низкая")},
                                                      {"SpeedButton78", QStringLiteral("Средняя")},
                                                      {"SpeedButton80", QStringLiteral("Высокая")},
                                                      {"SpeedButton81", QStringLiteral("Максимальная")}};
    // Button ids run from 4 down to 0 in list order: "Ленивая" is 4 and "Максимальная" is 0.
    // m_pauseButtons[i] therefore has id 4 − i, which syncControls relies on.
    int level = 4;
    for (const auto& [name, text] : pauses) {
        QToolButton* b = toolButton(QString::fromLatin1(name), text, priority);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(b, level--);
        pl->addWidget(b);
        m_pauseButtons << b;
    }
    // The clicked button's id is passed on unchanged as the pause level.
    connect(group, &QButtonGroup::idClicked, this, common::guarded([this](int id) { m_mc.setPauseLevel(id); }));
    left->addWidget(priority);

    SpeedButton77 = toolButton(QStringLiteral("SpeedButton77"), QStringLiteral("realtime"), page);
    SpeedButton77->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // toggled also fires on programmatic changes, which is why syncControls blocks this button's
    // signals while setting it.
    connect(SpeedButton77, &QToolButton::toggled, this, common::guarded([this](bool on) { m_mc.setShowRealtime(on); }));
    left->addWidget(SpeedButton77);
    CheckBoxSound = new QCheckBox(QStringLiteral("Озвучка"), page);
    CheckBoxSound->setObjectName(QStringLiteral("CheckBoxSound"));
    connect(CheckBoxSound, &QCheckBox::toggled, this, common::guarded([this](bool on) { m_mc.setSoundOn(on); }));
    left->addWidget(CheckBoxSound);
    m_ramDisk = new QCheckBox(QStringLiteral("RAM диск"), page);
    m_ramDisk->setObjectName(QStringLiteral("CheckBoxRAM"));
    // Disabled and not connected to anything. It only mirrors the controller's RAM disk setting in
    // syncControls.
    m_ramDisk->setEnabled(false);
    left->addWidget(m_ramDisk);
    auto* diffs = new QHBoxLayout;
    auto* b16 = new QPushButton(QStringLiteral("Diff 5"), page);
    b16->setObjectName(QStringLiteral("Button16"));
    auto* b17 = new QPushButton(QStringLiteral("Diff 15"), page);
    b17->setObjectName(QStringLiteral("Button17"));
    connect(b16, &QPushButton::clicked, this, common::guarded([this] { m_mc.Button16Click(); }));
    connect(b17, &QPushButton::clicked, this, common::guarded([this] { m_mc.Button17Click(); }));
    diffs->addWidget(b16);
    diffs->addWidget(b17);
    left->addLayout(diffs);

    auto* readouts = new QFormLayout;
    const std::pair<const char*, QString> panels[] = {
        {"Panel24", QStringLiteral("Скорость:")}, {"Panel55", QStringLiteral("Найдено:")},
        {"Panel29", QStringLiteral("Ключ:")},     {"Panel37", QStringLiteral("Хеш:")},
        {"Panel26", QStringLiteral("За CTQ:")},   {"Panel27", QStringLiteral("Порог:")},
        {"Panel100", QStringLiteral("Время:")}};
    // The order of this table is the order of m_panels, and syncReadouts matches its texts to the
    // panels by that same index.
    for (int i = 0; i < 7; ++i) {
        m_panels[i] = panel(QString::fromLatin1(panels[i].first), page);
        readouts->addRow(panels[i].second, m_panels[i]);
    }
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    // The key and hash readouts are monospace.
    m_panels[2]->setFont(mono);
    m_panels[3]->setFont(mono);
    left->addLayout(readouts);
    left->addStretch();

    auto* right = new QVBoxLayout;
    lay->addLayout(right, 1);
    auto* frame = new QFrame(page);
    frame->setObjectName(QStringLiteral("Panel104"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(2, 2, 2, 2);
    // The picture reads the controller's stats and state directly. The controller's signals only
    // tell it when to repaint.
    PictureHashs = new TablePicture(m_mc.stats(), m_mc.state(), frame);
    fl->addWidget(PictureHashs);
    right->addWidget(frame, 3);
    auto* chat = new QGroupBox(QStringLiteral(" Чат транзакций "), page);
    auto* cl = new QVBoxLayout(chat);
    Memo7 = new QPlainTextEdit(chat);
    Memo7->setObjectName(QStringLiteral("Memo7"));
    Memo7->setReadOnly(true);
    // Only the last 2000 lines are kept; older lines are dropped from the top.
    Memo7->setMaximumBlockCount(2000);
    Memo7->setFont(mono);
    cl->addWidget(Memo7);
    right->addWidget(chat, 2);
    return page;
}

QWidget* MiningTab::buildLevelPage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    m_levelModel = new LevelStatsModel(m_mc.stats(), this);
    SG_HTStat = grid(QStringLiteral("SG_HTStat"), m_levelModel, page);
    // The vertical header is hidden because column 0 already shows the level.
    SG_HTStat->verticalHeader()->hide();
    setWidths(SG_HTStat, {70, 90, 110, 110, 110, 110});
    lay->addWidget(SG_HTStat);
    return page;
}

QWidget* MiningTab::buildBestPage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    m_bestModel = new BestListModel(m_mc.stats(), m_clock, this);
    StringGrid7 = grid(QStringLiteral("StringGrid7"), m_bestModel, page);
    StringGrid7->verticalHeader()->hide();
    StringGrid7->setShowGrid(false);
    StringGrid7->setStyleSheet(QStringLiteral("QTableView { background: #1c242c; }"));
    setWidths(StringGrid7, {50, 380, 110});
    lay->addWidget(StringGrid7);
    return page;
}

QWidget* MiningTab::buildClusterPage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* scroll = new QScrollBar(Qt::Horizontal, page);
    // ClusterMap sets up the scroll bar's name, range and connection itself; the page only places
    // it under the map.
    Image6 = new ClusterMap(m_mc.state(), scroll, page);
    lay->addWidget(Image6, 1);
    lay->addWidget(scroll);
    return page;
}

QWidget* MiningTab::buildWalletPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetWallet"));
    auto* lay = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    Panel15 = panel(QStringLiteral("Panel15"), page);
    // Initial text until BitBtn11Click replaces it with the balance of a listing.
    Panel15->setText(QStringLiteral("10 000 Zuzedez"));
    QFont big = Panel15->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Panel15->setFont(big);
    Panel15->setMinimumWidth(220);
    Panel15->setAlignment(Qt::AlignCenter);
    top->addWidget(Panel15);
    auto* show = new QPushButton(QStringLiteral("Посмотреть монеты"), page);
    show->setObjectName(QStringLiteral("BitBtn11"));
    connect(show, &QPushButton::clicked, this, common::guarded([this] { BitBtn11Click(); }));
    top->addWidget(show);
    CheckBox4 = new QCheckBox(QStringLiteral("Показать компактно"), page);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    // clicked, not toggled, so only a user click reloads the coin grid.
    connect(CheckBox4, &QCheckBox::clicked, this, common::guarded([this] { CheckBox4Click(); }));
    top->addWidget(CheckBox4);
    top->addStretch();
    lay->addLayout(top);

    auto* inner = new QTabWidget(page);
    inner->setObjectName(QStringLiteral("PageControlWallet"));
    m_coinModel = new CoinGridModel(this);
    StringGrid6 = grid(QStringLiteral("StringGrid6"), m_coinModel, inner);
    // The model starts in the full view, so the full column widths apply.
    applyCoinColumns();
    inner->addTab(StringGrid6, QStringLiteral("Кошелек"));
    // The journal grid has titles but no rows.
    auto* journal = grid(
        QStringLiteral("StringGrid4"),
        new FixedGridModel({QStringLiteral("N операции"), QStringLiteral("Дата/Время"), QStringLiteral("Cчет операции"),
                            QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Остаток")},
                           {}, this),
        inner);
    setWidths(journal, {100, 120, 300, 120, 120, 120});
    inner->addTab(journal, QStringLiteral("Журнал транзакций"));
    // The block chain grid holds a single fixed row.
    auto* chain =
        grid(QStringLiteral("StringGrid12"),
             new FixedGridModel(
                 {QStringLiteral("N блока"), QStringLiteral("Дата/Время"), QStringLiteral("Период блока"),
                  QStringLiteral("Транзакций"), QStringLiteral("Итоговый хеш"), QStringLiteral("Длина байт")},
                 {{QStringLiteral("00001"), QStringLiteral("19.01.23/02:36"), QStringLiteral("4"), QStringLiteral("23"),
                   QStringLiteral("2fgvfsdghsf234fwasdyge2fcadsfrfve"), QStringLiteral("234")}},
                 this),
             inner);
    setWidths(chain, {40, 64, 128, 64, 300, 100});
    inner->addTab(chain, QStringLiteral("Цепь блоков"));
    lay->addWidget(inner, 1);

    auto* transfers = new QHBoxLayout;
    auto* send = new QGroupBox(QStringLiteral(" Отправка монет "), page);
    auto* sl = new QFormLayout(send);
    auto* to = new QLineEdit(send);
    to->setObjectName(QStringLiteral("LabeledEdit64"));
    auto* note = new QLineEdit(send);
    note->setObjectName(QStringLiteral("LabeledEdit65"));
    auto* amount = new QSpinBox(send);
    amount->setObjectName(QStringLiteral("SpinEdit1"));
    amount->setRange(0, 1000000);
    sl->addRow(QStringLiteral("Получатель"), to);
    sl->addRow(QStringLiteral("Примечание"), note);
    sl->addRow(QStringLiteral("Количество"), amount);
    transfers->addWidget(send);
    auto* receive = new QGroupBox(QStringLiteral(" Получение монет "), page);
    receive->setObjectName(QStringLiteral("GroupBoxReceive"));
    auto* rl = new QVBoxLayout(receive);
    auto* hint = new QLabel(QStringLiteral("Поступления появятся в журнале транзакций."), receive);
    hint->setWordWrap(true);
    rl->addWidget(hint);
    transfers->addWidget(receive);
    lay->addLayout(transfers);
    return page;
}

void MiningTab::BitBtn11Click()
{
    mining::CoinListing listing;
    try {
        // A false result means there is no coin base. The grid and the balance then stay as they
        // were.
        if (!mining::coinbase::listCoins(listing))
            return;  // no coin base: nothing to list, no message
    } catch (...) {
        // If reading fails partway, the grid still shows the coins read so far, the balance is
        // left unchanged, and the error is passed on.
        m_coinModel->setListing(listing);  // what was read before the failure stays
        throw;
    }
    m_coinModel->setListing(listing);
    Panel15->setText(mining::coinbase::balanceText(listing.balance));
}

void MiningTab::CheckBox4Click()
{
    // Turning compact on re-reads the coins. Turning it off only switches the view and keeps the
    // current listing.
    const bool compact = CheckBox4->isChecked();
    if (compact) {
        mining::CoinListing listing;
        try {
            mining::coinbase::listCoins(listing);
        } catch (const std::exception&) {
            // The compact view lists what could be read; the full view reports errors.
        }
        // The listing is set before the view switch, so the reset in setCompact already shows the
        // new data. The columns are sized afterwards because their number changes with the view.
        m_coinModel->setListing(listing);
    }
    m_coinModel->setCompact(compact);
    applyCoinColumns();
}

void MiningTab::applyCoinColumns()
{
    if (m_coinModel->compact()) {
        // Fits about 52 columns into the visible width, but never narrower than 12 pixels. For
        // example, a 780-pixel viewport gives 15-pixel columns.
        const int w = std::max(12, StringGrid6->viewport()->width() / 52);
        for (int c = 0; c < m_coinModel->columnCount(); ++c)
            StringGrid6->setColumnWidth(c, w);
    } else {
        setWidths(StringGrid6, CoinGridModel::fullWidths());
    }
}

void MiningTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the compact widths depend on the viewport width, so only they are recomputed on resize.
    common::runGuarded([this] {
        if (m_coinModel->compact())
            applyCoinColumns();
    });
}

void MiningTab::syncControls()
{
    // Signals are blocked while buttons are set from the controller, so that setting them does not
    // call back into the controller as if the user had clicked.
    const QSignalBlocker b1(SpeedButton43);
    SpeedButton43->setChecked(m_mc.generationButtonDown());
    SpeedButton43->setEnabled(m_mc.generationButtonEnabled());
    const int level = m_mc.state().PauseLevel.load();
    for (int i = 0; i < m_pauseButtons.size(); ++i) {
        m_pauseButtons[i]->setEnabled(m_mc.pauseButtonsEnabled());
        const QSignalBlocker b(m_pauseButtons[i]);
        // Button i has id 4 − i, so pause level 2 checks m_pauseButtons[2], "Средняя".
        m_pauseButtons[i]->setChecked(4 - i == level);
    }
    const QSignalBlocker b2(SpeedButton77);
    SpeedButton77->setChecked(m_mc.state().ShowRealtime.load());
    const QSignalBlocker b3(CheckBoxSound);
    CheckBoxSound->setChecked(m_mc.soundOn());
    // No blocker is needed here because the RAM disk checkbox has no connection.
    m_ramDisk->setChecked(m_mc.ramDisk());
}

void MiningTab::syncReadouts()
{
    const mining::Readouts& r = m_mc.readouts();
    // Must stay in the same order as the panels table in buildGenerationPage.
    const QString* texts[] = {&r.Panel24, &r.Panel55, &r.Panel29, &r.Panel37, &r.Panel26, &r.Panel27, &r.Panel100};
    // Text is set only when it changed, which avoids needless relayouts and repaints on frequent
    // readout updates.
    for (int i = 0; i < 7; ++i)
        if (m_panels[i]->text() != *texts[i])
            m_panels[i]->setText(*texts[i]);
}

}  // namespace mining_ui
