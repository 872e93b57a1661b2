// ChatStore: the ring of received lines, the channel data, the chat log file.
#pragma once

#include <QObject>
#include <QVector>
#include <array>

#include "common/clock.h"
#include "net/chatdata.h"
#include "net/protocol.h"

namespace net {

class ChatStore : public QObject
{
    Q_OBJECT
public:
    explicit ChatStore(const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);

    // "pdata/" + "\logs\chatlog.dat"
    static QString chatLogPath();
    static QString logsFolder();

    ChatRing& ring() { return m_ring; }
    const ChatRing& ring() const { return m_ring; }
    ChannelRecent& recent() { return m_recent; }
    ChannelTable& channels() { return m_channels; }
    double channelLastTime(int channel) const;

    quint16 CurrentChannel = 1;
    quint16 PostLength = 0;
    quint16 PostLimit = 255;

    // Puts a relayed line into the current slot and counts it for its channel.
    // Channel, TTL and relay time are converted here: a bad value raises
    // common::ConvertError or RangeError and nothing is stored.
    void StoreReceivedLine(const ReceivedLine& line);

    // Reads the chat log into slots 1, 2, ...; the ring continues after the last
    // record read, so the history is neither overwritten nor blanked by new lines.
    // Returns the number of records read.
    int LoadChatLog(const QString& path = chatLogPath());
    // The records of a chat log file in its order, at most `limit` (all when negative); a cut
    // record at the end is left out. None when there is no file; common::Error naming the
    // file when it cannot be read.
    static QVector<ChatRecord> readChatLog(const QString& path, qsizetype limit = -1);
    // Writes the ring back, oldest first, without empty slots, through an atomic
    // replace; only when a line was stored since the log was loaded. Throws
    // common::Error naming the file when writing fails.
    bool SaveChatLog(const QString& path = chatLogPath());
    // The "*.dat" names of the logs folder (up to 16) as a caption, each followed by " / ",
    // then, when the first six characters of the last name read as hexadecimal digits,
    // that number instead.
    QString ListChatLogs() const;

signals:
    // A line went into the ring (slot is its ring index).
    void chatLineStored(const net::ChatRecord& record, int slot);
    // The counter panel's text ("000 / " + message number).
    void counterText(const QString& text);
    // Posts and New of channel-table entry `entry` (the entry naming the line's channel) changed.
    void channelCountsChanged(int entry);

private:
    const common::Clock& m_clock;
    ChatRing m_ring;
    ChannelRecent m_recent;
    ChannelTable m_channels;
    std::array<double, kChannelCount> m_lastTime{};
    bool m_dirty = false;
};

}  // namespace net
