// ChatLog: the chat tab's read-only log: green Courier New lines, the channel history,
// and the feed of the newest lines kept at its bottom.
#pragma once

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QVector>

#include "common/colours.h"
#include "net/chatview.h"

namespace net_ui {

class ChatLog : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ChatLog(QWidget* parent = nullptr);

    // Lines beyond this are dropped from the top even when no feed is drawn.
    static constexpr int kMaxLines = 20000;
    // Drawing the feed first trims the log: over 50 lines, the first 32 go.
    static constexpr int kTrimAbove = 50;
    static constexpr int kTrimLines = 32;
    static constexpr int kFontSize = 10;
    static inline const common::Rgb kTextGreen{0, 128, 0};

    // A line of the log. While a feed is drawn, log lines go in above it, so the
    // newest lines of the channel stay at the bottom.
    void appendLine(const QString& line);
    // A local announcement ("L" line), in green.
    void appendLocalLine(const QString& line);
    void appendChatLine(const net::ChatLine& line);
    // The channel history, drawn with the view's updates suspended.
    void showHistory(const QVector<net::ChatLine>& lines);
    // Draws the feed anew at the bottom; the lines that have left it since it was last drawn
    // (`pushedOut`) stay in the log above it. Over 50 lines, the log first loses its oldest
    // lines, 32 at a time.
    void renderFeed(const QVector<net::ChatLine>& pushedOut, const QVector<net::ChatLine>& feed);
    // Empties the log (and forgets the feed drawn in it).
    void clearLog();
    void scrollToEnd();
    // Marks the characters from..from+length of the newest line that holds `lineText` and
    // scrolls that line into sight; true when the log holds such a line. An empty text, or
    // one the log does not hold, takes the mark away.
    bool markText(const QString& lineText, int from, int length);
    int feedLines() const { return int(m_feed.size()); }

    void setColours(common::Rgb background, common::Rgb text);
    void setBackground(common::Rgb background);

private:
    void write(QTextCursor& cursor, const net::ChatLine& line);
    void insertLine(const net::ChatLine& line);
    void removeLastBlocks(int count);
    void replaceBlock(int blockNumber, const net::ChatLine& line);
    const QTextCharFormat& format(const net::ChatSpan& span);

    QTextCharFormat m_base;
    // The feed's lines as drawn, the last lines of the log.
    QVector<net::ChatLine> m_feed;
    bool m_fresh = true;  // the document's only block is still unused
    // A feed draws in a handful of formats; each is made once.
    struct CachedFormat
    {
        quint32 key;
        QTextCharFormat format;
    };
    QVector<CachedFormat> m_formats;
};

// The colour of a palette value for a widget.
QColor toColor(common::Rgb c);

}  // namespace net_ui
