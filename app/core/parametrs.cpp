// The settings held in memory and the palette picture's colours.
#include "app/core/parametrs.h"

namespace app {

void Parametrs::loadDefaults()
{
    // Restores both schemes and goes back to editing the day scheme.
    m_schemes = {kDayScheme, kNightScheme};
    SchemeIndex = kDay;
}

// Overwrites the scheme at SchemeIndex; at() throws if SchemeIndex is anything other than 0 or 1.
void Parametrs::storeBoxes(const BrowserScheme& boxes) { m_schemes.at(static_cast<size_t>(SchemeIndex)) = boxes; }

const BrowserScheme& Parametrs::switchScheme(int index, const BrowserScheme& boxes)
{
    // The boxes are saved into the old scheme before the index changes. Any index other than
    // kNight selects the day scheme, so 5 gives kDay.
    storeBoxes(boxes);
    SchemeIndex = index == kNight ? kNight : kDay;
    return scheme(SchemeIndex);
}

QString Parametrs::timeLabel(int index)
{
    return index == kNight ? QStringLiteral("Начало ночи:") : QStringLiteral("Начало дня:");
}

PaletteShades paletteShades()
{
    // Red, orange, yellow, green, cyan, blue and violet.
    static constexpr std::array<common::Rgb, 7> base{{
        {230, 30, 30},
        {255, 140, 0},
        {240, 220, 20},
        {40, 190, 60},
        {0, 200, 220},
        {30, 80, 230},
        {150, 50, 210},
    }};
    PaletteShades out{};
    for (size_t c = 0; c < kPaletteColumns; ++c) {
        // Even columns hold base colour c/2, and odd ones hold the mix of that colour with the
        // next. For example, column 3 mixes base 1 and base 2, and column 13 mixes base 6 with
        // base 0 because of the modulo.
        const size_t b = c / 2;
        const common::Rgb colour =
            c % 2 == 0 ? base[b] : common::GetMixedColor(base[b], base[(b + 1) % base.size()], 0, 100, 50);
        // Shades run from light to dark: lightened by 70 and by 35, the colour itself, then
        // darkened by 25 and by 50.
        out[c] = {common::LightenColor(colour, 70), common::LightenColor(colour, 35), colour,
                  common::DarkenColor(colour, 25), common::DarkenColor(colour, 50)};
    }
    return out;
}

const QStringList& CategoryListModel::names()
{
    static const QStringList n = {
        QStringLiteral("База знаний"), QStringLiteral("Контакты"),          QStringLiteral("Карты"),
        QStringLiteral("Чат"),         QStringLiteral("Транзакции"),        QStringLiteral("Графики"),
        QStringLiteral("Консоль"),     QStringLiteral("Сетевые настройки"), QStringLiteral("Интерфейс"),
    };
    return n;
}

// A flat table: any child index has no rows, and there are 9 rows in all.
int CategoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(names().size()); }

int CategoryListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant CategoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= names().size())
        return {};
    // Column 0 shows the row number counted from 1, and column 1 shows the name.
    return index.column() == 0 ? QVariant(QString::number(index.row() + 1)) : QVariant(names()[index.row()]);
}

int ServentListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

int ServentListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ServentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // A single fixed row, whatever the row index.
    return index.column() == 0 ? QStringLiteral("NRV_base") : QStringLiteral("Default");
}

QVariant ServentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Any section other than 0 is labelled as the address column.
    return section == 0 ? QStringLiteral("Сервент") : QStringLiteral("IP Адрес");
}

}  // namespace app
