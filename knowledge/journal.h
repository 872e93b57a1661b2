// The journal of opened infoblocks: 50 rows, newest first, with a position for back and forward.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>

namespace knowledge {

struct JournalEntry
{
    QString inib;
    QString marker;  // "***"
    QString openedAt;  // short date and long time of opening
    bool isEmpty() const { return inib.isEmpty(); }
};

class Journal
{
public:
    static constexpr int kRows = 50;

    // Shifts rows 1..49 down (row 50 is lost), writes row 1 and returns to it.
    void add(const QString& inib, const QDateTime& openedAt);
    // Forward moves towards older rows (at most 50), back towards row 1.
    // Both return the identifier of the row reached (empty for an empty row).
    QString forward();
    QString back();

    int position() const { return m_pos; }  // JournalPos, 1..50
    // Row 1..50; anything else is an empty entry.
    const JournalEntry& row(int row) const;

private:
    std::array<JournalEntry, kRows> m_rows;
    int m_pos = 1;
};

}  // namespace knowledge
