// The list block: type list, rating grid, button strip and the infoblock list.
#include "knowledge/ui/listpanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/dates.h"
#include "common/guard.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {

// Each rating cell is a disc whose darkness follows its share of the largest count.
class RatingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints each rating cell as a grey disc on a white ground: the model's GreyRole integer is
    // used for red, green and blue alike, so a larger value gives a lighter disc, and the pen
    // draws a light grey outline.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // Saving and restoring the painter keeps the pen, brush and antialiasing from leaking into
        // the next cell the view paints.
        p->save();
        p->fillRect(r, Qt::white);
        const int g = index.data(knowledge::RatingModel::GreyRole).toInt();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QColor(160, 160, 160));
        p->setBrush(QColor(g, g, g));
        // The disc is inset 2 px on each side and 1 px at top and bottom; a 26×14 cell gets a
        // 22×12 ellipse.
        p->drawEllipse(QRectF(r.left() + 2, r.top() + 1, r.width() - 4, r.height() - 2));
        p->restore();
    }
};

}  // namespace

// Lays out the type column on the left and, to its right, the button strip above the infoblock
// list, which takes all spare room (stretch 1). The constructor ends with applyViewSettings so the
// first view already has its selection mode, scroll bars and column widths.
ListPanel::ListPanel(knowledge::KnowledgeBase& kb, QWidget* parent) : QWidget(parent), m_kb(kb)
{
    setObjectName(QStringLiteral("PanelList"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(buildTypeColumn());

    auto* listSide = new QVBoxLayout;
    listSide->setSpacing(2);
    auto* strip = panel<QHBoxLayout>(m_strip, QStringLiteral("PanelListButtons"), 0, 2);
    m_compactButton = toolButton(QStringLiteral("SpeedButton4"), QStringLiteral("Компактно"),
                                 QStringLiteral("Компактный вид списка"), true);
    connect(m_compactButton, &QToolButton::toggled, this, common::guarded(this, &ListPanel::compactToggled));
    auto* del =
        toolButton(QStringLiteral("SpeedButton5"), QStringLiteral("Удалить"), QStringLiteral("Удалить ИнфоБлок"));
    connect(del, &QToolButton::clicked, this, common::guarded(this, &ListPanel::deleteSelected));
    auto* create =
        toolButton(QStringLiteral("SpeedButton3"), QStringLiteral("Создать"), QStringLiteral("Создать новый ИнфоБлок"));
    connect(create, &QToolButton::clicked, this, &ListPanel::newClicked);
    m_editButton = toolButton(QStringLiteral("SpeedButton18"), QStringLiteral("Править"),
                              QStringLiteral("Редактировать ИнфоБлок"), true);
    // The button shows the session's state: a click asks for editing, the state sets it.
    connect(m_editButton, &QToolButton::clicked, this, common::guarded([this] {
                // The click has already flipped the button, so flipping it back leaves its look
                // unchanged until setEditDown reports the session's new state.
                m_editButton->setChecked(!m_editButton->isChecked());
                emit editClicked();
            }));
    strip->addWidget(m_compactButton);
    strip->addWidget(create);
    strip->addWidget(m_editButton);
    strip->addWidget(del);
    strip->addStretch(1);
    listSide->addWidget(m_strip);

    m_list = tableView(QStringLiteral("StringGrid1"));
    // The list shows the knowledge base's own list model; its resets re-run applyViewSettings.
    m_list->setModel(&m_kb.list());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->horizontalHeader()->setHighlightSections(false);
    // The viewport's own resize: the view's comes before its viewport has the new width.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTableView::clicked, this, &ListPanel::cellClicked);
    connect(m_list, &QTableView::doubleClicked, this, &ListPanel::cellDoubleClicked);
    // A new view (compact or normal) brings new columns: their widths follow at once.
    connect(&m_kb.list(), &QAbstractItemModel::modelReset, this, common::guarded(this, &ListPanel::applyViewSettings));
    listSide->addWidget(m_list, 1);
    h->addLayout(listSide, 1);
    applyViewSettings();
}

QWidget* ListPanel::buildTypeColumn()
{
    auto* tv = panel<QVBoxLayout>(m_typeColumn, QStringLiteral("PanelTypes"), 0, 2);
    m_typeList = textGrid(QStringLiteral("StringGrid5"));
    m_typeList->setColumnCount(1);
    m_typeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_typeList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_typeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_typeList->horizontalHeader()->setStretchLastSection(true);
    m_typeList->verticalHeader()->setMinimumSectionSize(10);
    m_typeList->verticalHeader()->setDefaultSectionSize(18);
    // Same fixed width as the rating grid below, so the column stays straight.
    m_typeList->setFixedWidth(130);
    tv->addWidget(m_typeList, 1);

    constexpr int kRows = knowledge::RatingTable::kRows;
    m_rating = tableView(QStringLiteral("StringGrid2"));
    m_rating->setModel(&m_kb.rating());
    m_rating->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_rating->horizontalHeader()->setMinimumSectionSize(10);
    m_rating->verticalHeader()->setMinimumSectionSize(10);  // the style's minimum would be taller than the discs need
    m_rating->verticalHeader()->setDefaultSectionSize(14);
    m_rating->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rating->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rating->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rating->setItemDelegate(new RatingDelegate(m_rating));
    m_rating->setFixedWidth(130);
    // Height is 14 px per rating row plus the header, both frame edges and 8 px to spare; with 5
    // rows, a 20 px header and a 1 px frame that is 70 + 20 + 2 + 8 = 100 px.
    m_rating->setFixedHeight(14 * kRows + m_rating->horizontalHeader()->sizeHint().height() + 2 * m_rating->frameWidth()
                             + 8);
    connect(m_rating, &QTableView::clicked, this,
            common::guarded([this](const QModelIndex& index) { m_kb.rating().click(index); }));
    tv->addWidget(m_rating);

    // The columns are qualities 1..5; the words stand below the grid, where they fit.
    auto* scale = new QHBoxLayout;
    auto* low = new QLabel(QStringLiteral("бесполезно"));
    auto* high = new QLabel(QStringLiteral("актуально"));
    for (QLabel* l : {low, high}) {
        QFont f = l->font();
        // The scale words are three quarters of the label's font; a 9 pt font becomes 6.75 pt.
        f.setPointSizeF(f.pointSizeF() * 0.75);
        l->setFont(f);
    }
    scale->addWidget(low);
    scale->addStretch(1);
    scale->addWidget(high);
    tv->addLayout(scale);
    return m_typeColumn;
}

void ListPanel::fillTypeList()
{
    // The six section names; row 0 is the catch-all "Всё".
    static const QStringList items = {QStringLiteral("Всё"),    QStringLiteral("Новости"), QStringLiteral("Справки"),
                                      QStringLiteral("Статьи"), QStringLiteral("Сайты"),   QStringLiteral("Книги")};
    m_typeList->setHorizontalHeaderLabels({QStringLiteral("Инфоблоки")});
    m_typeList->setRowCount(static_cast<int>(items.size()));
    for (int i = 0; i < items.size(); ++i)
        m_typeList->setItem(i, 0, new QTableWidgetItem(items[i]));
}

int ListPanel::compactRows() const
{
    // At least 1, so a zero default row height cannot divide by zero.
    const int rowHeight = std::max(1, m_list->verticalHeader()->defaultSectionSize());
    // Rows that fit, less two; below 3 the count is held at 2. A 200 px grid with 18 px rows gives
    // 11 − 2 = 9 and returns 8; a 60 px grid gives 1, raised to 2, and returns 1.
    int rows = m_list->height() / rowHeight - 2;
    if (rows < 3)
        rows = 2;
    return rows - 1;  // the grid's rows less its header row
}

// The row count is taken from the grid's height at the moment of the toggle.
void ListPanel::compactToggled(bool compact) { m_kb.setCompactView(compact, compactRows()); }

void ListPanel::applyViewSettings()
{
    const bool compact = m_kb.compactView();
    // The compact view selects single cells and scrolls sideways; the normal view selects whole
    // rows and scrolls down.
    m_list->setSelectionBehavior(compact ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    m_list->setHorizontalScrollBarPolicy(compact ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(compact ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setListProportions();
}

void ListPanel::setListProportions()
{
    // Both weight sets add up to 444, the divisor below, so each weight is a share of the
    // viewport's width.
    static const int weights[] = {160, 70, 50, 50, 54, 30, 30};
    // Search results: the fragment takes the room of "Загружено" and "N".
    static const int searchWeights[] = {120, 60, 46, 46, 0, 0, 172};
    // Search columns apply only in the normal view; the compact view ignores them.
    const bool searching = m_kb.list().isSearching() && !m_kb.compactView();
    const int width = m_list->viewport()->width();
    const int columns = m_list->model()->columnCount();
    for (int c = 0; c < columns; ++c)
        m_list->setColumnHidden(c, searching && searchWeights[c] == 0);
    if (m_kb.compactView()) {
        for (int c = 0; c < columns; ++c)
            m_list->setColumnWidth(c, std::max(20, width / 6));
        return;
    }
    // Rounded shares can add up to more than the width; the last column takes what is left.
    int used = 0;
    for (int c = 0; c < columns - 1; ++c) {
        const int weight = searching ? searchWeights[c] : weights[c];
        if (weight == 0)
            continue;
        // With a 500 px viewport the first six columns get 180, 79, 56, 56, 61 and 34 px (466 px),
        // and the last column gets the remaining 34.
        const int w = static_cast<int>(common::roundHalfEvenInt(double(width) * weight / 444.0));
        m_list->setColumnWidth(c, w);
        used += w;
    }
    // The last column's weight is never used: it takes the leftover, but no less than 10 px.
    m_list->setColumnWidth(columns - 1, std::max(10, width - used));
}

void ListPanel::setToolsHidden(bool hidden)
{
    // Hiding the type column also hides the rating grid and its scale, which live inside it.
    m_strip->setVisible(!hidden);
    m_typeColumn->setVisible(!hidden);
}

void ListPanel::setEditDown(bool down) { m_editButton->setChecked(down); }

void ListPanel::selectIndex(const QModelIndex& index)
{
    if (!index.isValid()) {
        m_list->clearSelection();
        return;
    }
    // Setting the current index selects the row or the cell, depending on the view's selection
    // behaviour; scrollTo then brings it into view.
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void ListPanel::deleteSelected()
{
    // Deletion goes by the row's record number, not by its position in the grid.
    const knowledge::ListRow* row = m_kb.list().rowAt(m_list->currentIndex());
    if (!row)
        return;  // an empty cell names no record
    m_kb.deleteRecord(row->recNo);
}

bool ListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Widths are recomputed on each viewport resize; the event is still passed on, so the viewport
    // handles it as usual.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        common::runGuarded([this] { setListProportions(); });
    return QWidget::eventFilter(watched, event);
}

}  // namespace knowledge_ui
