// The knowledge-base tab: widgets show the knowledge base's state and forward the user's actions.
#include "knowledge/ui/knowledgetab.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/dates.h"
#include "common/errors.h"
#include "common/paths.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/catalogueview.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {

using knowledge::KnowledgeBase;

constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kInibRole = Qt::UserRole + 2;
const QString kReference = QStringLiteral("hygf");
// The catalogue's share of the tab; the document keeps most of an ordinary
// screen, and the splitters let the user give the catalogue more.
constexpr int kCatalogueWidth = 380;
constexpr int kCatalogueHeight = 360;

struct Category
{
    const char* button;
    const char* caption;
    const char* code;
};

// Captions as the buttons carry them; "\r\n" breaks the line.
const Category kCategories[] = {
    {"SpeedButton41", "ИТ сфера\r\n(компьютеры, сети)", "it"},
    {"SpeedButton45", "Новости\r\n(события, факты)", "news"},
    {"SpeedButton64", "Политика,\r\nрелигия, войны", "politic"},
    {"SpeedButton69", "Научные\r\nтемы", "sci"},
    {"SpeedButton82", "Социальные\r\nтемы", "social"},
    {"SpeedButton83", "Искусcтво\r\nлитература, философия", "art"},
    {"SpeedButton84", "Развлечения\r\n(кино, игры)", "games"},
    {"SpeedButton85", "Разное\r\n(всякая всячина)", "misc"},
    {"SpeedButton98", "Всё", "nrv"},
};

// Each rating cell is a disc whose darkness follows its share of the largest count.
class RatingDelegate : public QStyledItemDelegate
{
public:
    RatingDelegate(KnowledgeBase& kb, QObject* parent) : QStyledItemDelegate(parent), m_kb(kb) { }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, Qt::white);
        const int g = m_kb.rating().greyLevel(index.column(), index.row());
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QColor(160, 160, 160));
        p->setBrush(QColor(g, g, g));
        p->drawEllipse(QRectF(r.left() + 2, r.top() + 1, r.width() - 4, r.height() - 2));
        p->restore();
    }

private:
    KnowledgeBase& m_kb;
};

QToolButton* toolButton(const QString& name, const QString& text, const QString& hint, bool checkable = false)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    return b;
}

// A named widget with a fresh box layout: `margin` pixels all round and `spacing`
// between items (the style's own when negative).
template<class Box>
Box* panel(QWidget*& widget, const QString& name, int margin = 0, int spacing = -1)
{
    widget = new QWidget;
    widget->setObjectName(name);
    auto* box = new Box(widget);
    box->setContentsMargins(margin, margin, margin, margin);
    if (spacing >= 0)
        box->setSpacing(spacing);
    return box;
}

void setCell(QTableWidget* g, int row, int column, const QString& text)
{
    QTableWidgetItem* item = g->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        g->setItem(row, column, item);
    }
    item->setText(text);
}

QString cellText(const QTableWidget* g, int row, int column)
{
    const QTableWidgetItem* item = g->item(row, column);
    return item ? item->text() : QString();
}

QStringList documentLines(const QPlainTextEdit* edit) { return edit->toPlainText().split(QLatin1Char('\n')); }

}  // namespace

KnowledgeTab::KnowledgeTab(KnowledgeBase& kb, QWidget* parent) : QWidget(parent), m_kb(kb)
{
    setObjectName(QStringLiteral("KnowledgeTab"));
    buildUi();
    connect(&m_kb, &KnowledgeBase::catalogueLoaded, this, &KnowledgeTab::rebuildTree);
}

// ---------------------------------------------------------------- building

void KnowledgeTab::buildUi()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);

    // Address bar with the journal buttons and the layout toggles.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto* back = toolButton(QStringLiteral("SpeedButton9"), QStringLiteral("◀"), QStringLiteral("Назад по журналу"));
    auto* forward =
        toolButton(QStringLiteral("SpeedButton8"), QStringLiteral("▶"), QStringLiteral("Вперёд по журналу"));
    connect(back, &QToolButton::clicked, this, &KnowledgeTab::journalBack);
    connect(forward, &QToolButton::clicked, this, &KnowledgeTab::journalForward);
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("URLadr"));
    m_url->installEventFilter(this);
    connect(m_url, &QLineEdit::returnPressed, this, &KnowledgeTab::openAddress);
    m_listButton = toolButton(QStringLiteral("SpeedButton13"), QStringLiteral("Список"),
                              QStringLiteral("Показать или скрыть список инфоблоков"), true);
    m_listButton->setChecked(true);
    m_toolsButton = toolButton(QStringLiteral("SpeedButton36"), QStringLiteral("Только документ"),
                               QStringLiteral("Скрыть каталог, типы и кнопки списка"), true);
    m_arrangeButton = toolButton(QStringLiteral("SpeedButton93"), QStringLiteral("^<^"),
                                 QStringLiteral("Переставить каталог и список"), true);
    m_frameButton = toolButton(QStringLiteral("SpeedButton21"), QStringLiteral("Рамка"),
                               QStringLiteral("Меню, вкладки и рамка окна"), true);
    m_frameButton->setChecked(true);
    m_saveButton = toolButton(QStringLiteral("SpeedButton76"), QStringLiteral("Сохранять"),
                              QStringLiteral("Сохранять данные при выходе"), true);
    m_saveButton->setChecked(true);
    connect(m_listButton, &QToolButton::toggled, this, [this](bool down) {
        m_listBlock->setVisible(down);
        setListProportions();
    });
    connect(m_toolsButton, &QToolButton::toggled, this, &KnowledgeTab::applyToolsHidden);
    connect(m_arrangeButton, &QToolButton::toggled, this, &KnowledgeTab::applyArrangement);
    connect(m_frameButton, &QToolButton::toggled, this, &KnowledgeTab::frameToggled);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(new QLabel(QStringLiteral("Адрес:")));
    bar->addWidget(m_url, 1);
    for (QToolButton* b : {m_listButton, m_toolsButton, m_arrangeButton, m_frameButton, m_saveButton})
        bar->addWidget(b);
    root->addLayout(bar);

    m_catalogueBlock = buildCatalogueBlock();
    m_listBlock = buildListBlock();
    QWidget* documentBlock = buildDocumentBlock();

    m_rightSplitter = new QSplitter(Qt::Vertical);
    m_rightSplitter->setObjectName(QStringLiteral("SplitterList"));
    m_rightSplitter->addWidget(m_listBlock);
    m_rightSplitter->addWidget(documentBlock);
    m_rightSplitter->setChildrenCollapsible(false);
    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->setObjectName(QStringLiteral("SplitterMain"));
    m_mainSplitter->addWidget(m_catalogueBlock);
    m_mainSplitter->addWidget(m_rightSplitter);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setStretchFactor(1, 1);
    root->addWidget(m_mainSplitter, 1);
    applyArrangement();
}

QWidget* KnowledgeTab::buildCatalogueBlock()
{
    m_pageControl1 = new QTabWidget;
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));

    QWidget* cataloguePage = nullptr;
    auto* cl = panel<QVBoxLayout>(cataloguePage, QStringLiteral("TabSheetCatalogue"), 2);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    int i = 0;
    for (const Category& c : kCategories) {
        auto* b = toolButton(QLatin1String(c.button), QString(), QString(), true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setProperty("categoryCode", QString::fromUtf8(c.code));
        const QString code = QString::fromUtf8(c.code);
        connect(b, &QToolButton::clicked, this, [this, b, code] { categoryClicked(b, code); });
        buttons->addWidget(b, i / 3, i % 3);
        m_categoryButtons.append(b);
        ++i;
    }
    cl->addLayout(buttons);
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            selectSection();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { selectSection(); });
    cl->addWidget(m_tree, 1);
    m_pageControl1->addTab(cataloguePage, QStringLiteral("Каталог"));

    QWidget* journalPage = nullptr;
    auto* jl = panel<QVBoxLayout>(journalPage, QStringLiteral("TabSheetJournal"), 2);
    m_journal = textGrid(QStringLiteral("SG_Journal"));
    m_journal->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_journal->setSelectionMode(QAbstractItemView::SingleSelection);
    m_journal->setColumnCount(3);
    m_journal->setHorizontalHeaderLabels(
        {QStringLiteral("ИНИБ"), QStringLiteral("Инфоблок"), QStringLiteral("Время открытия")});
    m_journal->setRowCount(knowledge::Journal::kRows);
    m_journal->horizontalHeader()->setStretchLastSection(true);  // the time of opening is the widest text
    jl->addWidget(m_journal);
    m_pageControl1->addTab(journalPage, QStringLiteral("Журнал"));
    return m_pageControl1;
}

QWidget* KnowledgeTab::buildListBlock()
{
    QWidget* block = nullptr;
    auto* h = panel<QHBoxLayout>(block, QStringLiteral("PanelList"), 0, 2);

    auto* tv = panel<QVBoxLayout>(m_typeColumn, QStringLiteral("PanelTypes"), 0, 2);
    m_typeList = textGrid(QStringLiteral("StringGrid5"));
    m_typeList->setColumnCount(1);
    m_typeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_typeList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_typeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_typeList->horizontalHeader()->setStretchLastSection(true);
    m_typeList->verticalHeader()->setMinimumSectionSize(10);
    m_typeList->verticalHeader()->setDefaultSectionSize(18);
    m_typeList->setFixedWidth(130);
    tv->addWidget(m_typeList, 1);
    m_rating = textGrid(QStringLiteral("StringGrid2"));
    m_rating->setColumnCount(knowledge::RatingTable::kColumns);
    m_rating->setRowCount(knowledge::RatingTable::kRows);
    // The columns are qualities 1..5; the words stand below the grid, where they fit.
    static const char* const qualities[] = {"бесполезно", "слабо", "средне", "полезно", "актуально"};
    for (int c = 0; c < knowledge::RatingTable::kColumns; ++c) {
        auto* head = new QTableWidgetItem(QString::number(c + 1));
        head->setToolTip(QString::fromUtf8(qualities[c]));
        m_rating->setHorizontalHeaderItem(c, head);
    }
    m_rating->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_rating->horizontalHeader()->setMinimumSectionSize(10);
    m_rating->verticalHeader()->setMinimumSectionSize(10);  // the style's minimum would be taller than the discs need
    m_rating->verticalHeader()->setDefaultSectionSize(14);
    m_rating->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rating->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rating->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rating->setItemDelegate(new RatingDelegate(m_kb, m_rating));
    m_rating->setFixedWidth(130);
    m_rating->setFixedHeight(14 * knowledge::RatingTable::kRows + m_rating->horizontalHeader()->sizeHint().height()
                             + 2 * m_rating->frameWidth() + 8);
    connect(m_rating, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_kb.rating().click(column, row);
        m_rating->viewport()->update();
    });
    tv->addWidget(m_rating);
    auto* scale = new QHBoxLayout;
    auto* low = new QLabel(QStringLiteral("бесполезно"));
    auto* high = new QLabel(QStringLiteral("актуально"));
    for (QLabel* l : {low, high}) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.75);
        l->setFont(f);
    }
    scale->addWidget(low);
    scale->addStretch(1);
    scale->addWidget(high);
    tv->addLayout(scale);
    h->addWidget(m_typeColumn);

    auto* listSide = new QVBoxLayout;
    listSide->setSpacing(2);
    auto* strip = panel<QHBoxLayout>(m_listStrip, QStringLiteral("PanelListButtons"), 0, 2);
    m_compactButton = toolButton(QStringLiteral("SpeedButton4"), QStringLiteral("Компактно"),
                                 QStringLiteral("Компактный вид списка"), true);
    connect(m_compactButton, &QToolButton::toggled, this, [this] {
        setListProportions();
        fillList();
    });
    auto* del =
        toolButton(QStringLiteral("SpeedButton5"), QStringLiteral("Удалить"), QStringLiteral("Удалить ИнфоБлок"));
    connect(del, &QToolButton::clicked, this, &KnowledgeTab::deleteSelected);
    strip->addWidget(m_compactButton);
    strip->addWidget(del);
    strip->addStretch(1);
    listSide->addWidget(m_listStrip);

    m_list = textGrid(QStringLiteral("StringGrid1"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The viewport's own resize: the grid's comes before its viewport has the new width.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTableWidget::cellClicked, this, &KnowledgeTab::openListCell);
    listSide->addWidget(m_list, 1);
    h->addLayout(listSide, 1);
    return block;
}

QWidget* KnowledgeTab::buildDocumentBlock()
{
    QWidget* block = nullptr;
    auto* h = panel<QHBoxLayout>(block, QStringLiteral("PanelDocument"), 0, 2);

    m_docPages = new QTabWidget;
    m_docPages->setObjectName(QStringLiteral("PageControlDocument"));
    auto* rl = panel<QVBoxLayout>(m_readPage, QStringLiteral("TabSheet10"));
    m_viewer = new html_viewer::HtmlViewer;
    m_viewer->setObjectName(QStringLiteral("htmlLite1"));
    connect(m_viewer, &html_viewer::HtmlViewer::hotSpotClick, this, [this](const QString& link, bool&) {
        if (link.startsWith(QLatin1Char('#'))) {
            m_viewer->scrollToAnchor(link.mid(1));
            return;
        }
        const knowledge::OpenResult r = m_kb.openLink(link);
        if (!r.exists)
            return;
        showDocument(r);
        refreshJournal();
        showProperties();
    });
    rl->addWidget(m_viewer);
    m_docPages->addTab(m_readPage, QStringLiteral("Читать"));

    QWidget* editPage = nullptr;
    auto* el = panel<QVBoxLayout>(editPage, QStringLiteral("TabSheet12"));
    m_currentText = new QPlainTextEdit;
    m_currentText->setObjectName(QStringLiteral("CurrentText"));
    m_currentText->setReadOnly(true);  // editing comes with the editor's buttons
    m_currentText->setLineWrapMode(QPlainTextEdit::NoWrap);
    el->addWidget(m_currentText);
    m_docPages->addTab(editPage, QStringLiteral("Править"));

    QWidget* logPage = nullptr;
    auto* ll = panel<QVBoxLayout>(logPage, QStringLiteral("TabSheetDownloads"));
    m_downloadLog = new QPlainTextEdit;
    m_downloadLog->setObjectName(QStringLiteral("LogDownloads"));
    m_downloadLog->setReadOnly(true);
    ll->addWidget(m_downloadLog);
    m_docPages->addTab(logPage, QStringLiteral("Лог загрузок"));
    h->addWidget(m_docPages, 1);

    // Property panel and the narrow strip that brings it back.
    m_propPanel = new QWidget;
    m_propPanel->setObjectName(QStringLiteral("PanelProperties"));
    m_propPanel->setFixedWidth(250);
    auto* pv = new QVBoxLayout(m_propPanel);
    pv->setContentsMargins(2, 0, 2, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("<b>Свойства ИнфоБлока</b>")), 1);
    auto* hide = new QPushButton(QStringLiteral(">>"));
    hide->setObjectName(QStringLiteral("BitBtn1"));
    hide->setFixedWidth(32);
    head->addWidget(hide);
    pv->addLayout(head);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(3);
    m_propDir = lineField(QStringLiteral("EditDir"), true);
    m_propName = lineField(QStringLiteral("EditName"), true);
    m_propType = new QComboBox;
    m_propType->setObjectName(QStringLiteral("ComboType"));
    m_propType->addItems({QString(), QStringLiteral("Новость"), QStringLiteral("Справка"), QStringLiteral("Сайт"),
                          QStringLiteral("Статья"), QStringLiteral("Книга")});
    m_propType->setEnabled(false);
    m_propCreater = lineField(QStringLiteral("EditCreater"), true);
    m_propEditor = lineField(QStringLiteral("EditEditor"), true);
    m_propCopyright = lineField(QStringLiteral("EditCopyright"), true);
    m_propCreated = lineField(QStringLiteral("EditCreated"), true);
    m_propUpdated = lineField(QStringLiteral("EditUpdated"), true);
    m_propVersion = lineField(QStringLiteral("EditVersion"), true);
    m_propTags = lineField(QStringLiteral("EditTags"), true);
    m_propUrl = lineField(QStringLiteral("EditUrl"), true);
    m_propAccess = lineField(QStringLiteral("EditAccess"), true);
    m_propSize = lineField(QStringLiteral("EditSize"), true);
    form->addRow(QStringLiteral("Раздел"), m_propDir);
    form->addRow(QStringLiteral("Имя"), m_propName);
    form->addRow(QStringLiteral("Тип"), m_propType);
    form->addRow(QStringLiteral("Автор"), m_propCreater);
    form->addRow(QStringLiteral("Редактор"), m_propEditor);
    form->addRow(QStringLiteral("Copyright"), m_propCopyright);
    form->addRow(QStringLiteral("Создано"), m_propCreated);
    form->addRow(QStringLiteral("Обновлено"), m_propUpdated);
    form->addRow(QStringLiteral("Версия"), m_propVersion);
    form->addRow(QStringLiteral("Тэги"), m_propTags);
    form->addRow(QStringLiteral("Cсылка"), m_propUrl);
    form->addRow(QStringLiteral("Доступ"), m_propAccess);
    form->addRow(QStringLiteral("Размер"), m_propSize);
    pv->addLayout(form);
    pv->addStretch(1);
    h->addWidget(m_propPanel);

    auto* sv = panel<QVBoxLayout>(m_propStrip, QStringLiteral("PanelPropertiesStrip"));
    auto* show = new QPushButton(QStringLiteral("<"));
    show->setObjectName(QStringLiteral("BitBtn15"));
    show->setFixedWidth(20);
    sv->addWidget(show);
    sv->addStretch(1);
    m_propStrip->hide();
    h->addWidget(m_propStrip);
    connect(hide, &QPushButton::clicked, this, [this] {
        m_propPanel->hide();
        m_propStrip->show();
    });
    connect(show, &QPushButton::clicked, this, [this] {
        m_propStrip->hide();
        m_propPanel->show();
    });
    return block;
}

// ---------------------------------------------------------------- start-up steps

void KnowledgeTab::fillTypeList()
{
    static const QStringList items = {QStringLiteral("Всё"),    QStringLiteral("Новости"), QStringLiteral("Справки"),
                                      QStringLiteral("Статьи"), QStringLiteral("Сайты"),   QStringLiteral("Книги")};
    m_typeList->setHorizontalHeaderLabels({QStringLiteral("Инфоблоки")});
    m_typeList->setRowCount(static_cast<int>(items.size()));
    for (int i = 0; i < items.size(); ++i)
        setCell(m_typeList, i, 0, items[i]);
}

void KnowledgeTab::setupGrids()
{
    // The type list's one column stretches by itself; the journal's headers come with the grid.
    m_journal->setColumnWidth(0, 80);
    m_journal->setColumnWidth(1, 180);
    m_journal->setColumnWidth(2, 90);
}

void KnowledgeTab::loadCategoryCaptions()
{
    for (int i = 0; i < m_categoryButtons.size(); ++i) {
        QString caption = QString::fromUtf8(kCategories[i].caption);
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_categoryButtons[i]->setText(caption);
    }
}

bool KnowledgeTab::openTable()
{
    try {
        m_kb.table().openOrCreate();
        return true;
    } catch (const std::exception& e) {
        // Reported once; the program runs on without the list.
        if (!m_tableReported) {
            m_tableReported = true;
            const QString text = QStringLiteral("База инфоблоков не открыта: ") + common::errorText(e);
            emit logIB(text);
            emit errorReported(text);
        }
        return false;
    }
}

bool KnowledgeTab::compact() const { return m_compactButton->isChecked(); }

void KnowledgeTab::fillList()
{
    knowledge::ListFill fill;
    try {
        fill = m_kb.table().list(m_kb.selectedLevels());
    } catch (const std::exception& e) {
        report(QStringLiteral("Список инфоблоков: ") + common::errorText(e));
        return;
    }
    if (!fill.hasRecords)
        return;  // an empty table leaves the grid as it was

    const int fixedColumns = 7;
    m_list->clearContents();
    if (compact()) {
        const int rowHeight = std::max(1, m_list->verticalHeader()->defaultSectionSize());
        int rows = m_list->height() / rowHeight - 2;
        if (rows < 3)
            rows = 2;
        m_list->setColumnCount(6);
        m_list->setRowCount(rows - 1);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        m_list->setColumnCount(fixedColumns);
        m_list->setRowCount(1);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    setListProportions();
    if (m_url->text().mid(knowledge::kAddressScheme.size()).isEmpty())
        return;

    if (compact()) {
        const int rows = m_list->rowCount();
        int row = 0;
        int column = 0;
        for (const knowledge::ListRow& r : fill.rows) {
            // More names than the six columns hold get further columns rather than being lost.
            if (column >= m_list->columnCount()) {
                m_list->setColumnCount(column + 1);
                m_list->setHorizontalHeaderItem(column, new QTableWidgetItem(QStringLiteral("Инфоблок")));
                m_list->setColumnWidth(column, m_list->columnWidth(0));
            }
            setCell(m_list, row, column, r.name);
            m_list->item(row, column)->setData(kRecordRole, r.recNo);
            m_list->item(row, column)->setData(kInibRole, r.inib);
            if (++row >= rows) {
                row = 0;
                ++column;
            }
        }
        return;
    }
    m_list->setRowCount(std::max<int>(1, static_cast<int>(fill.rows.size())));
    int row = 0;
    for (const knowledge::ListRow& r : fill.rows) {
        setCell(m_list, row, 0, r.name);
        setCell(m_list, row, 1, r.inib);
        setCell(m_list, row, 2, r.created);
        setCell(m_list, row, 3, r.updated);
        setCell(m_list, row, 4, r.id);
        setCell(m_list, row, 5, QString::number(r.recNo));
        ++row;
    }
}

void KnowledgeTab::activateFirstPage() { m_pageControl1->setCurrentIndex(0); }

void KnowledgeTab::setListProportions()
{
    // Runs on every resize of the list: header items are only made when the view changed.
    static const int weights[] = {160, 70, 50, 50, 54, 30, 30};
    static const QStringList normalHeaders = {QStringLiteral("Название ИнфоБлока"),
                                              QStringLiteral("Иниб"),
                                              QStringLiteral("Дата созд."),
                                              QStringLiteral("Дата обн."),
                                              QStringLiteral("Загружено"),
                                              QStringLiteral("N"),
                                              QStringLiteral("Размер")};
    const auto setHeader = [this](int column, const QString& text) {
        const QTableWidgetItem* item = m_list->horizontalHeaderItem(column);
        if (!item || item->text() != text)
            m_list->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    };
    const int width = m_list->viewport()->width();
    if (compact()) {
        m_list->setSelectionBehavior(QAbstractItemView::SelectItems);
        for (int c = 0; c < m_list->columnCount(); ++c) {
            setHeader(c, QStringLiteral("Инфоблок"));
            m_list->setColumnWidth(c, std::max(20, width / 6));
        }
    } else {
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        if (m_list->columnCount() != 7)
            m_list->setColumnCount(7);
        // Rounded shares can add up to more than the width; the last column takes what is left.
        int used = 0;
        for (int c = 0; c < 6; ++c) {
            setHeader(c, normalHeaders[c]);
            const int w = static_cast<int>(common::roundHalfEvenInt(double(width) * weights[c] / 444.0));
            m_list->setColumnWidth(c, w);
            used += w;
        }
        setHeader(6, normalHeaders[6]);
        m_list->setColumnWidth(6, std::max(10, width - used));
    }
}

void KnowledgeTab::loadCatalogue()
{
    const knowledge::CatalogueLoad r = m_kb.loadCatalogue();
    if (!r.error.isEmpty())
        report(QStringLiteral("Каталог echocat.dat не прочитан: ") + r.error);
    else if (r.ignoredBytes > 0)
        emit logIB(QStringLiteral("Каталог echocat.dat: прочитано записей %1, пропущено байт в конце файла: %2")
                       .arg(r.records)
                       .arg(r.ignoredBytes));
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_tree->setFocus();
    selectSection();
}

void KnowledgeTab::rebuildTree() { fillCatalogueTree(m_tree, m_kb.catalogue().buildTree()); }

// ---------------------------------------------------------------- menu and shutdown

void KnowledgeTab::packDatabase()
{
    try {
        m_kb.table().pack();
    } catch (const std::exception& e) {
        report(QStringLiteral("Упаковка базы: ") + common::errorText(e));
    }
    fillList();
}

void KnowledgeTab::closeTables()
{
    try {
        m_kb.table().close();
    } catch (const std::exception& e) {
        emit logIB(common::errorText(e));
    }
}

QAbstractButton* KnowledgeTab::frameToggle() const { return m_frameButton; }

QAbstractButton* KnowledgeTab::saveToggle() const { return m_saveButton; }

bool KnowledgeTab::saveOnExit() const { return m_saveButton->isChecked(); }

// ---------------------------------------------------------------- actions

void KnowledgeTab::categoryClicked(QToolButton* button, const QString& code)
{
    for (QToolButton* b : std::as_const(m_categoryButtons)) {
        b->setChecked(b == button);
        QFont f = b->font();
        f.setBold(b == button);
        b->setFont(f);
    }
    // The category is a section of the catalogue: "it" stands for it.nrv.
    const QString path = code == knowledge::kRootSection ? code : code + QStringLiteral(".nrv");
    m_kb.selectSection(path);
    m_url->setText(knowledge::sectionAddress(path));
    fillList();
}

void KnowledgeTab::selectSection()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const bool first = item && m_tree->topLevelItemCount() > 0 && item == m_tree->topLevelItem(0);
    const QString path = knowledge::sectionOfNodeText(item ? item->text(0) : QString(), first, item != nullptr);
    m_kb.selectSection(path);
    m_url->setText(knowledge::sectionAddress(m_kb.currentSectionPath()));
    fillList();
}

int KnowledgeTab::recNoOfCell(int row, int column) const
{
    if (compact()) {
        const QTableWidgetItem* item = m_list->item(row, column);
        return item ? item->data(kRecordRole).toInt() : 0;
    }
    bool ok = false;
    const int recNo = cellText(m_list, row, 5).trimmed().toInt(&ok);
    return ok ? recNo : 0;
}

void KnowledgeTab::openListCell(int row, int column)
{
    m_docPages->setCurrentWidget(m_readPage);
    QString inib;
    if (compact()) {
        const QTableWidgetItem* item = m_list->item(row, column);
        inib = item ? item->data(kInibRole).toString() : QString();
    } else {
        inib = cellText(m_list, row, 1);
    }
    inib = inib.left(knowledge::kInibParseLimit);
    if (inib.isEmpty())
        return;
    const int recNo = recNoOfCell(row, column);
    if (recNo <= 0)
        return;
    try {
        m_kb.table().goTo(recNo);
    } catch (const std::exception& e) {
        report(common::errorText(e));
        return;
    }
    m_kb.openedRecNo = recNo;
    m_kb.openedInib = inib.left(knowledge::kInibLength);
    m_url->setText(knowledge::infoblockAddress(inib, m_kb.currentSectionPath()));
    openAddress();
}

void KnowledgeTab::openAddress()
{
    const knowledge::OpenResult r = m_kb.openAddress(m_url->text());
    if (r.exists) {
        showDocument(r);
        refreshJournal();
    }
    showProperties();
}

void KnowledgeTab::showDocument(const knowledge::OpenResult& r)
{
    if (!r.error.isEmpty()) {
        report(QStringLiteral("Инфоблок не прочитан: ") + r.file + QStringLiteral(": ") + r.error);
        return;
    }
    // The editor box holds the source; the viewer renders the box's lines.
    m_currentText->setPlainText(r.text);
    m_kb.textLength = static_cast<int>(r.text.size());
    m_viewer->setBaseFolder(common::folders::P2P);
    m_viewer->loadFromStrings(documentLines(m_currentText), kReference);
}

void KnowledgeTab::showProperties()
{
    const knowledge::InfoblockRecord rec = m_kb.table().current();
    m_propDir->setText(rec.dir);
    m_propName->setText(rec.name);
    bool ok = false;
    const int type = rec.typeIB.trimmed().toInt(&ok);
    m_propType->setCurrentIndex(ok && type >= 0 && type < m_propType->count() ? type : 0);
    m_propCreater->setText(rec.creater);
    m_propEditor->setText(rec.editor);
    m_propCopyright->setText(rec.copyright);
    m_propCreated->setText(rec.dateTimeCr);
    m_propUpdated->setText(rec.dateTimeUpd);
    m_propVersion->setText(rec.version);
    m_propTags->setText(rec.tags);
    m_propUrl->setText(rec.url);
    m_propAccess->setText(rec.access);
    m_propSize->setText(QString::number(m_viewer->textLength()) + QStringLiteral(" Байт"));
    for (QLineEdit* e : {m_propDir, m_propName, m_propCreater, m_propEditor, m_propCopyright, m_propCreated,
                         m_propUpdated, m_propVersion, m_propTags, m_propUrl, m_propAccess, m_propSize})
        e->setCursorPosition(0);
}

void KnowledgeTab::deleteSelected()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const int recNo = recNoOfCell(current.row(), current.column());
    if (recNo <= 0)
        return;  // an empty row names no record
    try {
        m_kb.table().markDeleted(recNo);
    } catch (const std::exception& e) {
        report(QStringLiteral("Удаление инфоблока: ") + common::errorText(e));
        return;
    }
    fillList();
}

void KnowledgeTab::journalForward() { showJournalRow(m_kb.journalForward()); }

void KnowledgeTab::journalBack() { showJournalRow(m_kb.journalBack()); }

void KnowledgeTab::showJournalRow(const knowledge::OpenResult& r)
{
    refreshJournal();
    if (r.inib.isEmpty())
        return;
    m_url->setText(knowledge::infoblockAddress(r.inib, m_kb.currentSectionPath()));
    if (r.exists)
        showDocument(r);
}

void KnowledgeTab::refreshJournal()
{
    const knowledge::Journal& j = m_kb.journal();
    for (int row = 1; row <= knowledge::Journal::kRows; ++row) {
        const knowledge::JournalEntry& e = j.row(row);
        setCell(m_journal, row - 1, 0, e.inib);
        setCell(m_journal, row - 1, 1, e.marker);
        setCell(m_journal, row - 1, 2, e.openedAt);
    }
    const QSignalBlocker block(m_journal);
    m_journal->selectRow(j.position() - 1);
}

// ---------------------------------------------------------------- layout

void KnowledgeTab::applyArrangement()
{
    const bool down = m_arrangeButton->isChecked();
    if (down) {
        // Catalogue on top, the list beside the document below it.
        m_mainSplitter->setOrientation(Qt::Vertical);
        m_rightSplitter->setOrientation(Qt::Horizontal);
        m_mainSplitter->setSizes({kCatalogueHeight, std::max(100, m_mainSplitter->height() - kCatalogueHeight)});
        m_rightSplitter->setSizes({540, std::max(100, m_rightSplitter->width() - 540)});
    } else {
        // Catalogue on the left, the list above the document.
        m_mainSplitter->setOrientation(Qt::Horizontal);
        m_rightSplitter->setOrientation(Qt::Vertical);
        m_mainSplitter->setSizes({kCatalogueWidth, std::max(100, m_mainSplitter->width() - kCatalogueWidth)});
        m_rightSplitter->setSizes({300, std::max(100, m_rightSplitter->height() - 300)});
    }
    setListProportions();
}

void KnowledgeTab::applyToolsHidden()
{
    const bool hidden = m_toolsButton->isChecked();
    m_listStrip->setVisible(!hidden);
    m_typeColumn->setVisible(!hidden);
    m_catalogueBlock->setVisible(!hidden);
    setListProportions();
}

bool KnowledgeTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_url && event->type() == QEvent::FocusIn)
        openAddress();
    else if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        setListProportions();
    return QWidget::eventFilter(watched, event);
}

void KnowledgeTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_arranged) {
        m_arranged = true;
        QTimer::singleShot(0, this, &KnowledgeTab::applyArrangement);  // after the first layout pass
    }
}

void KnowledgeTab::report(const QString& text) { emit logIB(text); }

}  // namespace knowledge_ui
