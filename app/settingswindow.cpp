// TParametrs: the settings window, the colour schemes applied to the program's views, autostart.
#include "app/settingswindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/colorbox.h"
#include "app/mainform.h"
#include "common/guard.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/ui/knowledgetab.h"
#include "net/chatview.h"
#include "net/network.h"
#include "net/ui/chattab.h"
#include "platform/autostart.h"

namespace app {
namespace {

// A null widget is ignored, since findChild may find nothing. The text colour changes only when
// `text` is given.
void colourWidget(QWidget* w, const QColor& background, const QColor* text)
{
    if (!w)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, background);
    if (text)
        p.setColor(QPalette::Text, *text);
    w->setPalette(p);
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

}  // namespace

// ---------------------------------------------------------------- palette picture

PalettePicture::PalettePicture(QWidget* parent) : QWidget(parent), m_shades(paletteShades())
{
    setObjectName(QStringLiteral("Image1"));
    auto* random = QRandomGenerator::global();
    // The sample colour is drawn at random from the grid each time the picture is built, indexed
    // as [column][shade].
    m_sample = m_shades[random->bounded(kPaletteColumns)][random->bounded(kPaletteShades)];
    setFixedSize(sizeHint());
}

// Each column is 22 px wide with 6 px of margin on each side. The height is a 16 px letter row, 16
// px per shade, and 30 px for the sample line.
QSize PalettePicture::sizeHint() const { return {kPaletteColumns * 22 + 12, 16 + kPaletteShades * 16 + 30}; }

// Each column draws its letter in a 16 px header and then one 20×14 swatch per shade inside a
// 22×16 cell. Below the grid, a chat-like sample line is drawn in m_sample's colour.
void PalettePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    QFont small = font();
    small.setPointSize(8);
    p.setFont(small);
    for (int c = 0; c < kPaletteColumns; ++c) {
        const int x = 6 + c * 22;
        p.setPen(Qt::white);
        p.drawText(QRect(x, 0, 22, 16), Qt::AlignCenter, kPaletteLetters.mid(c, 1));
        for (int s = 0; s < kPaletteShades; ++s)
            p.fillRect(QRect(x + 1, 16 + s * 16, 20, 14), toColor(m_shades[size_t(c)][size_t(s)]));
    }
    QFont bold = font();
    bold.setPointSize(10);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(toColor(m_sample));
    p.drawText(QRect(8, 16 + kPaletteShades * 16 + 4, width() - 16, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("[12:00] Nickname | Привет, чатлане!"));
}

// ---------------------------------------------------------------- the window

TParametrs::TParametrs(TMainForm& main) : QDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("TParametrs"));
    setWindowTitle(QStringLiteral("Настройки программы"));
    setModal(true);
    // The state starts from defaults each time the window is built, as the "Общие" page says
    // nothing outlives the program.
    m_state.loadDefaults();

    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // Column 0 is a narrow 20 px cell and column 1 holds the category name. A current row change
    // shows the matching panel through selectCategory.
    StringGrid1->setModel(new CategoryListModel(StringGrid1));
    StringGrid1->horizontalHeader()->setVisible(false);
    StringGrid1->verticalHeader()->setVisible(false);
    StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    StringGrid1->setColumnWidth(0, 20);
    StringGrid1->setColumnWidth(1, 120);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setFixedWidth(146);

    PC_options = new QTabWidget(this);
    PC_options->setObjectName(QStringLiteral("PC_options"));
    auto* general = new QLabel(QStringLiteral("Настройки хранятся только до выхода из программы."));
    general->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    general->setMargin(8);
    PC_options->addTab(general, QStringLiteral("Общие"));
    PC_options->addTab(buildNetworkPage(), QStringLiteral("Сеть"));
    PC_options->addTab(buildInterfacePage(), QStringLiteral("Интерфейс"));
    auto* database = new QLabel(QStringLiteral("База знаний упаковывается из меню «Настройки»."));
    database->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    database->setMargin(8);
    PC_options->addTab(database, QStringLiteral("База данных"));
    PC_options->addTab(buildChatPage(), QStringLiteral("Настройки чата"));

    BitBtn4 = new QPushButton(QStringLiteral("ОК"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setDefault(true);
    BitBtn5 = new QPushButton(QStringLiteral("Принять"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn6 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));

    auto* right = new QVBoxLayout;
    right->addWidget(buildPanels());
    right->addWidget(PC_options, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(StringGrid1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn6);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(buttons);
    setFixedSize(820, 640);

    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            common::guarded([this](const QModelIndex& i) { selectCategory(i.row()); }));
    connect(BitBtn4, &QPushButton::clicked, this, common::guarded(this, &TParametrs::BitBtn4Click));
    connect(BitBtn5, &QPushButton::clicked, this, common::guarded(this, &TParametrs::BitBtn5Click));
    connect(BitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    // Row 0 is made current and its panel shown, so the window opens with only the first panel
    // visible.
    StringGrid1->setCurrentIndex(StringGrid1->model()->index(0, 1));
    selectCategory(0);
}

// One frame per category, named Panel5 onward, is stacked in a 200 px area; selectCategory shows
// exactly one of them. Panel 0 holds autostart, panel 3 holds the network mode, and each other
// panel shows a note built from the category name at its index.
QWidget* TParametrs::buildPanels()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("PanelArea"));
    auto* lay = new QVBoxLayout(area);
    lay->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < panels.size(); ++i) {
        QFrame* p = panel(QStringLiteral("Panel%1").arg(5 + i), area);
        panels[i] = p;
        lay->addWidget(p);
        auto* pl = new QVBoxLayout(p);
        if (i == 0) {
            CheckBox1 = new QCheckBox(QStringLiteral("Добавление приложения в автозагрузку"), p);
            CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
            pl->addWidget(CheckBox1);
            // The entry is written or removed at once; a failure is reported and the box stays as clicked.
            connect(CheckBox1, &QCheckBox::clicked, this,
                    common::guarded([](bool checked) { platform::setAutostart(checked); }));
        } else if (i == 3) {
            GroupBoxNet = new QGroupBox(QStringLiteral(" Сетевые настройки "), p);
            GroupBoxNet->setObjectName(QStringLiteral("GroupBoxNet"));
            auto* g = new QVBoxLayout(GroupBoxNet);
            const QString captions[] = {
                QStringLiteral("Соединятся с базовым сервентом"), QStringLiteral("Соединятся с локальным сервентом"),
                QStringLiteral("Соединятся выбранным сервентом"), QStringLiteral("Не выходить в сеть")};
            // Button m stands for ConnectionMode m + 1, the mapping that FormShow and
            // applyConnection both use.
            for (size_t m = 0; m < modeButtons.size(); ++m) {
                modeButtons[m] = new QRadioButton(captions[m], GroupBoxNet);
                modeButtons[m]->setObjectName(QStringLiteral("RadioButton%1").arg(m + 1));
                g->addWidget(modeButtons[m]);
            }
            Edit6 = new QLineEdit(GroupBoxNet);
            Edit6->setObjectName(QStringLiteral("Edit6"));
            Edit6->setPlaceholderText(QStringLiteral("Адрес выбранного сервента"));
            g->addWidget(Edit6);
            Image1 = new PalettePicture(p);
            auto* row = new QHBoxLayout;
            row->addWidget(GroupBoxNet, 1);
            row->addWidget(Image1, 0, Qt::AlignTop);
            pl->addLayout(row);
        } else {
            auto* note = new QLabel(CategoryListModel::names()[qsizetype(i)] + QStringLiteral(": настроек нет."), p);
            note->setEnabled(false);
            pl->addWidget(note);
        }
        pl->addStretch(1);
    }
    area->setFixedHeight(200);
    return area;
}

// The day/night tabs choose which scheme the five colour boxes edit. The boxes (ColorBox6 to
// ColorBox10) are ordered background, text, link, visited, active, the same order that boxes() and
// showScheme use.
QWidget* TParametrs::buildInterfacePage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    TabControl1 = new QTabBar(page);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("Дневная схема"));
    TabControl1->addTab(QStringLiteral("Ночная схема"));
    lay->addWidget(TabControl1);

    auto* group = new QGroupBox(QStringLiteral("В режиме браузера"), page);
    auto* form = new QFormLayout;
    const QString labels[] = {QStringLiteral("Цвет фона"), QStringLiteral("Цвет текста"), QStringLiteral("Гиперссылка"),
                              QStringLiteral("Пройденная"), QStringLiteral("Активная")};
    for (size_t i = 0; i < colorBoxes.size(); ++i) {
        colorBoxes[i] = new ColorBox(QStringLiteral("ColorBox%1").arg(6 + i), group);
        form->addRow(labels[i], colorBoxes[i]);
        // Every colour pick refreshes the preview and stores the boxes into the current scheme
        // right away.
        connect(colorBoxes[i], &ColorBox::colorChosen, this, common::guarded([this] { colourBoxChanged(); }));
    }
    Panel3 = new QFrame(group);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setAutoFillBackground(true);
    Panel3->setMinimumWidth(280);
    auto* preview = new QVBoxLayout(Panel3);
    const QString texts[] = {QStringLiteral("Фрагмент текста для отображения браузером в текстовой области..."),
                             QStringLiteral("Гиперссылка"), QStringLiteral("Пройденная гиперссылка"),
                             QStringLiteral("Активная гиперссылка")};
    // The first label is plain text and the other three are link kinds; showPreviews underlines
    // only those three.
    for (size_t i = 0; i < previewLabels.size(); ++i) {
        previewLabels[i] = new QLabel(texts[i], Panel3);
        previewLabels[i]->setObjectName(QStringLiteral("LabelPreview%1").arg(i + 1));
        previewLabels[i]->setWordWrap(true);
        preview->addWidget(previewLabels[i]);
    }
    preview->addStretch(1);
    auto* inside = new QHBoxLayout(group);
    inside->addLayout(form);
    inside->addWidget(Panel3, 1);
    lay->addWidget(group);

    auto* times = new QHBoxLayout;
    SpinEdit2 = new QSpinBox(page);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    // The font size, 4 to 32 with a default of 12, only changes the preview labels here.
    SpinEdit2->setRange(4, 32);
    SpinEdit2->setValue(12);
    times->addWidget(new QLabel(QStringLiteral("Размер шрифта:"), page));
    times->addWidget(SpinEdit2);
    times->addSpacing(20);
    LabelTime = new QLabel(Parametrs::timeLabel(Parametrs::kDay), page);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    times->addWidget(LabelTime);
    // There are two hour:minute pairs, SpinEdit1:SpinEdit3 at 6:00 and SpinEdit4:SpinEdit5 at
    // 20:00. Even indices are hours (0–23) and are followed by a colon; odd indices are minutes
    // (0–59). TabControl1Change shows indices 0–1 for day and 2–3 for night.
    const std::array<std::pair<const char*, int>, 4> spins{
        {{"SpinEdit1", 6}, {"SpinEdit3", 0}, {"SpinEdit4", 20}, {"SpinEdit5", 0}}};
    for (size_t i = 0; i < spins.size(); ++i) {
        auto* s = new QSpinBox(page);
        s->setObjectName(QString::fromLatin1(spins[i].first));
        s->setRange(0, i % 2 == 0 ? 23 : 59);
        s->setValue(spins[i].second);
        m_dayNightTimes[i] = s;
        times->addWidget(s);
        if (i % 2 == 0)
            times->addWidget(new QLabel(QStringLiteral(":"), page));
    }
    times->addStretch(1);
    lay->addLayout(times);
    lay->addStretch(1);

    connect(TabControl1, &QTabBar::currentChanged, this, common::guarded(this, &TParametrs::TabControl1Change));
    connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { showPreviews(); });
    return page;
}

// Host and port are fixed displays, and the servent list cannot be edited.
QWidget* TParametrs::buildNetworkPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    Edit4 = new QLineEdit(QStringLiteral("127.0.0.1"), page);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setReadOnly(true);
    Edit5 = new QLineEdit(QStringLiteral("57777"), page);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setEnabled(false);
    ValueListEditor2 = new QTableView(page);
    ValueListEditor2->setObjectName(QStringLiteral("ValueListEditor2"));
    ValueListEditor2->setModel(new ServentListModel(ValueListEditor2));
    ValueListEditor2->verticalHeader()->setVisible(false);
    ValueListEditor2->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form->addRow(QStringLiteral("Локальный хост"), Edit4);
    form->addRow(QStringLiteral("Порт"), Edit5);
    form->addRow(QStringLiteral("Базовые сервенты"), ValueListEditor2);
    return page;
}

QWidget* TParametrs::buildChatPage()
{
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* prefix = new QGroupBox(QStringLiteral("Префикс сообщения"), page);
    auto* pl = new QVBoxLayout(prefix);
    const QString captions[] = {QStringLiteral("Время сообщения"), QStringLiteral("Время сообщения CTQ"),
                                QStringLiteral("Номер сообщения")};
    for (size_t i = 0; i < timeButtons.size(); ++i) {
        timeButtons[i] = new QRadioButton(captions[i], prefix);
        timeButtons[i]->setObjectName(QStringLiteral("RadioButton%1").arg(5 + i));
        pl->addWidget(timeButtons[i]);
    }
    timeButtons[0]->setChecked(true);
    // The first two buttons write the chat view's ChatTimeIsCtq flag directly when clicked, not on
    // OK.
    connect(timeButtons[0], &QRadioButton::clicked, this, [this] { m_main.chatTab()->view().ChatTimeIsCtq = false; });
    connect(timeButtons[1], &QRadioButton::clicked, this, [this] { m_main.chatTab()->view().ChatTimeIsCtq = true; });
    lay->addWidget(prefix);

    auto* colour = new QHBoxLayout;
    PanelChatColour = new QPushButton(QStringLiteral("Цвет сообщения в канале чата"), page);
    PanelChatColour->setObjectName(QStringLiteral("PanelChatColour"));
    PanelChatColour->setFlat(true);
    PanelChatColour->setAutoFillBackground(true);
    PanelChatColour->setMinimumHeight(32);
    ColorBox1 = new ColorBox(QStringLiteral("ColorBox1"), page);
    colour->addWidget(PanelChatColour, 1);
    colour->addWidget(ColorBox1);
    lay->addLayout(colour);
    lay->addStretch(1);
    // A click cycles the own chat colour; the colour box only recolours the panel's caption.
    connect(PanelChatColour, &QPushButton::clicked, this, common::guarded(this, &TParametrs::chatColourClick));
    // The colour box recolours the panel's caption and nothing else.
    connect(ColorBox1, &ColorBox::colorChosen, this, [this](common::Rgb c) {
        PanelChatColour->setStyleSheet(QStringLiteral("color: %1; background: black;").arg(toColor(c).name()));
    });
    return page;
}

void TParametrs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    common::runGuarded([this] { FormShow(); });
}

void TParametrs::FormShow()
{
    // The boxes show the scheme the tab shows, so an edit lands in the scheme it was made for.
    {
        // Without the blocker, setCurrentIndex could emit currentChanged and run
        // TabControl1Change, which would pass to switchScheme whatever the boxes still hold.
        const QSignalBlocker block(TabControl1);
        TabControl1->setCurrentIndex(m_state.SchemeIndex);
    }
    LabelTime->setText(Parametrs::timeLabel(m_state.SchemeIndex));
    showScheme(m_state.scheme(m_state.SchemeIndex));
    const net::ConnectionSettings& settings = m_main.network().settings();
    // The stored mode is clamped to 1..4, so 0 selects button 1 and 7 selects button 4, never
    // indexing past the array.
    const int mode = std::clamp(int(settings.ConnectionMode), 1, 4);
    modeButtons[size_t(mode - 1)]->setChecked(true);
    Edit6->setText(settings.ChosenServentAddress);
    {
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(platform::autostartEnabled());
    }
    // The CTQ flag selects the second button. Otherwise a checked second button falls back to the
    // first, and a checked third button stays as it is.
    if (m_main.chatTab()->view().ChatTimeIsCtq)
        timeButtons[1]->setChecked(true);
    else if (timeButtons[1]->isChecked())
        timeButtons[0]->setChecked(true);
    showChatColour();
    // The window is centred over its parent on every show.
    if (QWidget* p = parentWidget())
        move(p->geometry().center() - rect().center());
}

// Rows outside the panels, such as -1 when the selection is cleared, are ignored.
void TParametrs::selectCategory(int row)
{
    if (row < 0 || row >= int(panels.size()))
        return;
    for (QFrame* p : panels)
        p->hide();
    panels[size_t(row)]->show();
}

BrowserScheme TParametrs::boxes() const
{
    return {colorBoxes[0]->color(), colorBoxes[1]->color(), colorBoxes[2]->color(), colorBoxes[3]->color(),
            colorBoxes[4]->color()};
}

void TParametrs::showScheme(const BrowserScheme& s)
{
    const std::array<common::Rgb, 5> c{s.background, s.text, s.link, s.visited, s.active};
    for (size_t i = 0; i < colorBoxes.size(); ++i)
        colorBoxes[i]->setColor(c[i]);
    showPreviews();
}

// The preview reads the boxes, not m_state, so it shows edits that have not been stored yet.
void TParametrs::showPreviews()
{
    const BrowserScheme s = boxes();
    QPalette p = Panel3->palette();
    p.setColor(QPalette::Window, toColor(s.background));
    Panel3->setPalette(p);
    const std::array<common::Rgb, 4> fonts{s.text, s.link, s.visited, s.active};
    for (size_t i = 0; i < previewLabels.size(); ++i) {
        QPalette lp = previewLabels[i]->palette();
        lp.setColor(QPalette::WindowText, toColor(fonts[i]));
        previewLabels[i]->setPalette(lp);
        QFont f = previewLabels[i]->font();
        f.setPointSize(SpinEdit2->value());
        f.setUnderline(i > 0);
        previewLabels[i]->setFont(f);
    }
}

void TParametrs::colourBoxChanged()
{
    showPreviews();
    m_state.storeBoxes(boxes());
}

// switchScheme receives the boxes' current colours along with the new index, and the returned
// scheme fills the boxes. With the night scheme, the spins at indices 2 and 3 (20:00) are visible;
// with the day scheme, indices 0 and 1 (6:00).
void TParametrs::TabControl1Change(int index)
{
    const BrowserScheme& next = m_state.switchScheme(index, boxes());
    LabelTime->setText(Parametrs::timeLabel(m_state.SchemeIndex));
    const bool night = m_state.SchemeIndex == Parametrs::kNight;
    for (size_t i = 0; i < m_dayNightTimes.size(); ++i)
        m_dayNightTimes[i]->setVisible(night == (i >= 2));
    showScheme(next);
}

// The identity's colour index changes immediately, not when OK is pressed.
void TParametrs::chatColourClick()
{
    net::Identity& identity = m_main.identity();
    identity.OwnColourIndex = Parametrs::nextColourIndex(identity.OwnColourIndex);
    showChatColour();
}

void TParametrs::showChatColour()
{
    const net::PaletteRow row = net::paletteRow(m_main.identity().OwnColourIndex);
    PanelChatColour->setStyleSheet(
        QStringLiteral("color: %1; background: black; font-weight: bold;").arg(toColor(row.name).name()));
}

// Mode is the checked button's index plus one; if no button is checked, the mode stays as it was.
// The chosen address is saved in every case.
void TParametrs::applyConnection()
{
    net::ConnectionSettings& settings = m_main.network().settings();
    for (size_t m = 0; m < modeButtons.size(); ++m)
        if (modeButtons[m]->isChecked())
            settings.ConnectionMode = quint8(m + 1);
    settings.ChosenServentAddress = Edit6->text();
}

// The viewer's default colours are set and then applied. The knowledge tab's tree and grid are
// found by object name and recoloured. When `treeText` is false, the tree's text colour is left
// alone.
void TParametrs::applyBrowserColours(const BrowserScheme& s, bool treeText)
{
    knowledge_ui::KnowledgeTab* kb = m_main.knowledgeTab();
    html_viewer::HtmlViewer* viewer = kb->viewer();
    viewer->DefBackground = toColor(s.background);
    viewer->DefFontColor = toColor(s.text);
    viewer->DefHotSpotColor = toColor(s.link);
    viewer->DefVisitedLinkColor = toColor(s.visited);
    viewer->DefOverLinkColor = toColor(s.active);
    viewer->applyDefaults();
    const QColor text = toColor(s.text);
    colourWidget(kb->findChild<QTreeView*>(QStringLiteral("TreeView1")), toColor(s.background),
                 treeText ? &text : nullptr);
    colourWidget(kb->findChild<QTableView*>(QStringLiteral("StringGrid1")), toColor(s.background), &text);
}

// OK stores the boxes, applies the current scheme to the knowledge tab without recolouring the
// tree text, applies the connection settings and closes.
void TParametrs::BitBtn4Click()
{
    m_state.storeBoxes(boxes());
    applyBrowserColours(m_state.scheme(m_state.SchemeIndex), false);
    applyConnection();
    accept();
}

// "Принять" applies only the connection settings before closing.
void TParametrs::BitBtn5Click()
{
    applyConnection();
    accept();
}

// Unlike OK, this applies the given scheme to the tree text as well and recolours the chat tab
// too.
void TParametrs::ApplyScheme(int schemeIndex)
{
    const BrowserScheme& s = m_state.scheme(schemeIndex);
    applyBrowserColours(s, true);
    m_main.chatTab()->applySchemeColours(toColor(s.background), toColor(s.text));
}

// ---------------------------------------------------------------- colour select

TColorSelect::TColorSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TColorSelect"));
    resize(8 * 24, 8 * 24);
}

// Every repaint fills an 8×8 grid with new random colours; masking with 0xFFFFFF keeps the 24
// colour bits. Cell sizes use integer division, so a width of 197 gives 24 px cells and leaves a 5
// px strip unpainted.
void TColorSelect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    auto* random = QRandomGenerator::global();
    const int w = width() / 8, h = height() / 8;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            p.fillRect(col * w, row * h, w, h, QColor::fromRgb(random->generate() & 0xFFFFFF));
}

}  // namespace app
