// ChatLog: the chat tab's read-only log.
#include "net/ui/chatlog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "net/chatview.h"

namespace net_ui {

QColor toColor(common::Rgb c) { return QColor(c.r, c.g, c.b); }

ChatLog::ChatLog(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ChatLog"));
    setReadOnly(true);
    // Once the block count exceeds kMaxLines, the oldest blocks are dropped from the top.
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A log that only grows and shrinks at its ends keeps no undo history.
    document()->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Courier New"), kFontSize);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    // m_base is the format for lines without spans, and the base copied by format().
    m_base.setFont(font);
    m_base.setForeground(toColor(kTextGreen));
    setColours({0, 0, 0}, kTextGreen);
}

void ChatLog::setColours(common::Rgb background, common::Rgb text)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, toColor(background));
    p.setColor(QPalette::Text, toColor(text));
    setPalette(p);
    m_base.setForeground(toColor(text));
    // Cached formats were built from the old m_base, so they are dropped and rebuilt on use.
    m_formats.clear();
}

// Only the background changes, so cached formats stay valid.
void ChatLog::setBackground(common::Rgb background)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, toColor(background));
    setPalette(p);
}

void ChatLog::appendLine(const QString& line) { insertLine(net::ChatLine{{}, line}); }

void ChatLog::appendLocalLine(const QString& line)
{
    // A single span in green with pointSize 0, which keeps the base font size.
    insertLine(net::ChatLine{{{line, kTextGreen, 0, false, false}}, {}});
}

void ChatLog::appendChatLine(const net::ChatLine& line) { insertLine(line); }

const QTextCharFormat& ChatLog::format(const net::ChatSpan& s)
{
    // The key packs colour from bit 8 up, the size clamped to 0..63 in bits 2–7, bold in bit 1 and
    // italic in bit 0. For example, size 12 bold non-italic gives 12<<2 | 2 = 50 in the low byte.
    const quint32 key = (s.colour.colorRef() << 8) | (quint32(std::clamp(s.pointSize, 0, 63)) << 2) | (s.bold ? 2u : 0u)
        | (s.italic ? 1u : 0u);
    for (const CachedFormat& f : m_formats)
        if (f.key == key)
            return f.format;
    QTextCharFormat f = m_base;
    f.setForeground(toColor(s.colour));
    if (s.pointSize > 0)
        f.setFontPointSize(s.pointSize);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    m_formats.push_back({key, f});
    return m_formats.last().format;
}

void ChatLog::write(QTextCursor& c, const net::ChatLine& line)
{
    // Each piece carries its own format and the text is inserted as text, never as markup.
    if (line.spans.isEmpty()) {
        c.insertText(line.plain, m_base);
        return;
    }
    for (const net::ChatSpan& s : line.spans)
        c.insertText(s.text, format(s));
}

void ChatLog::insertLine(const net::ChatLine& line)
{
    QScrollBar* bar = verticalScrollBar();
    // Reading this before the edit leaves a reader who scrolled up where they were, and keeps the
    // view following the end otherwise.
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor c(document());
    c.beginEditBlock();
    const int feed = int(m_feed.size());
    // With a feed drawn at the bottom, the new line goes before the feed's first block so the feed
    // stays last. For example, with 10 blocks and 3 feed lines it is written at block 7, pushing
    // the feed down. If the feed no longer fits the document, it is forgotten.
    if (feed > 0 && feed <= blockCount()) {
        c.setPosition(document()->findBlockByNumber(blockCount() - feed).position());
        write(c, line);
        c.insertBlock(QTextBlockFormat(), m_base);
    } else {
        m_feed.clear();
        c.movePosition(QTextCursor::End);
        // While m_fresh is set, the document's single empty block is used, so no leading empty
        // line appears.
        if (!m_fresh)
            c.insertBlock(QTextBlockFormat(), m_base);
        m_fresh = false;
        write(c, line);
    }
    c.endEditBlock();
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ChatLog::showHistory(const QVector<net::ChatLine>& lines)
{
    // Painting is off during the inserts, so a long history repaints once.
    setUpdatesEnabled(false);
    for (const net::ChatLine& l : lines)
        insertLine(l);
    setUpdatesEnabled(true);
    viewport()->update();
}

void ChatLog::removeLastBlocks(int count)
{
    if (count <= 0)
        return;
    QTextCursor c(document());
    // Removing everything leaves one empty block, which m_fresh marks as reusable.
    if (count >= blockCount()) {
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        m_fresh = true;
        return;
    }
    const QTextBlock keep = document()->findBlockByNumber(blockCount() - count - 1);
    // The selection starts at the end of the last kept block's text, so the separators go with the
    // removed blocks. For example, with 10 blocks and count 3 it starts after block 6, leaving 7
    // blocks.
    c.setPosition(keep.position() + keep.length() - 1);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void ChatLog::replaceBlock(int blockNumber, const net::ChatLine& line)
{
    const QTextBlock b = document()->findBlockByNumber(blockNumber);
    QTextCursor c(document());
    c.setPosition(b.position());
    // Only the block's text is selected, without its terminator, so the block count stays the
    // same.
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    write(c, line);
}

void ChatLog::renderFeed(const QVector<net::ChatLine>& pushedOut, const QVector<net::ChatLine>& feed)
{
    QTextCursor edit(document());
    edit.beginEditBlock();
    // Each pass removes the first kTrimLines blocks, until at most kTrimAbove remain.
    while (blockCount() > kTrimAbove) {
        QTextCursor c(document());
        c.setPosition(document()->findBlockByNumber(kTrimLines).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    // The log ends with the feed drawn before; it is to end with the lines that left the feed
    // and the feed now. Only the lines that look different are drawn again: the document is the
    // same as when the whole tail is drawn anew, and usually two or three lines change.
    const QVector<net::ChatLine> tail = pushedOut + feed;
    if (document()->isEmpty())
        m_fresh = true;
    // A log emptied behind the feed's back holds nothing of it.
    const int drawn = m_feed.size() <= blockCount() && !m_fresh ? int(m_feed.size()) : 0;
    const int first = blockCount() - drawn;
    const int common = std::min(drawn, int(tail.size()));
    // For example, with 3 feed lines drawn and a tail of 1 pushed-out line plus 3 feed lines, the
    // 3 drawn blocks are compared with the first 3 tail lines and one block is appended.
    for (int i = 0; i < common; ++i)
        if (!(m_feed[i] == tail[i]))
            replaceBlock(first + i, tail[i]);
    // A tail shorter than what was drawn loses its extra blocks from the end.
    if (drawn > tail.size())
        removeLastBlocks(drawn - int(tail.size()));
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    for (qsizetype i = common; i < tail.size(); ++i) {
        if (!m_fresh)
            c.insertBlock(QTextBlockFormat(), m_base);
        m_fresh = false;
        write(c, tail[i]);
    }
    edit.endEditBlock();
    // Only the feed is remembered, so pushed-out lines become ordinary log lines that later calls
    // leave alone.
    m_feed = feed;
    scrollToEnd();
}

void ChatLog::clearLog()
{
    clear();
    // Forgetting the feed makes the next renderFeed() draw it from scratch.
    m_feed.clear();
    m_fresh = true;
}

bool ChatLog::markText(const QString& lineText, int from, int length)
{
    QList<QTextEdit::ExtraSelection> marks;
    // The search runs backward from the document's end and is case-sensitive, so the last
    // occurrence is found. An empty lineText matches nothing.
    const QTextCursor found = lineText.isEmpty()
        ? QTextCursor()
        : document()->find(lineText, document()->characterCount() - 1,
                           QTextDocument::FindBackward | QTextDocument::FindCaseSensitively);
    if (!found.isNull()) {
        QTextEdit::ExtraSelection line;
        line.cursor = found;
        line.cursor.clearSelection();
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.format.setBackground(QColor(64, 64, 64));
        marks << line;
        QTextEdit::ExtraSelection match;
        match.cursor = found;
        // from is clamped to 0..lineText size, a negative length counts as 0, and the end is
        // capped at the match. For example, "hello world" with from 6 and length 10 marks "world".
        const int start = found.selectionStart() + std::clamp(from, 0, int(lineText.size()));
        match.cursor.setPosition(start);
        match.cursor.setPosition(std::min(start + std::max(length, 0), found.selectionEnd()), QTextCursor::KeepAnchor);
        match.format.setBackground(QColor(255, 220, 0));
        match.format.setForeground(QColor(0, 0, 0));
        marks << match;
        QTextCursor at = found;
        at.setPosition(found.selectionStart());
        setTextCursor(at);
        centerCursor();
    }
    // With no match the list is empty, which removes earlier marks.
    setExtraSelections(marks);
    return !found.isNull();
}

void ChatLog::scrollToEnd()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

}  // namespace net_ui
