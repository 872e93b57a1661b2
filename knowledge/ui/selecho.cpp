// TSelEcho: the section chooser with the catalogue tree TreeView2.
#include "knowledge/ui/selecho.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/guard.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/catalogueview.h"

namespace knowledge_ui {

TSelEcho::TSelEcho(knowledge::KnowledgeBase& kb, QWidget* parent) : QDialog(parent), m_kb(kb)
{
    setObjectName(QStringLiteral("TSelEcho"));
    setWindowTitle(QStringLiteral("Выбрать категорию"));
    resize(420, 520);
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("TreeView2"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, common::guarded(this, &TSelEcho::choose));
    // The tree is rebuilt from the catalogue each time it reports a change, so an open dialog
    // follows edits made elsewhere.
    connect(&m_kb.catalogue(), &knowledge::EchoCatalogue::changed, this, common::guarded(this, &TSelEcho::rebuild));
}

void TSelEcho::rebuild()
{
    // The path of the current item goes to fillCatalogueTree together with the freshly built tree.
    fillCatalogueTree(m_tree, m_kb.catalogue().buildTree(), sectionPathOf(m_tree->currentItem()));
}

void TSelEcho::choose(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_chosen = knowledge::sectionOfNodeText(item->text(0), false);
    // The signal is emitted before accept() closes the dialog; chosenSection() still returns the
    // choice afterwards.
    emit sectionChosen(m_chosen);
    accept();
}

}  // namespace knowledge_ui
