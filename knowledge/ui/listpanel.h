// The list block of the knowledge-base tab: the type list StringGrid5, the rating grid StringGrid2,
// the list's button strip and the infoblock list StringGrid1.
#pragma once

#include <QWidget>

class QModelIndex;
class QTableView;
class QTableWidget;
class QToolButton;

namespace knowledge {
class KnowledgeBase;
}

namespace knowledge_ui {

class ListPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ListPanel(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);

    void fillTypeList();
    // Column widths of StringGrid1 for its view; also on every resize.
    void setListProportions();
    // Hides the button strip and the type column (the document-only layout).
    void setToolsHidden(bool hidden);
    // SpeedButton5: deletes the selected row's infoblock.
    void deleteSelected();

    QTableView* list() const { return m_list; }
    // SpeedButton18 shows whether editing is on.
    void setEditDown(bool down);
    // Selects the cell's row (or the cell in the compact view) without opening it; an invalid
    // index clears the selection.
    void selectIndex(const QModelIndex& index);

signals:
    // A cell of the list was clicked.
    void cellClicked(const QModelIndex& index);
    void cellDoubleClicked(const QModelIndex& index);
    void newClicked();  // SpeedButton3
    void editClicked();  // SpeedButton18

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTypeColumn();
    // The compact view's rows: as many as the grid shows, less the header and one more.
    int compactRows() const;
    void compactToggled(bool compact);
    void applyViewSettings();

    knowledge::KnowledgeBase& m_kb;
    QTableView* m_list = nullptr;
    QTableWidget* m_typeList = nullptr;
    QTableView* m_rating = nullptr;
    QWidget* m_typeColumn = nullptr;
    QWidget* m_strip = nullptr;
    QToolButton* m_compactButton = nullptr;  // SpeedButton4
    QToolButton* m_editButton = nullptr;  // SpeedButton18
};

}  // namespace knowledge_ui
