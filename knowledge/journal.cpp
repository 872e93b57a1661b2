// The journal of opened infoblocks.
#include "knowledge/journal.h"

#include <QLocale>

namespace knowledge {

// Keeps fifty entries, newest at index 0, with a 1-based cursor m_pos. add shifts every entry down
// one place, writes the new one at the front and puts the cursor back on row 1. forward and back
// move the cursor within 1..50 and return the identifier at the cursor through row, which gives a
// shared empty entry for any row outside that range.
void Journal::add(const QString& inib, const QDateTime& openedAt)
{
    for (int i = kRows - 1; i > 0; --i)
        m_rows[static_cast<size_t>(i)] = m_rows[static_cast<size_t>(i - 1)];
    const QLocale locale = QLocale::system();
    m_rows[0] = JournalEntry{inib, QStringLiteral("***"),
                             locale.toString(openedAt.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                                 + locale.toString(openedAt.time(), QLocale::LongFormat)};
    m_pos = 1;
}

QString Journal::forward()
{
    // At row 50, forward stays on 50 and returns that row again, even when it is empty.
    m_pos = std::min(m_pos + 1, kRows);
    return row(m_pos).inib;
}

QString Journal::back()
{
    m_pos = std::max(m_pos - 1, 1);
    return row(m_pos).inib;
}

const JournalEntry& Journal::row(int row) const
{
    static const JournalEntry empty;
    if (row < 1 || row > kRows)
        return empty;
    return m_rows[static_cast<size_t>(row - 1)];
}

}  // namespace knowledge
