// The left page control PageControl1 of the knowledge-base tab: category buttons and the
// catalogue tree TreeView1 on "Каталог", the journal SG_Journal on "Журнал".
#pragma once

#include <QTabWidget>

class QTableView;
class QToolButton;
class QTreeWidget;

namespace knowledge {
class KnowledgeBase;
}

namespace knowledge_ui {

class CataloguePanel : public QTabWidget
{
    Q_OBJECT
public:
    explicit CataloguePanel(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);

    void loadCategoryCaptions();  // two-line captions of the category buttons
    void setupJournalColumns();
    // The one-shot catalogue timer's work: load the catalogue, select the first node and its section.
    void loadCatalogue();
    // The section of the tree's current node becomes the selected one.
    void selectSection();

    QTreeWidget* tree() const { return m_tree; }

signals:
    void logIB(const QString& line);

private:
    void categoryClicked(QToolButton* button, const QString& code);
    void rebuildTree();
    void showJournalPosition(int position);

    knowledge::KnowledgeBase& m_kb;
    QTreeWidget* m_tree = nullptr;
    QTableView* m_journal = nullptr;
    QList<QToolButton*> m_categoryButtons;
};

}  // namespace knowledge_ui
