// ColorBox: the colour lists of the settings window.
#include "app/colorbox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "common/guard.h"

namespace app {

// Takes the red, green and blue parts as they are, with full opacity.
QColor toColor(common::Rgb c) { return QColor(c.r, c.g, c.b); }

namespace {

// Item data of the "Другой..." entry; the colour entries carry their platform colour value, which
// is never negative, so the two cannot collide.
constexpr int kOther = -1;

QPixmap swatch(common::Rgb c)
{
    QPixmap p(16, 12);
    p.fill(toColor(c));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    // With the one-pixel pen, a 15 by 11 rectangle outlines the outer pixel ring of the 16 by 12
    // swatch.
    painter.drawRect(0, 0, 15, 11);
    return p;
}

}  // namespace

ColorBox::ColorBox(const QString& name, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    static const std::pair<const char*, quint32> standard[] = {
        {"Чёрный", 0x000000},      {"Бордовый", 0x000080},  {"Зелёный", 0x008000},       {"Оливковый", 0x008080},
        {"Тёмно-синий", 0x800000}, {"Пурпурный", 0x800080}, {"Сине-зелёный", 0x808000},  {"Серый", 0x808080},
        {"Серебряный", 0xC0C0C0},  {"Красный", 0x0000FF},   {"Лайм", 0x00FF00},          {"Жёлтый", 0x00FFFF},
        {"Синий", 0xFF0000},       {"Фуксия", 0xFF00FF},    {"Морская волна", 0xFFFF00}, {"Белый", 0xFFFFFF},
    };
    // Each colour's item data is its platform colour value; setColor finds an entry by that value
    // and chosen() decodes it back.
    for (const auto& [text, ref] : standard)
        addColor(QString::fromUtf8(text), common::Rgb::fromColorRef(ref));
    addItem(QStringLiteral("Другой..."), kOther);
    setCurrentIndex(0);
    // activated fires only on the user's choice, so setColor's own index changes never reach
    // chosen().
    connect(this, &QComboBox::activated, this, common::guarded(this, &ColorBox::chosen));
}

int ColorBox::addColor(const QString& name, common::Rgb c)
{
    // Inserts before "Другой..." so it always stays last. During construction that item does not
    // exist yet, so the 16 standard colours are appended in table order.
    const int at = count() > 0 && itemData(count() - 1).toInt() == kOther ? count() - 1 : count();
    insertItem(at, QIcon(swatch(c)), name, int(c.colorRef()));
    return at;
}

common::Rgb ColorBox::color() const { return m_current; }

void ColorBox::setColor(common::Rgb c)
{
    m_current = c;
    // Blocks the box's signals while the index changes, so showing a colour emits nothing.
    const QSignalBlocker block(this);
    int at = findData(int(c.colorRef()));
    if (at < 0)
        at = addColor(toColor(c).name(), c);
    setCurrentIndex(at);
}

void ColorBox::chosen(int index)
{
    if (itemData(index).toInt() == kOther) {
        const QColor picked = QColorDialog::getColor(toColor(m_current), this);
        // The dialog was cancelled: reselect the current colour's entry instead of leaving
        // "Другой..." shown, and emit nothing.
        if (!picked.isValid()) {
            setColor(m_current);
            return;
        }
        // setColor adds the picked colour to the list when it is new and stores it as current.
        setColor({quint8(picked.red()), quint8(picked.green()), quint8(picked.blue())});
    } else {
        m_current = common::Rgb::fromColorRef(quint32(itemData(index).toInt()));
    }
    emit colorChosen(m_current);
}

}  // namespace app
