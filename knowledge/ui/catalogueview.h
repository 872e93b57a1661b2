// Fills a tree widget from the catalogue's nodes; shared by the tab and the section chooser.
#pragma once

#include <QTreeWidget>
#include <vector>

#include "knowledge/echocatalogue.h"

namespace knowledge_ui {

// Replaces the tree's content with the nodes (root "#nrv" first), all collapsed, without
// signals. The item that showed `keepPath` before becomes current again when the section is
// still there.
void fillCatalogueTree(QTreeWidget* tree, const std::vector<knowledge::CatalogueNode>& nodes,
                       const QString& keepPath = {});

// The section path of an item of such a tree.
QString sectionPathOf(const QTreeWidgetItem* item);

}  // namespace knowledge_ui
