// Small makers of the chat's widgets, each carrying its component name.
#pragma once

#include <QPushButton>

namespace net_ui {

inline QPushButton* pushButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace net_ui
