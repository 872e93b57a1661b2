// The gazetteer: the 8450 towns of "maps\towns.csv", the home towns of the "Города"
// grid, the chat's town rooms and their grid layout.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

namespace views {

inline constexpr int kTownCount = 8450;
inline constexpr int kTownNameLength = 32;
inline constexpr int kChatTownRoomCount = 700;
inline constexpr int kTownLineLength = 255;
// Rows of the "Города" grid below its header row.
inline constexpr int kHomeGridRows = 999;
// The registration window's lists: the first home towns, and the first lines of the file.
inline constexpr int kRegistrationHomeTowns = 459;
inline constexpr int kRegistrationWorldTowns = 8000;

inline const QString kTownsFile = QStringLiteral("maps\\towns.csv");
inline const QString kEkaterinburg = QStringLiteral("Екатеринбург");

struct TownRecord
{
    QString Name;  // at most 32 characters
    QString LatinName;  // the name in Latin letters, as the file has it
    QString Country;  // the country's Russian name
    double Longitude = 0;  // degrees, east positive
    double Latitude = 0;  // degrees, north positive
    uint32_t Population = 0;
};

struct ChatTownRoom
{
    uint16_t Code = 0;  // the home-town number 1..700
    QString Name;
    uint16_t Posts = 0;
    uint16_t Minutes = 0;
};

// One row of the "Города" grid: the name as read, the three number fields as texts, the home number.
struct HomeTownRow
{
    QString name;
    QString latitude;
    QString longitude;
    QString population;
    int number = 0;
    int line = 0;  // the town's line in the file (its WorldTowns index)
};

// Towns indexed 1..8450 in the order of the file's lines.
class WorldTowns
{
public:
    WorldTowns();

    // Reads the 8450 lines of the file (a shorter file reads as empty lines). Does nothing
    // once loaded. A file that cannot be read raises common::Error; a line that is too long
    // or whose population is not a number in 0..4294967295 raises common::RangeError naming
    // the line, and the towns before it stay as read.
    void LoadTowns(const QString& path = kTownsFile);
    bool TownsLoaded() const { return m_loaded; }

    // Entry k, 1..8450; RangeError outside.
    const TownRecord& town(int k) const;
    // All entries; index 0 is unused.
    const std::vector<TownRecord>& towns() const { return m_towns; }

    // Rows of the home towns in file order (home number h is row h - 1).
    const QVector<HomeTownRow>& homeTownRows() const { return m_homeRows; }
    int homeTownCount() const { return int(m_homeRows.size()); }
    // The town of home number h (1-based); RangeError outside the home towns.
    const TownRecord& homeTown(int h) const;
    // The registration window's lists: the first `count` home towns, and lines 1..count.
    QVector<TownRecord> firstHomeTowns(int count = kRegistrationHomeTowns) const;
    QVector<TownRecord> firstLines(int count = kRegistrationWorldTowns) const;

    // Rooms 1..700; entries past the last home town have an empty name.
    const ChatTownRoom& chatTownRoom(int code) const;

    // "Russia", "Ukraine" or "Belarus", compared exactly.
    static bool isHomeCountry(const QString& country);

private:
    std::vector<TownRecord> m_towns;
    std::vector<ChatTownRoom> m_rooms;
    QVector<HomeTownRow> m_homeRows;
    bool m_loaded = false;
};

// The chat's room grid in its towns mode: groups of four columns "Код", "Город",
// "Постов", "Минут" side by side, R rows each.
struct ChatRoomGrid
{
    struct Cell
    {
        int row = 0;  // grid row, 1-based below the header row
        int column = 0;
        QString text;
    };
    int rows = 0;  // R: data rows
    int rowCount = 0;  // rows of the grid including its header row
    int columnCount = 0;
    QVector<QString> headers;  // per column; empty where no header was written
    QVector<int> widths;  // per column; 0 where no width was written
    QVector<Cell> cells;
};

// Lays the rooms out for a grid panel of the given height in pixels.
ChatRoomGrid layoutChatTownRooms(const WorldTowns& towns, int panelHeight);

// The three marker classes of the map overlay by population: 0 none, 1 small, 2 middle, 3 large.
int populationClass(uint32_t population, int64_t t1, int64_t t2, int64_t top);

}  // namespace views
