// Fills a tree widget from the catalogue's nodes.
#include "knowledge/ui/catalogueview.h"

#include <QSignalBlocker>

namespace knowledge_ui {
namespace {

void addChildren(QTreeWidgetItem* parent, const std::vector<knowledge::CatalogueNode>& nodes)
{
    for (const auto& n : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{n.text});
        item->setToolTip(0, n.path);
        addChildren(item, n.children);
    }
}

}  // namespace

void fillCatalogueTree(QTreeWidget* tree, const std::vector<knowledge::CatalogueNode>& nodes)
{
    const QSignalBlocker block(tree);
    tree->clear();
    addChildren(tree->invisibleRootItem(), nodes);
}

}  // namespace knowledge_ui
