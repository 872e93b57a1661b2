// ChatSearch: finds a text in the stored chat lines (the ring of received lines and the lines
// of the chat log file the ring no longer holds) of one channel or of all, and steps through
// the hits.
#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <utility>

#include "common/clock.h"
#include "net/chatdata.h"

namespace net {

// One line that holds the text looked for.
struct ChatSearchHit
{
    int slot = 0;  // the ring slot 1..2000; 0 for a line only the chat log file still holds
    quint16 channel = 0;
    double time = 0;  // day serial when the line was received
    QString timeText;  // as the channel history shows it: "[hh:nn:ss]", "[Вчера, hh:nn]", ...
    QString senderId;
    QString sender;  // the sender's name when known, else its id
    QString text;
    int matchStart = 0;  // where the text looked for stands in `text`
    int matchLength = 0;
};

class ChatSearch
{
public:
    static constexpr int kAllChannels = -1;
    // The name a sender id goes by (the peers the servent announced); empty: the id is shown.
    using SenderNames = std::function<QString(const QString& senderId)>;

    explicit ChatSearch(const common::Clock& clock = common::systemClock());

    void setSenderNames(SenderNames names) { m_names = std::move(names); }

    // The records of the chat log file at `path` that the ring does not hold (the ring has gone
    // round over them since the file was read, or the file has more than the ring takes), in
    // the file's order. None when there is no file; common::Error when it cannot be read. The
    // file is read again only when its size or time changed.
    QVector<ChatRecord> logLinesOutsideRing(const ChatRing& ring, const QString& path);

    // Looks for `query` in the lines of `channel` (kAllChannels: every channel): first in
    // `older`, then in the ring from its oldest line to its newest, across the wrap. Every line
    // counts once, with its first match. The cursor goes to the first hit. Returns the number of hits;
    // an empty query finds nothing.
    int run(const QString& query, const ChatRing& ring, int channel, const QVector<ChatRecord>& older = {});
    void clear();

    const QVector<ChatSearchHit>& hits() const { return m_hits; }
    int count() const { return int(m_hits.size()); }
    // The hit the cursor is on (0-based), -1 without hits.
    int current() const { return m_current; }
    const ChatSearchHit* currentHit() const;
    // The cursor to the next (newer) or previous (older) hit, round from the last to the first
    // and back. Returns the new position.
    int next();
    int previous();
    void setCurrent(int index);  // 0..count()-1, else common::RangeError
    // "3 / 17" (the cursor counts from 1); empty without a query.
    QString counterText() const;

private:
    void look(const ChatRecord& record, int slot, int channel, const QString& folded);

    const common::Clock& m_clock;
    SenderNames m_names;
    // The chat log file as last read, and what told its version.
    QString m_logPath;
    qint64 m_logSize = -1;
    QDateTime m_logModified;
    QVector<ChatRecord> m_logRecords;
    QString m_query;
    QDate m_today;
    QVector<ChatSearchHit> m_hits;
    int m_current = -1;
};

// The hits as the hit list shows them, a line each: "[time] Channel  sender: text".
class ChatSearchHits : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ChatSearchHits(const ChatSearch& search, QObject* parent = nullptr);

    // The search ran again or was cleared.
    void refresh();
    static QString lineOf(const ChatSearchHit& hit);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const ChatSearch& m_search;
};

}  // namespace net
