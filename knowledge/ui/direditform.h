// TDirEditForm: the editor of the echo catalogue with EchoGrid and DomensGrid.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace knowledge {
class KnowledgeBase;
struct EchoFields;
}  // namespace knowledge

namespace knowledge_ui {

class TDirEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDirEditForm(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);

    void fillGrid();
    // The buttons' work.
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
    // Runs a change made from the fields; it returns the row to select, or -1 for none.
    // A refused change leaves its reason in the status line.
    void applyFields(const std::function<int()>& change);
    void fitColumns();

    knowledge::KnowledgeBase& m_kb;
    QTableWidget* m_echoGrid = nullptr;
    QTableWidget* m_domensGrid = nullptr;
    QTimer* m_fillTimer = nullptr;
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
    bool m_filled = false;
};

}  // namespace knowledge_ui
