// Fills a tree widget from the catalogue's nodes.
#include "knowledge/ui/catalogueview.h"

#include <QSignalBlocker>

namespace knowledge_ui {
namespace {

// The item data role that holds a node's section path, separate from the displayed text.
constexpr int kPathRole = Qt::UserRole + 1;

// Recurses into children, so the tree depth follows the node structure; each item also shows its
// path as a tooltip.
void addChildren(QTreeWidgetItem* parent, const std::vector<knowledge::CatalogueNode>& nodes)
{
    for (const auto& n : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{n.text});
        item->setToolTip(0, n.path);
        item->setData(0, kPathRole, n.path);
        addChildren(item, n.children);
    }
}

}  // namespace

QString sectionPathOf(const QTreeWidgetItem* item) { return item ? item->data(0, kPathRole).toString() : QString(); }

void fillCatalogueTree(QTreeWidget* tree, const std::vector<knowledge::CatalogueNode>& nodes, const QString& keepPath)
{
    // The blocker covers both the clear and setCurrentItem, so listeners of currentItemChanged see
    // neither.
    const QSignalBlocker block(tree);
    tree->clear();
    addChildren(tree->invisibleRootItem(), nodes);
    if (keepPath.isEmpty())
        return;
    // Picks the first item in preorder whose path matches, and expands its ancestors so it is
    // visible. When no item matches, nothing becomes current.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (sectionPathOf(*it) != keepPath)
            continue;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->setCurrentItem(*it);
        break;
    }
}

}  // namespace knowledge_ui
