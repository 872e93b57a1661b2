// The settings the window "Настройки программы" edits, held in memory for the run: the day and
// night colour schemes of the infoblock browser and the scheme being edited, the category list,
// and the colours of the palette picture.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <array>

#include "common/colours.h"

namespace app {

// Background, text, hyperlink, visited hyperlink, active hyperlink.
struct BrowserScheme
{
    common::Rgb background;
    common::Rgb text;
    common::Rgb link;
    common::Rgb visited;
    common::Rgb active;
    bool operator==(const BrowserScheme&) const = default;
};

// The defaults, as platform colour values 0x00BBGGRR.
inline constexpr BrowserScheme kDayScheme{common::Rgb::fromColorRef(0xC0C0C0), common::Rgb::fromColorRef(0x000000),
                                          common::Rgb::fromColorRef(0xFF0000), common::Rgb::fromColorRef(0x808000),
                                          common::Rgb::fromColorRef(0x00FF00)};
inline constexpr BrowserScheme kNightScheme{common::Rgb::fromColorRef(0x000000), common::Rgb::fromColorRef(0xC0C0C0),
                                            common::Rgb::fromColorRef(0xFF0000), common::Rgb::fromColorRef(0x808000),
                                            common::Rgb::fromColorRef(0x00FF00)};

class Parametrs
{
public:
    static constexpr int kDay = 0;
    static constexpr int kNight = 1;

    // The defaults (the window's creation).
    void loadDefaults();
    const BrowserScheme& scheme(int index) const { return m_schemes.at(static_cast<size_t>(index)); }
    int SchemeIndex = kDay;

    // The colour boxes changed: they are the scheme being edited.
    void storeBoxes(const BrowserScheme& boxes);
    // The scheme tab switched: the boxes go into the old scheme; returns the new one's colours.
    const BrowserScheme& switchScheme(int index, const BrowserScheme& boxes);
    // "Начало дня:" or "Начало ночи:".
    static QString timeLabel(int index);

    // The chat colour panel's next index: after 13 comes 0.
    static int nextColourIndex(int index) { return (index + 1) % 14; }

private:
    std::array<BrowserScheme, 2> m_schemes{kDayScheme, kNightScheme};
};

// The palette picture: 14 columns (7 base colours and the halfway mixes of neighbours, the last
// mixed with the first), each in 5 shades from light to dark.
inline constexpr int kPaletteColumns = 14;
inline constexpr int kPaletteShades = 5;
inline const QString kPaletteLetters = QStringLiteral("qwertyuasdfghj");
using PaletteShades = std::array<std::array<common::Rgb, kPaletteShades>, kPaletteColumns>;
PaletteShades paletteShades();

// The category list StringGrid1: numbers 1..9 and the categories' names.
class CategoryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static const QStringList& names();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// The list of base servents ValueListEditor2: "Сервент" and "IP Адрес", one entry "NRV_base=Default".
class ServentListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

}  // namespace app
