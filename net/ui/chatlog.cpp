// ChatLog: the chat tab's read-only log.
#include "net/ui/chatlog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>

namespace net_ui {

ChatLog::ChatLog(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ChatLog"));
    setReadOnly(true);
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void ChatLog::appendLine(const QString& line) { append(line, QTextCharFormat()); }

void ChatLog::appendLocalLine(const QString& line)
{
    QTextCharFormat green;
    green.setForeground(QColor(0, 128, 0));
    append(line, green);
}

void ChatLog::append(const QString& line, const QTextCharFormat& format)
{
    // Each line carries its own format, so a coloured line never colours the next.
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        c.insertBlock(QTextBlockFormat(), format);
    c.insertText(line, format);
    if (atEnd)
        bar->setValue(bar->maximum());
}

}  // namespace net_ui
