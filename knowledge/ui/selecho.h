// TSelEcho "Выбрать категорию": chooses a catalogue section for the infoblock being edited.
#pragma once

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace knowledge {
class KnowledgeBase;
}

namespace knowledge_ui {

class TSelEcho : public QDialog
{
    Q_OBJECT
public:
    explicit TSelEcho(knowledge::KnowledgeBase& kb, QWidget* parent = nullptr);
    // The section path last chosen with a double click.
    QString chosenSection() const { return m_chosen; }

signals:
    void sectionChosen(const QString& path);

private:
    void rebuild();
    void choose(QTreeWidgetItem* item);

    knowledge::KnowledgeBase& m_kb;
    QTreeWidget* m_tree = nullptr;
    QString m_chosen;
};

}  // namespace knowledge_ui
