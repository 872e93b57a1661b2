// The catalogue page control: category buttons, the catalogue tree and the journal.
#include "knowledge/ui/cataloguepanel.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/catalogueview.h"
#include "knowledge/ui/widgetkit.h"

namespace knowledge_ui {
namespace {

// Pairs a button's object name with its caption and the section code that clicking it selects.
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

}  // namespace

CataloguePanel::CataloguePanel(knowledge::KnowledgeBase& kb, QWidget* parent) : QTabWidget(parent), m_kb(kb)
{
    setObjectName(QStringLiteral("PageControl1"));

    QWidget* cataloguePage = nullptr;
    auto* cl = panel<QVBoxLayout>(cataloguePage, QStringLiteral("TabSheetCatalogue"), 2);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    int i = 0;
    for (const Category& c : kCategories) {
        // Buttons are created without text; loadCategoryCaptions sets the captions later.
        auto* b = toolButton(QLatin1String(c.button), QString(), QString(), true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const QString code = QString::fromUtf8(c.code);
        b->setProperty("categoryCode", code);
        // The button and its code are captured per button, so every click reaches categoryClicked
        // with its own pair.
        connect(b, &QToolButton::clicked, this, common::guarded([this, b, code] { categoryClicked(b, code); }));
        // Buttons are laid out three to a row by index. The nine categories fill a 3 by 3 grid,
        // with "Всё" (nrv) at row 2, column 2.
        buttons->addWidget(b, i / 3, i % 3);
        // Buttons are kept in kCategories order; loadCategoryCaptions depends on index i matching
        // kCategories[i].
        m_categoryButtons.append(b);
        ++i;
    }
    cl->addLayout(buttons);
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    // A change to no current item is ignored, so clearing the tree selects nothing.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, common::guarded([this](QTreeWidgetItem* current) {
                if (current)
                    selectSection();
            }));
    // A double click selects the section again even when the current item did not change.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, common::guarded([this] { selectSection(); }));
    cl->addWidget(m_tree, 1);
    addTab(cataloguePage, QStringLiteral("Каталог"));

    QWidget* journalPage = nullptr;
    auto* jl = panel<QVBoxLayout>(journalPage, QStringLiteral("TabSheetJournal"), 2);
    m_journal = tableView(QStringLiteral("SG_Journal"));
    m_journal->setModel(&m_kb.journalModel());
    m_journal->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_journal->setSelectionMode(QAbstractItemView::SingleSelection);
    m_journal->horizontalHeader()->setStretchLastSection(true);  // the time of opening is the widest text
    jl->addWidget(m_journal);
    addTab(journalPage, QStringLiteral("Журнал"));

    // A changed catalogue rebuilds the tree, and a moved journal position selects its row.
    connect(&m_kb.catalogue(), &knowledge::EchoCatalogue::changed, this,
            common::guarded(this, &CataloguePanel::rebuildTree));
    connect(&m_kb, &knowledge::KnowledgeBase::journalMoved, this,
            common::guarded(this, &CataloguePanel::showJournalPosition));
}

void CataloguePanel::loadCategoryCaptions()
{
    for (int i = 0; i < m_categoryButtons.size(); ++i) {
        QString caption = QString::fromUtf8(kCategories[i].caption);
        // QToolButton breaks lines on "\n", so the stored CR LF pairs are reduced to LF.
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_categoryButtons[i]->setText(caption);
    }
}

void CataloguePanel::setupJournalColumns()
{
    // Sets fixed widths for the first three journal columns; the last column stretches.
    m_journal->setColumnWidth(0, 80);
    m_journal->setColumnWidth(1, 180);
    m_journal->setColumnWidth(2, 90);
}

void CataloguePanel::loadCatalogue()
{
    const knowledge::CatalogueLoad r = m_kb.loadCatalogue();
    // An unreadable catalogue leaves the trees as they were; the root section is still selected.
    if (!r.error.isEmpty())
        common::reportError(QStringLiteral("Каталог ") + knowledge::KnowledgeBase::cataloguePath()
                            + QStringLiteral(" не прочитан: ") + r.error);
    else if (r.ignoredBytes > 0)
        emit logIB(QStringLiteral("Каталог echocat.dat: прочитано записей %1, пропущено байт в конце файла: %2")
                       .arg(r.records)
                       .arg(r.ignoredBytes));
    // The blocker keeps setCurrentItem from firing selectSection. The explicit call below then
    // selects exactly once, even when the tree is empty.
    if (m_tree->topLevelItemCount() > 0) {
        const QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    }
    m_tree->setFocus();
    selectSection();
}

void CataloguePanel::selectSection()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // A node counts as first only when it is top-level item 0. sectionOfNodeText maps that node,
    // or no node at all, to the root.
    const bool first = item && m_tree->topLevelItemCount() > 0 && item == m_tree->topLevelItem(0);
    m_kb.selectSection(knowledge::sectionOfNodeText(item ? item->text(0) : QString(), first, item != nullptr));
}

// Only the clicked button ends up checked and bold; every other button is unchecked and set back
// to normal weight.
void CataloguePanel::categoryClicked(QToolButton* button, const QString& code)
{
    for (QToolButton* b : std::as_const(m_categoryButtons)) {
        b->setChecked(b == button);
        QFont f = b->font();
        f.setBold(b == button);
        b->setFont(f);
    }
    m_kb.selectCategory(code);
}

void CataloguePanel::rebuildTree()
{
    // Rebuilding keeps the current section. Its path is read before fillCatalogueTree clears the
    // items.
    fillCatalogueTree(m_tree, m_kb.catalogue().buildTree(), sectionPathOf(m_tree->currentItem()));
}

// Journal positions are 1-based and rows 0-based, so position 3 selects row 2.
void CataloguePanel::showJournalPosition(int position) { m_journal->selectRow(position - 1); }

}  // namespace knowledge_ui
