// TDirEditForm: the editor of the echo catalogue with EchoGrid and DomensGrid.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace knowledge {
class EchoCatalogueModel;
class KnowledgeBase;
struct EchoFields;
}  // namespace knowledge

namespace knowledge_ui {

// Every change goes to the knowledge base's catalogue, which announces it: the grid, the
// catalogue tree of the tab and the chooser's tree all follow at once. Refused changes
// (a number out of range, a full catalogue, a failed save) reach the error reporter.
class TDirEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDirEditForm(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);
    ~TDirEditForm() override;

    // The buttons' work; each throws common::Error when the change is refused.
    void newEcho();  // "Новый эхоталог"
    void appendEcho();  // "Дописать"
    void deleteEcho();  // "Удалить"
    void sortEchoes();  // "Упорядочить"
    void saveCatalogue();  // "Сохранить"
    void copyRowToFields(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    knowledge::EchoFields fields() const;
    int currentRow() const;
    void selectRow(int row);
    void fitColumns();

    knowledge::KnowledgeBase& m_kb;
    knowledge::EchoCatalogueModel* m_model = nullptr;
    QTableView* m_echoGrid = nullptr;
    QTableWidget* m_domensGrid = nullptr;
    QLineEdit* m_l1 = nullptr;
    QLineEdit* m_l2 = nullptr;
    QLineEdit* m_l3 = nullptr;
    QLineEdit* m_n1 = nullptr;
    QLineEdit* m_n2 = nullptr;
    QLineEdit* m_n3 = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_access = nullptr;
    QSpinBox* m_priority = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace knowledge_ui
