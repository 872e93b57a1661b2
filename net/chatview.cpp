// ChatView: the feed, the history, the memo lines and the channel selection.
#include "net/chatview.h"

#include <utility>

#include "common/dates.h"
#include "common/errors.h"
#include "net/chatdata.h"
#include "net/chatstore.h"
#include "net/peertables.h"
#include "net/protocol.h"
#include "net/toneplayer.h"

namespace net {
namespace {

using common::Rgb;

constexpr PaletteRow kPalette[kPaletteRows] = {
    {{0, 0, 255}, {0, 69, 255}},        {{0, 140, 255}, {0, 165, 255}},    {{11, 134, 184}, {32, 165, 218}},
    {{50, 205, 154}, {47, 255, 173}},   {{50, 205, 50}, {0, 255, 0}},      {{170, 178, 32}, {255, 255, 0}},
    {{255, 144, 30}, {255, 191, 0}},    {{205, 0, 0}, {255, 0, 0}},        {{139, 0, 139}, {255, 0, 255}},
    {{147, 20, 255}, {180, 105, 255}},  {{19, 69, 139}, {63, 133, 205}},   {{34, 139, 34}, {144, 238, 144}},
    {{237, 149, 100}, {235, 206, 135}}, {{211, 85, 186}, {214, 112, 218}},
};

// The relay time as the quiet lines and the quantum view show it: "[" + n + "/" + n mod 600 + "]".
QString relayTimeText(quint32 relay)
{
    // A relay time of 1234 gives "[1234/34]".
    return QLatin1Char('[') + QString::number(relay) + QLatin1Char('/') + QString::number(relay % 600)
        + QLatin1Char(']');
}

}  // namespace

PaletteRow paletteRow(int index)
{
    if (index < 0 || index >= kPaletteRows)
        return {kNeutralGrey, kNeutralGrey};
    return kPalette[index];
}

QString FormatChatTime(const QDateTime& t, const QDate& today)
{
    // daysTo counts from t's date up to today: 0 means today, 1 yesterday, 2 the day before.
    // Future dates are negative and get the full date format; yesterday at 09:15 gives "[Вчера,
    // 09:15]".
    const qint64 days = t.date().daysTo(today);
    QString text;
    if (days == 0)
        text = t.toString(QStringLiteral("hh:mm:ss"));
    else if (days == 1)
        text = QStringLiteral("Вчера, ") + t.toString(QStringLiteral("hh:mm"));
    else if (days == 2)
        text = QStringLiteral("Позавчера, ") + t.toString(QStringLiteral("hh:mm"));
    else
        text = t.toString(QStringLiteral("dd.MM.yy / hh:mm"));
    return QLatin1Char('[') + text + QLatin1Char(']');
}

int feedTextSize(int k, const FeedEntry& e)
{
    // The checks run in order. Text over 60 characters, or the oldest entry 1, gets 12. The newest
    // entry 8 gets 26. Otherwise the size shrinks with Age: 0..9 gives 24, 10..19 gives 20, 20..29
    // gives 16, anything older 12.
    if (e.Text.size() > 60 || k == 1)
        return 12;
    if (k == ChatView::kFeedEntries)
        return 26;
    if (e.Age <= 9)
        return 24;
    if (e.Age <= 19)
        return 20;
    if (e.Age <= 29)
        return 16;
    return 12;
}

int channelGridRows(bool adminMode) { return adminMode ? kNamedChannels : kNamedChannels - 2; }

int channelGridEntry(int row, bool adminMode)
{
    // In the non-admin grid, row 1 maps to entry 3, so the first two entries are never offered. A
    // row outside the grid throws before any state changes.
    if (row < 1 || row > channelGridRows(adminMode))
        throw common::RangeError();
    return adminMode ? row : row + 2;
}

ChatView::ChatView(ChatStore& chat, PeerTables& peers, const common::Clock& clock, QObject* parent)
    : QObject(parent), m_chat(chat), m_peers(peers), m_clock(clock)
{ }

const FeedEntry& ChatView::feed(int k) const
{
    if (k < 1 || k > kFeedEntries)
        throw common::RangeError();
    // m_feed has kFeedEntries + 1 elements and index 0 is never used, so k indexes it directly.
    return m_feed[static_cast<size_t>(k)];
}

QString ChatView::channelLabel(int channel)
{
    // Channel 0 (and any channel without a name) goes under the system channel's name.
    return ChannelTable::name(channel >= 1 && channel <= kLastNamedChannel ? channel : 1);
}

QString ChatView::senderName(const QString& peerId, const QString& fallback, int& colour) const
{
    colour = -1;
    if (peerId.isEmpty())
        return fallback;
    // The peer list is searched first and gives both name and colour. A sender found only in the
    // known table gets its colour but keeps the fallback name, and colour stays -1 when neither
    // table matches.
    for (int i = 1; i <= kPeerListSize; ++i) {
        const PeerEntry& p = m_peers.peer(i);
        if (p.PeerId == peerId) {
            colour = p.Colour;
            return p.Name;
        }
    }
    for (int i = 0; i <= 255; ++i) {
        const PeerEntry& k = m_peers.known(i);
        if (k.PeerId == peerId) {
            colour = k.Colour;
            break;
        }
    }
    return fallback;
}

QString ChatView::memoLine(const ReceivedLine& line, int channel, const QString& timeText, const QString& name) const
{
    return timeText + QLatin1Char(' ') + channelLabel(channel) + QLatin1Char(':') + name + QStringLiteral(" | ")
        + line.text;
}

void ChatView::ShowReceivedLine(const ReceivedLine& line)
{
    // The channel field is the servent's; one that does not read counts as channel 0.
    bool ok = false;
    int channel = static_cast<int>(line.channel.trimmed().toUInt(&ok));
    // A channel field that does not parse, or that is above 57, becomes 0; channel 0 reaches only
    // memo 0.
    if (!ok || channel > kLastNamedChannel)
        channel = 0;
    // A relay time that does not parse gives 0.
    const quint32 relay = line.relayTime.trimmed().toUInt();

    // Off the current channel, the memo shows the raw relay-time field and the name exactly as the
    // line carried them.
    QString timeText = line.relayTime;
    QString name = line.senderName;
    if (channel == m_chat.CurrentChannel) {
        int colour = -1;
        // The name is padded on the left to 14 characters and cut to 32.
        name = senderName(line.senderId, line.senderName, colour).rightJustified(14, QLatin1Char(' ')).left(32);
        if (line.quiet()) {
            timeText = relayTimeText(relay);
        } else {
            // The long time format cut after the minutes: "[14:05]".
            const QString time = longTimeText(m_clock.now().time());
            const qsizetype colon = time.indexOf(QLatin1Char(':'));
            // Keeping the first colon plus two characters cuts "14:05:33" to "14:05", giving
            // "[14:05]"; a time without a colon is kept whole.
            timeText = QLatin1Char('[') + (colon < 0 ? time : time.left(colon + 3)) + QLatin1Char(']');
        }
        // Entry 1 is about to be dropped, so if it is in use it is first drawn as entry 1 (size
        // 12) into m_pushedOut, where takePushedOut hands it to the log.
        if (m_feed[1].inUse())
            m_pushedOut << feedLine(1, m_feed[1]);
        // Entries shift down one place, which frees entry 8 for the new line with Age 0.
        for (int k = 1; k < kFeedEntries; ++k)
            m_feed[static_cast<size_t>(k)] = m_feed[static_cast<size_t>(k + 1)];
        m_feed[kFeedEntries] = {timeText.left(12), name, line.text.left(kFeedTextLimit), 0, colour};
        // The mark lets ageFeed ask for one more redraw once this new entry has grown old.
        m_feedMarked = true;
        emit feedChanged();
        // The three falling tones play only for lines that are not quiet, with sound on and a tone
        // player set.
        if (SoundOn && !line.quiet() && m_tones) {
            m_tones->play(1000, 8, 75);
            m_tones->play(800, 6, 70);
            m_tones->play(600, 4, 60);
        }
    }

    const QString memo = memoLine(line, channel, timeText, name);
    if (channel != 0) {
        // Every memo 1..3 showing this channel gets the line, and memo 0 gets it in every case.
        for (int m = 1; m <= 3; ++m)
            if (MemoChannel[static_cast<size_t>(m)] == channel)
                emit memoLineAdded(m, memo);
    }
    emit memoLineAdded(0, memo);
}

ChatLine ChatView::feedLine(int k, const FeedEntry& e)
{
    // A known sender speaks in its palette colours; anyone else in blue and grey.
    const bool known = e.Colour >= 0;
    // For Colour -1, known is false, so the blue name and grey text are used instead of the
    // palette row.
    const PaletteRow row = paletteRow(e.Colour);
    const int size = feedTextSize(k, e);
    ChatLine line;
    line.spans = {
        {e.TimeText, kFeedTimeSilver, 8, false, true},
        {e.Name, known ? row.name : kFeedNameBlue, 14, true, false},
        {QStringLiteral(" | "), kNeutralGrey, size, false, false},
        {e.Text, known ? row.text : kNeutralGrey, size, false, false},
    };
    return line;
}

QVector<ChatLine> ChatView::RenderFeed()
{
    // Entry 8's age is reset on every draw, so the newest line is drawn at its largest size.
    // Unused entries are skipped.
    m_feed[kFeedEntries].Age = 0;
    QVector<ChatLine> lines;
    for (int k = 1; k <= kFeedEntries; ++k)
        if (m_feed[static_cast<size_t>(k)].inUse())
            lines << feedLine(k, m_feed[static_cast<size_t>(k)]);
    return lines;
}

// The collected lines are returned and the list is left empty, so each pushed-out line is handed
// over once.
QVector<ChatLine> ChatView::takePushedOut() { return std::exchange(m_pushedOut, {}); }

void ChatView::ClearFeed()
{
    // Clearing the time texts marks every entry unused, so RenderFeed draws none. Names and texts
    // stay but are never shown, and pending pushed-out lines are dropped.
    m_pushedOut.clear();
    for (FeedEntry& e : m_feed) {
        e.TimeText.clear();
        e.Age = 0;
    }
}

QVector<ChatLine> ChatView::ShowChannel(int channel) const
{
    QVector<ChatLine> lines;
    const QDate today = m_clock.today();
    for (quint32 index : m_chat.recent().lines(channel)) {
        // An index outside 1..kChatRingSize ends the listing; the indices after it are not read.
        if (index < 1 || index > quint32(kChatRingSize))
            break;
        const ChatRecord& r = m_chat.ring().slot(static_cast<int>(index));
        // Local records are drawn as plain text, with no time or name.
        if (r.Local) {
            lines << ChatLine{{}, r.Text};
            continue;
        }
        QString name = r.SenderId;
        // A sender not in the known table keeps its id as the name and gets palette row 0, not the
        // grey the feed uses for unknown senders.
        int colour = 0;
        for (int i = 0; i <= 255; ++i) {
            const PeerEntry& k = m_peers.known(i);
            if (!k.PeerId.isEmpty() && k.PeerId == r.SenderId) {
                name = k.Name;
                colour = k.Colour;
                break;
            }
        }
        const PaletteRow row = paletteRow(colour);
        const QString time =
            ChatTimeIsCtq ? relayTimeText(r.RelayTime).left(16) : FormatChatTime(common::fromDaySerial(r.Time), today);
        ChatLine line;
        line.spans = {
            {time, kNeutralGrey, 0, false, true},
            {name.rightJustified(14, QLatin1Char(' ')), row.name, 0, true, false},
            {QStringLiteral("| "), kNeutralGrey, 0, false, false},
            {r.Text, row.text, 0, false, false},
        };
        lines << line;
    }
    return lines;
}

int ChatView::SelectChannelRow(int row)
{
    const int entry = channelGridEntry(row, AdminMode);
    // The channel comes from the table entry in that row, so a row's channel follows how the
    // channel table is ordered.
    m_chat.CurrentChannel = m_chat.channels().entry(entry).Channel;
    // SelectedMemo 0 leaves every memo's channel as it is; 1..3 hands the new channel to that
    // memo.
    if (SelectedMemo >= 1 && SelectedMemo <= 3)
        MemoChannel[SelectedMemo] = m_chat.CurrentChannel;
    setSelectedRow(row);
    emit channelSelected(m_chat.CurrentChannel);
    return m_chat.CurrentChannel;
}

void ChatView::setSelectedRow(int row)
{
    m_selectedRow = row;
    emit selectedRowChanged(row);
}

void ChatView::baseTick(quint16 tick)
{
    // Tick values 0, 40, 80, … age the feed.
    if (tick % 40 == 0)
        ageFeed();
}

void ChatView::ageFeed()
{
    for (int k = 1; k <= kFeedEntries; ++k) {
        FeedEntry& e = m_feed[static_cast<size_t>(k)];
        // Age grows by 4 per call and stops at kMaxAge: 598 becomes 600.
        e.Age = static_cast<quint16>(std::min(e.Age + 4, kMaxAge));
    }
    // Only one redraw is asked for once the newest entry passes 200, because m_feedMarked stays
    // false until ShowReceivedLine sets it again.
    if (m_feed[kFeedEntries].Age > 200 && m_feedMarked) {
        m_feedMarked = false;
        emit feedChanged();
    }
}

void ChatView::BuildChannelGrid() { emit gridRebuilt(); }

std::array<int, 4> memoHeights(int freeHeight, bool channel1, bool channel2, bool channel3, bool all)
{
    // The pressed channel buttons share the free height equally. The all-channels memo gets half
    // when two or more of them are down, otherwise all of it. With 600 free and buttons 1, 2 and
    // "all" down, the result is 300, 300, 0, 300.
    const int down = int(channel1) + int(channel2) + int(channel3);
    const int each = down > 0 ? freeHeight / down : 0;
    const int allHeight = all ? (down >= 2 ? freeHeight / 2 : freeHeight) : 0;
    return {channel1 ? each : 0, channel2 ? each : 0, channel3 ? each : 0, allHeight};
}

}  // namespace net
