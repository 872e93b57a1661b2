// ColorBox: a list of the standard colours with a swatch each, and any other colour chosen
// in the colour dialog.
#pragma once

#include <QColor>
#include <QComboBox>

#include "common/colours.h"

namespace app {

QColor toColor(common::Rgb c);

class ColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorBox(const QString& name, QWidget* parent = nullptr);

    common::Rgb color() const;
    // Shows the colour; one not in the list is added to it. Emits nothing.
    void setColor(common::Rgb c);

signals:
    // The user chose a colour.
    void colorChosen(common::Rgb c);

private:
    int addColor(const QString& name, common::Rgb c);
    void chosen(int index);

    common::Rgb m_current;
};

}  // namespace app
