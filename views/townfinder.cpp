// The town finder.
#include "views/townfinder.h"

#include <QSet>
#include <algorithm>

#include "common/texts.h"
#include "views/towns.h"

namespace views {

// The finder only refers to the gazetteer, so the WorldTowns object must outlive it. Folded names
// are built later, by entries(), on the first search.
TownFinder::TownFinder(const WorldTowns& towns) : m_towns(towns) { }

QString TownFinder::suggestionText(const TownRecord& town)
{
    // The Latin name is added in parentheses only when it folds differently from the Russian name,
    // so a town whose two names fold alike shows its name once. The country is appended after a
    // comma only when it is present.
    QString text = town.Name;
    if (!town.LatinName.isEmpty() && common::searchFold(town.LatinName) != common::searchFold(town.Name))
        text += QStringLiteral(" (%1)").arg(town.LatinName);
    if (!town.Country.isEmpty())
        text += QStringLiteral(", ") + town.Country;
    return text;
}

const std::vector<TownFinder::Entry>& TownFinder::entries() const
{
    // Until the list is read in full (a load stopped by a bad line stays partial), fold it anew.
    if (m_indexed)
        return m_entries;
    // Each call rebuilds the list from scratch while the flag is false, so a partial list is
    // folded again in full on every search until the load completes.
    m_entries.clear();
    const std::vector<TownRecord>& all = m_towns.towns();
    // Index 0 of the gazetteer is unused, so the loop starts at 1. Lines with both names empty are
    // skipped, and that includes the blank lines past the end of a short file.
    for (int k = 1; k < int(all.size()); ++k) {
        const TownRecord& t = all[size_t(k)];
        if (!t.Name.isEmpty() || !t.LatinName.isEmpty())
            m_entries.push_back(Entry{k, common::searchFold(t.Name), common::searchFold(t.LatinName)});
    }
    // The flag comes from the gazetteer's own loaded state, read after the pass. If the load is
    // still partial, the next search folds the names again.
    m_indexed = m_towns.TownsLoaded();
    return m_entries;
}

QVector<TownSuggestion> TownFinder::suggest(const QString& typed, int limit) const
{
    // The typed text goes through the same fold as the names, so the two compare on equal terms.
    const QString q = common::searchFold(typed.trimmed());
    if (q.isEmpty() || limit <= 0)
        return {};
    struct Hit
    {
        int group;  // 0 a name starts with the text, 1 a name holds it
        const Entry* entry;
    };
    std::vector<Hit> hits;
    for (const Entry& e : entries()) {
        // A prefix match on either name ranks above a substring match, and each entry is added at
        // most once.
        if (e.name.startsWith(q) || e.latin.startsWith(q))
            hits.push_back({0, &e});
        else if (e.name.contains(q) || e.latin.contains(q))
            hits.push_back({1, &e});
    }
    const std::vector<TownRecord>& all = m_towns.towns();
    // The last key, the line index, makes the order total, so equal towns always come out in the
    // same order.
    std::sort(hits.begin(), hits.end(), [&all](const Hit& a, const Hit& b) {
        if (a.group != b.group)
            return a.group < b.group;
        const uint32_t pa = all[size_t(a.entry->town)].Population;
        const uint32_t pb = all[size_t(b.entry->town)].Population;
        if (pa != pb)
            return pa > pb;
        if (const int c = a.entry->name.compare(b.entry->name); c != 0)
            return c < 0;
        return a.entry->town < b.entry->town;
    });
    QVector<TownSuggestion> out;
    QSet<QString> seen;
    // Lines are deduplicated by their shown text, and the better-ranked one is kept. The limit
    // counts lines kept, not hits.
    for (const Hit& h : hits) {
        if (out.size() >= limit)
            break;
        QString text = suggestionText(all[size_t(h.entry->town)]);
        if (seen.contains(text))
            continue;
        seen.insert(text);
        out.append(TownSuggestion{h.entry->town, std::move(text)});
    }
    return out;
}

}  // namespace views
