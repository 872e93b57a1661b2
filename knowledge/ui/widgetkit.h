// Named widgets as the knowledge tab, its panels and the catalogue editor make them.
#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>

namespace knowledge_ui {

inline QLineEdit* lineField(const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// A grid of fixed texts the user reads but does not type into; rows carry no numbers.
inline QTableWidget* textGrid(const QString& name)
{
    auto* g = new QTableWidget;
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setWordWrap(false);
    return g;
}

// A read-only view of a table model; rows carry no numbers and all have one height.
inline QTableView* tableView(const QString& name)
{
    auto* v = new QTableView;
    v->setObjectName(name);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->setWordWrap(false);
    return v;
}

inline QToolButton* toolButton(const QString& name, const QString& text, const QString& hint, bool checkable = false)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    return b;
}

// A named widget with a fresh box layout: `margin` pixels all round and `spacing`
// between items (the style's own when negative).
template<class Box>
Box* panel(QWidget*& widget, const QString& name, int margin = 0, int spacing = -1)
{
    widget = new QWidget;
    widget->setObjectName(name);
    auto* box = new Box(widget);
    box->setContentsMargins(margin, margin, margin, margin);
    if (spacing >= 0)
        box->setSpacing(spacing);
    return box;
}

}  // namespace knowledge_ui
