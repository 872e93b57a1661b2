// The town finder of "F3 Карты": towns of the gazetteer whose Russian or Latin name holds
// the typed letters, for the list under the finder's field.
#pragma once

#include <QString>
#include <QVector>
#include <vector>

namespace views {

class WorldTowns;
struct TownRecord;

inline constexpr int kTownSuggestions = 12;

struct TownSuggestion
{
    int town = 0;  // the town's line 1..8450
    QString text;  // as the list shows it: "Екатеринбург (Yekaterinburg), Россия"
};

class TownFinder
{
public:
    explicit TownFinder(const WorldTowns& towns);

    // The line of the list for a town.
    static QString suggestionText(const TownRecord& town);

    // At most `limit` towns for the typed text (blanks around it ignored): first those with a
    // name that starts with it, then those with a name that holds it; within each group the
    // larger towns first, then by name. A line that reads as an earlier one is left out.
    // Names and typed text compare as common::searchFold leaves them.
    QVector<TownSuggestion> suggest(const QString& typed, int limit = kTownSuggestions) const;

private:
    struct Entry
    {
        int town = 0;
        QString name;  // folded Russian name
        QString latin;  // folded Latin name
    };
    const std::vector<Entry>& entries() const;

    const WorldTowns& m_towns;
    // Folded names, made on the first search once the list is read (the tab reads it after start).
    mutable std::vector<Entry> m_entries;
    mutable bool m_indexed = false;
};

}  // namespace views
