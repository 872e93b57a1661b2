// Named widgets as the knowledge tab and the catalogue editor both make them.
#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace knowledge_ui {

inline QLineEdit* lineField(const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// A grid of texts the user reads but does not type into; rows carry no numbers.
inline QTableWidget* textGrid(const QString& name)
{
    auto* g = new QTableWidget;
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setWordWrap(false);
    return g;
}

}  // namespace knowledge_ui
