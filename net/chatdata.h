// The chat's data: the 328-byte ChatRecord, the ring of 2000, the per-channel recent
// lists, the channel table with its names and descriptions, TTL choices and chat commands.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace net {

// One received chat line; also the record of the chat log file (little-endian, 328 bytes).
struct ChatRecord
{
    static constexpr int kSize = 328;

    qint64 Number = 0;
    quint16 Channel = 0;  // 0 marks an empty slot
    QString SenderId;  // up to 16 characters (12 are filled)
    QByteArray Reserved = QByteArray(21, '\0');  // kept as read
    double Time = 0;  // day serial when the line was received
    quint32 RelayTime = 0;
    quint16 Ttl = 0;
    quint8 Encrypted = 0;
    quint8 System = 0;
    quint8 Local = 0;
    QString Text;  // up to 255 characters

    QByteArray toBytes() const;
    void writeTo(char* dest) const;
    static ChatRecord fromBytes(const char* src);
};

inline constexpr int kChatRingSize = 2000;
inline constexpr int kChannelCount = 256;

// Slots 1..2000 and the slot written next.
class ChatRing
{
public:
    ChatRecord& slot(int i);  // 1..2000, else common::RangeError
    const ChatRecord& slot(int i) const;
    int index() const { return m_index; }
    void setIndex(int i);
    // Moves to the next slot (2000 wraps to 1) and marks it empty.
    void advance();

private:
    std::array<ChatRecord, kChatRingSize + 1> m_slots{};
    int m_index = 1;
};

// For each channel the ring indices of its newest lines, oldest first.
class ChannelRecent
{
public:
    // Appends a ring index to a channel's list (channel 0..255, else common::RangeError).
    void append(int channel, quint32 ringIndex);
    int count(int channel) const;
    // The lines the list holds: in effect the channel's last 9.
    std::vector<quint32> lines(int channel) const;

private:
    static constexpr int kPositions = 12;  // positions 1..11 are used
    std::array<quint16, kChannelCount> m_count{};
    std::array<std::array<quint32, kPositions>, kChannelCount> m_index{};
};

struct ChannelEntry
{
    quint16 Channel = 0;
    QString Name;
    quint16 Posts = 0;
    quint16 New = 0;
    quint16 Age = 0;
};

inline constexpr int kNamedChannels = 57;

// Entries 1..57 of 0..255: each names the channel shown in its grid row.
class ChannelTable
{
public:
    ChannelEntry& entry(int i);  // 0..255, else common::RangeError
    const ChannelEntry& entry(int i) const;
    // Entry i (1..57) := channel i with its name, no posts, age 0.
    void InitChannelTable();
    // Entries 5..57 by descending Posts; entries 1..4 stay in place.
    void SortChannelTable();
    // The entry that names `channel` (sorting moves entries about); for a channel no
    // entry names, the entry at that position.
    int entryOf(int channel) const;

    static QString name(int row);  // row 1..57
    static QString description(int row);

private:
    std::array<ChannelEntry, kChannelCount> m_entries{};
};

// The TTL choices of the chat: caption and seconds.
struct TtlChoice
{
    const char* caption;
    quint32 seconds;
};
const std::vector<TtlChoice>& ttlChoices();
QString ttlCaption(const TtlChoice& c);

// The chat commands a typed line may start with, in table order.
const QStringList& chatCommands();

}  // namespace net
