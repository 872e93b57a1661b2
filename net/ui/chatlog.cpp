// ChatLog: the chat tab's read-only log.
#include "net/ui/chatlog.h"

#include <QTextCharFormat>

namespace net_ui {

ChatLog::ChatLog(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ChatLog"));
    setReadOnly(true);
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void ChatLog::appendLine(const QString& line) { appendPlainText(line); }

void ChatLog::appendLocalLine(const QString& line)
{
    QTextCharFormat green;
    green.setForeground(QColor(0, 128, 0));
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        c.insertBlock();
    c.insertText(line, green);
    // The next plain line starts with the default colour again.
    c.setCharFormat(QTextCharFormat());
}

}  // namespace net_ui
