// ChatView: what the chat tab shows of the chat data: the feed of the newest lines,
// the channel history, the channel memos' lines, the channel selection and the palette.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>
#include <array>

#include "common/clock.h"
#include "common/colours.h"

namespace net {

class ChatStore;
class PeerTables;
class TonePlayer;
struct ChatRecord;
struct ReceivedLine;

// A user's chat colours: the name colour and the text colour of palette row 0..13.
struct PaletteRow
{
    common::Rgb name;
    common::Rgb text;
};
inline constexpr int kPaletteRows = 14;
inline constexpr common::Rgb kNeutralGrey{128, 128, 128};
inline constexpr common::Rgb kFeedTimeSilver{192, 192, 192};
inline constexpr common::Rgb kFeedNameBlue{0, 0, 255};
// Row `index`; an index outside 0..13 (a peer may announce any byte) gives the neutral grey for both.
PaletteRow paletteRow(int index);

// A piece of a log line drawn in one format; size 0 is the log's own size.
struct ChatSpan
{
    QString text;
    common::Rgb colour = kNeutralGrey;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const ChatSpan&) const = default;
};
// One line of the log; a line without spans is drawn as plain text in the log's own colour.
struct ChatLine
{
    QVector<ChatSpan> spans;
    QString plain;
    bool operator==(const ChatLine&) const = default;
};

// One of the 8 feed entries; an entry with an empty time text is not in use.
struct FeedEntry
{
    QString TimeText;  // up to 12
    QString Name;  // up to 32
    QString Text;  // up to 200
    quint16 Age = 0;  // seconds
    int Colour = -1;  // the sender's palette row, -1 when the sender is not a known peer
    bool inUse() const { return !TimeText.isEmpty(); }
};

// "[hh:nn:ss]" today, "[Вчера, hh:nn]", "[Позавчера, hh:nn]", otherwise "[dd.mm.yy / hh:nn]".
QString FormatChatTime(const QDateTime& t, const QDate& today);

// The text size of feed entry k (1..8) for its age and text.
int feedTextSize(int k, const FeedEntry& e);

// The channel grid's rows: 57 for the administrator (entry i in row i), otherwise 55
// without the two system channels (entry i in row i − 2).
int channelGridRows(bool adminMode);
int channelGridEntry(int row, bool adminMode);

class ChatView : public QObject
{
    Q_OBJECT
public:
    ChatView(ChatStore& chat, PeerTables& peers, const common::Clock& clock = common::systemClock(),
             QObject* parent = nullptr);

    void setTonePlayer(TonePlayer* tones) { m_tones = tones; }

    static constexpr int kFeedEntries = 8;
    static constexpr int kFeedTextLimit = 200;
    static constexpr int kMaxAge = 600;
    // The channels the grid names; any other channel counts as channel 0.
    static constexpr int kLastNamedChannel = 57;

    // Settings read while drawing.
    bool ChatTimeIsCtq = false;  // history times as relay quanta
    bool SoundOn = true;  // "Звук" (SpeedButton97)
    bool AdminMode = false;
    // The list the channel grid shows; 255 is the channel list.
    quint8 CurrentListCode = 255;

    // The memos' channels (Memo11, Memo13, Memo14) and the memo the next selection assigns
    // (1..3, 0 the memo of all channels).
    std::array<quint16, 4> MemoChannel{0, 1, 2, 3};
    quint8 SelectedMemo = 0;

    const FeedEntry& feed(int k) const;  // 1..8, else common::RangeError
    // The grid row remembered by the last channel selection (0: none).
    int selectedRow() const { return m_selectedRow; }

    // A relayed line: the feed when it is on the current channel, the memos always.
    void ShowReceivedLine(const ReceivedLine& line);
    // The feed's lines to draw at the bottom of the log (entry 8's age starts again).
    QVector<ChatLine> RenderFeed();
    // The lines that have left the top of the feed since the last call, as they were drawn
    // there: they stay in the log above the feed.
    QVector<ChatLine> takePushedOut();
    // Feed entry k (1..8) drawn as a log line.
    static ChatLine feedLine(int k, const FeedEntry& e);
    void ClearFeed();
    // The channel's recent history as log lines.
    QVector<ChatLine> ShowChannel(int channel) const;
    // A grid click: the channel of the row becomes current and the memo selected gets it.
    // Returns the channel.
    int SelectChannelRow(int row);
    // Remembers the row without selecting its channel (the connection's first view).
    void setSelectedRow(int row);
    // The base timer: every 4 seconds the feed ages and, once its newest entry is old
    // and the feed has changed since it was last drawn, asks for a redraw.
    void baseTick(quint16 tick);
    void ageFeed();
    // The channel grid is built anew (its rows follow AdminMode).
    void BuildChannelGrid();

    // The text of the memo line for a received line (also used by the tests).
    QString memoLine(const ReceivedLine& line, int channel, const QString& timeText, const QString& name) const;
    // The label of a channel as the memos show it.
    static QString channelLabel(int channel);

signals:
    // The feed is to be drawn again (a new line, or its newest line has grown old).
    void feedChanged();
    // A line for a memo: 1..3 Memo11, Memo13, Memo14; 0 Memo15.
    void memoLineAdded(int memo, const QString& line);
    // The grid is built anew (rows, admin mode); selectedRowChanged when only the mark moved.
    void gridRebuilt();
    void selectedRowChanged(int row);
    // The current channel changed.
    void channelSelected(int channel);

private:
    QString senderName(const QString& peerId, const QString& fallback, int& colour) const;

    ChatStore& m_chat;
    PeerTables& m_peers;
    const common::Clock& m_clock;
    TonePlayer* m_tones = nullptr;
    std::array<FeedEntry, kFeedEntries + 1> m_feed{};
    QVector<ChatLine> m_pushedOut;
    bool m_feedMarked = false;
    int m_selectedRow = 0;
};

// The heights of Memo11, Memo13, Memo14 and Memo15 for the layout buttons "канал 1",
// "канал 2", "канал 3" and "все каналы" and the free height; a memo whose button is up gets 0.
std::array<int, 4> memoHeights(int freeHeight, bool channel1, bool channel2, bool channel3, bool all);

}  // namespace net
