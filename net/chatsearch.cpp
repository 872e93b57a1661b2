// ChatSearch: the search in the stored chat lines.
#include "net/chatsearch.h"

#include <QFileInfo>
#include <QHash>

#include "common/dates.h"
#include "common/errors.h"
#include "common/texts.h"
#include "net/chatstore.h"
#include "net/chatview.h"

namespace net {

ChatSearch::ChatSearch(const common::Clock& clock) : m_clock(clock) { }

QVector<ChatRecord> ChatSearch::logLinesOutsideRing(const ChatRing& ring, const QString& path)
{
    // If readChatLog throws, the cached path, size and time are left unchanged, so the next call
    // reads the file again.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // The search runs on every key; the file changes only when the log is saved.
    if (path != m_logPath || info.size() != m_logSize || info.lastModified() != m_logModified) {
        m_logRecords = ChatStore::readChatLog(path);
        m_logPath = path;
        m_logSize = info.size();
        m_logModified = info.lastModified();
    }
    // A line is the same line when its record writes the same bytes; the ring's lines are counted
    // so that a line the file has twice is outside the ring once when the ring holds it once.
    QHash<QByteArray, int> inRing;
    // Empty slots (channel 0) are not counted, and file records with channel 0 are skipped below
    // as well.
    for (int i = 1; i <= kChatRingSize; ++i)
        if (ring.slot(i).Channel != 0)
            ++inRing[ring.slot(i).toBytes()];
    QVector<ChatRecord> outside;
    for (const ChatRecord& r : m_logRecords) {
        if (r.Channel == 0)
            continue;
        auto it = inRing.find(r.toBytes());
        // For example, if the file holds a line twice and the ring holds it once, the first copy
        // uses up the count of 1 and the second copy is reported as outside.
        if (it != inRing.end() && it.value() > 0)
            --it.value();
        else
            outside << r;
    }
    return outside;
}

int ChatSearch::run(const QString& query, const ChatRing& ring, int channel, const QVector<ChatRecord>& older)
{
    // Clearing first means a query that folds to empty leaves no hits, while m_query keeps the raw
    // query for counterText.
    clear();
    m_query = query;
    const QString folded = common::searchFold(query);
    if (folded.isEmpty())
        return 0;
    // Today's date is read once per run, so every hit's time text is measured against the same
    // day.
    m_today = m_clock.today();
    for (const ChatRecord& r : older)
        look(r, 0, channel, folded);
    // Oldest first: the slot written next holds the oldest line once the ring has gone round.
    for (int k = 0; k < kChatRingSize; ++k) {
        // The walk starts at the slot written next. For example, with index 1500: k=0 gives slot
        // 1500, k=500 gives slot 2000, and k=501 gives slot 1. Records from older get slot 0.
        const int slot = (ring.index() - 1 + k) % kChatRingSize + 1;
        look(ring.slot(slot), slot, channel, folded);
    }
    if (!m_hits.isEmpty())
        m_current = 0;
    return count();
}

void ChatSearch::look(const ChatRecord& r, int slot, int channel, const QString& folded)
{
    if (r.Channel == 0 || (channel != kAllChannels && r.Channel != channel))
        return;
    // Both sides are folded with the same function, and indexOf returns only the first match, so
    // each line yields at most one hit; the offset is measured in the folded text.
    const qsizetype at = common::searchFold(r.Text).indexOf(folded);
    if (at < 0)
        return;
    ChatSearchHit hit;
    hit.slot = slot;
    hit.channel = r.Channel;
    hit.time = r.Time;
    hit.timeText = FormatChatTime(common::fromDaySerial(r.Time), m_today);
    hit.senderId = r.SenderId;
    hit.sender = m_names ? m_names(r.SenderId) : QString();
    // When no name lookup is set, or it returns empty, the sender id is shown instead.
    if (hit.sender.isEmpty())
        hit.sender = r.SenderId;
    hit.text = r.Text;
    hit.matchStart = int(at);
    hit.matchLength = int(folded.size());
    m_hits << hit;
}

void ChatSearch::clear()
{
    m_query.clear();
    m_hits.clear();
    m_current = -1;
}

// The pointer refers into m_hits and stays valid only until the next run or clear.
const ChatSearchHit* ChatSearch::currentHit() const { return m_current >= 0 ? &m_hits[m_current] : nullptr; }

int ChatSearch::next()
{
    // For example, with 3 hits, next from 2 goes to 0 and previous from 0 goes to 2; without hits
    // the cursor stays at -1.
    if (!m_hits.isEmpty())
        m_current = (m_current + 1) % count();
    return m_current;
}

int ChatSearch::previous()
{
    if (!m_hits.isEmpty())
        m_current = (m_current + count() - 1) % count();
    return m_current;
}

void ChatSearch::setCurrent(int index)
{
    if (index < 0 || index >= count())
        throw common::RangeError();
    m_current = index;
}

QString ChatSearch::counterText() const
{
    if (m_query.isEmpty())
        return {};
    // With no hits the cursor is -1, so the text reads "0 / 0".
    return QString::number(m_current + 1) + QStringLiteral(" / ") + QString::number(count());
}

ChatSearchHits::ChatSearchHits(const ChatSearch& search, QObject* parent) : QAbstractListModel(parent), m_search(search)
{ }

void ChatSearchHits::refresh()
{
    // The model keeps no copy of the hits; the reset makes views read the count and lines from the
    // search again.
    beginResetModel();
    endResetModel();
}

QString ChatSearchHits::lineOf(const ChatSearchHit& hit)
{
    return hit.timeText + QLatin1Char(' ') + ChatView::channelLabel(hit.channel) + QStringLiteral("  ") + hit.sender
        + QStringLiteral(": ") + hit.text;
}

int ChatSearchHits::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_search.count(); }

QVariant ChatSearchHits::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_search.count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // The tooltip shows the same full line as the display text.
    return lineOf(m_search.hits()[index.row()]);
}

}  // namespace net
