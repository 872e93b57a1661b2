// The gazetteer and the chat's town rooms.
#include "views/towns.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/textfile.h"
#include "common/texts.h"

namespace views {
namespace {

double coordinate(const QString& text)
{
    bool ok = false;
    // The C locale makes '.' the decimal point whatever the system locale is. An unparsable,
    // infinite or NaN text becomes 0.0, so a bad coordinate never stops the load.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

common::RangeError lineError(const QString& path, int line, const QString& what)
{
    // The error is only built here, not thrown. The line is the file's 1-based line number.
    return common::RangeError(QStringLiteral("Ошибка в файле %1, строка %2: %3").arg(path).arg(line).arg(what));
}

}  // namespace

// Both vectors are one element longer than needed, so towns 1..8450 and rooms 1..700 index them
// directly and element 0 stays default.
WorldTowns::WorldTowns() : m_towns(kTownCount + 1), m_rooms(kChatTownRoomCount + 1) { }

bool WorldTowns::isHomeCountry(const QString& country)
{
    return country == QLatin1String("Russia") || country == QLatin1String("Ukraine")
        || country == QLatin1String("Belarus");
}

void WorldTowns::LoadTowns(const QString& path)
{
    if (m_loaded)
        return;
    QStringList lines;
    if (!common::readTextLines(path, lines))
        throw common::Error(QStringLiteral("Не удалось открыть файл %1").arg(path));

    // Home numbering continues from the rows already held in m_homeRows.
    int home = int(m_homeRows.size());
    for (int k = 1; k <= kTownCount; ++k) {
        // Reading past the end gives empty lines, as the file is read a fixed number of times.
        const QString line = k <= lines.size() ? lines[k - 1] : QString();
        if (line.size() > kTownLineLength)
            throw lineError(path, k, QStringLiteral("строка длиннее %1 символов").arg(kTownLineLength));
        const QString country = common::GetField(line, QLatin1Char(';'), 2);
        const QString countryName = common::GetField(line, QLatin1Char(';'), 4);
        const QString latinName = common::GetField(line, QLatin1Char(';'), 6);
        const QString name = common::GetField(line, QLatin1Char(';'), 7);
        const QString lat = common::GetField(line, QLatin1Char(';'), 8);
        const QString lon = common::GetField(line, QLatin1Char(';'), 9);
        const QString pop = common::GetField(line, QLatin1Char(';'), 10);

        // A blank population field reads as 0. Otherwise the field must be a whole number that
        // fits in uint32_t, so "-5" or "5000000000" throws.
        uint32_t population = 0;
        if (!pop.trimmed().isEmpty()) {
            bool ok = false;
            const qint64 p = pop.trimmed().toLongLong(&ok);
            if (!ok || p < 0 || p > 4294967295LL)
                throw lineError(path, k, QStringLiteral("население «%1» вне диапазона 0..4294967295").arg(pop));
            population = uint32_t(p);
        }
        TownRecord& t = m_towns[k];
        t.Name = common::bounded(name, kTownNameLength);
        t.LatinName = latinName.trimmed();
        t.Country = countryName.trimmed();
        t.Latitude = coordinate(lat);
        t.Longitude = coordinate(lon);
        t.Population = population;

        // Only field 2 decides a home town, with an exact comparison. Home numbers follow file
        // order.
        if (isHomeCountry(country)) {
            ++home;
            // Only the first 700 home towns get a chat room. Later ones still get a HomeTownRow,
            // so homeTownCount can exceed 700.
            if (home <= kChatTownRoomCount)
                m_rooms[home] = ChatTownRoom{uint16_t(home), t.Name, 0, 0};
            // The row keeps the name exactly as read, not the bounded one, along with the raw
            // coordinate and population texts. It also keeps the file line, which homeTown uses to
            // find the record.
            m_homeRows.append(HomeTownRow{name, lat, lon, pop, home, k});
        }
    }
    // This is reached only after all 8450 lines pass both checks.
    m_loaded = true;
}

const TownRecord& WorldTowns::town(int k) const
{
    if (k < 1 || k > kTownCount)
        throw common::RangeError();
    return m_towns[k];
}

const TownRecord& WorldTowns::homeTown(int h) const
{
    if (h < 1 || h > m_homeRows.size())
        throw common::RangeError();
    return m_towns[m_homeRows[h - 1].line];
}

QVector<TownRecord> WorldTowns::firstHomeTowns(int count) const
{
    QVector<TownRecord> out;
    // The loop stops at count or at the number of home towns, whichever is smaller. A count of 0
    // or less gives an empty list.
    for (int h = 1; h <= count && h <= m_homeRows.size(); ++h)
        out.append(homeTown(h));
    return out;
}

QVector<TownRecord> WorldTowns::firstLines(int count) const
{
    QVector<TownRecord> out;
    for (int k = 1; k <= count && k <= kTownCount; ++k)
        out.append(m_towns[k]);
    return out;
}

const ChatTownRoom& WorldTowns::chatTownRoom(int code) const
{
    if (code < 1 || code > kChatTownRoomCount)
        throw common::RangeError();
    return m_rooms[code];
}

ChatRoomGrid layoutChatTownRooms(const WorldTowns& towns, int panelHeight)
{
    ChatRoomGrid g;
    // A panel lower than two rows still shows one row of rooms rather than dividing by nothing.
    g.rows = std::max(1, panelHeight / 21 - 1);
    // With 20 rows this gives 200/20 = 10 groups, that is 40 columns, and a rowCount of 21 before
    // any room is placed.
    const int groups = 200 / g.rows;
    g.columnCount = groups * 4;
    g.rowCount = g.rows + 1;
    g.headers.resize(g.columnCount);
    g.widths.resize(g.columnCount);
    static const QString names[4] = {QStringLiteral("Код"), QStringLiteral("Город"), QStringLiteral("Постов"),
                                     QStringLiteral("Минут")};
    static constexpr int widths[4] = {50, 100, 40, 40};
    // Headers and widths are written only for the first groups - 3 groups. The other columns keep
    // an empty header and a width of 0. With 10 groups, columns 0..27 are filled.
    for (int group = 0; group < groups - 3; ++group)
        for (int c = 0; c < 4; ++c) {
            g.headers[group * 4 + c] = names[c];
            g.widths[group * 4 + c] = widths[c];
        }
    // Room i goes to group i/rows and row i%rows+1, except room 1, which is forced to row 1. With
    // 20 rows, room 5 lands in group 0 row 6 and room 21 in group 1 row 2. The loop stops once a
    // group would pass the last column.
    for (int i = 1; i <= 200; ++i) {
        const int group = i / g.rows;
        const int row = i == 1 ? 1 : i % g.rows + 1;
        if (group * 4 >= g.columnCount)
            break;
        const ChatTownRoom& room = towns.chatTownRoom(i);
        const int c0 = group * 4;
        g.cells.append({row, c0, QString::number(i)});
        g.cells.append({row, c0 + 1, room.Name});
        g.cells.append({row, c0 + 2, QString::number(room.Posts)});
        g.cells.append({row, c0 + 3, QString::number(room.Minutes)});
        // The first room with an empty name is still written as a row of cells, then it ends the
        // layout and rowCount becomes its number.
        if (room.Name.isEmpty()) {
            g.rowCount = i;
            break;
        }
    }
    return g;
}

int populationClass(uint32_t population, int64_t t1, int64_t t2, int64_t top)
{
    // The population is widened to int64 so the comparisons with signed thresholds are exact. All
    // comparisons are strict. With t1=1000, t2=10000 and top=100000, a population of 50000 gives 2
    // and a population of exactly 1000 gives 0.
    const int64_t p = population;
    if (p > top)
        return 3;
    if (p > t2)
        return 2;
    if (p > t1)
        return 1;
    return 0;
}

}  // namespace views
