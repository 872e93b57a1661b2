// Fills a tree widget from the catalogue's nodes; shared by the tab and the section chooser.
#pragma once

#include <QTreeWidget>
#include <vector>

#include "knowledge/echocatalogue.h"

namespace knowledge_ui {

// Replaces the tree's content with the nodes (root "#nrv" first), all collapsed.
void fillCatalogueTree(QTreeWidget* tree, const std::vector<knowledge::CatalogueNode>& nodes);

}  // namespace knowledge_ui
