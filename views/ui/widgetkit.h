// Named widgets as the pages of the "F6 Графики" tab make them.
#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>

namespace views_ui {

// A button that stays down when pressed.
inline QToolButton* stickyButton(const QString& name, const QString& text)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
}

// A read-only grid over a model: whole rows selected, no row numbers.
inline QTableView* gridView(const QString& name, QAbstractItemModel* model)
{
    auto* v = new QTableView;
    v->setObjectName(name);
    v->setModel(model);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(20);
    v->setWordWrap(false);
    return v;
}

}  // namespace views_ui
