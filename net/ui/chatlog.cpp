// ChatLog: the chat tab's read-only log.
#include "net/ui/chatlog.h"

#include <QScrollBar>
#include <QTextBlock>

#include "net/chatview.h"

namespace net_ui {

QColor toColor(common::Rgb c) { return QColor(c.r, c.g, c.b); }

ChatLog::ChatLog(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ChatLog"));
    setReadOnly(true);
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A log that only grows and shrinks at its ends keeps no undo history.
    document()->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Courier New"), kFontSize);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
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
}

void ChatLog::setBackground(common::Rgb background)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, toColor(background));
    setPalette(p);
}

void ChatLog::appendLine(const QString& line) { insertLine(net::ChatLine{{}, line}); }

void ChatLog::appendLocalLine(const QString& line)
{
    insertLine(net::ChatLine{{{line, kTextGreen, 0, false, false}}, {}});
}

void ChatLog::appendChatLine(const net::ChatLine& line) { insertLine(line); }

void ChatLog::write(QTextCursor& c, const net::ChatLine& line)
{
    // Each piece carries its own format and the text is inserted as text, never as markup.
    if (line.spans.isEmpty()) {
        c.insertText(line.plain, m_base);
        return;
    }
    for (const net::ChatSpan& s : line.spans) {
        QTextCharFormat f = m_base;
        f.setForeground(toColor(s.colour));
        if (s.pointSize > 0)
            f.setFontPointSize(s.pointSize);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        c.insertText(s.text, f);
    }
}

void ChatLog::insertLine(const net::ChatLine& line)
{
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor c(document());
    if (m_feedBlocks > 0 && m_feedBlocks <= blockCount()) {
        c.setPosition(document()->findBlockByNumber(blockCount() - m_feedBlocks).position());
        write(c, line);
        c.insertBlock(QTextBlockFormat(), m_base);
    } else {
        m_feedBlocks = 0;
        c.movePosition(QTextCursor::End);
        if (!m_fresh)
            c.insertBlock(QTextBlockFormat(), m_base);
        m_fresh = false;
        write(c, line);
    }
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ChatLog::showHistory(const QVector<net::ChatLine>& lines)
{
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
    if (count >= blockCount()) {
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        m_fresh = true;
        return;
    }
    const QTextBlock keep = document()->findBlockByNumber(blockCount() - count - 1);
    c.setPosition(keep.position() + keep.length() - 1);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void ChatLog::renderFeed(const QVector<net::ChatLine>& lines, bool pushedOut)
{
    if (blockCount() > kTrimAbove) {
        QTextCursor c(document());
        c.setPosition(document()->findBlockByNumber(kTrimLines).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    const int drawn = std::min(m_feedBlocks, blockCount());
    removeLastBlocks(pushedOut && drawn > 0 ? drawn - 1 : drawn);
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    for (const net::ChatLine& l : lines) {
        if (!m_fresh)
            c.insertBlock(QTextBlockFormat(), m_base);
        m_fresh = false;
        write(c, l);
    }
    m_feedBlocks = int(lines.size());
    scrollToEnd();
}

void ChatLog::clearLog()
{
    clear();
    m_feedBlocks = 0;
    m_fresh = true;
}

void ChatLog::scrollToEnd()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

}  // namespace net_ui
