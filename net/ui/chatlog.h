// ChatLog: the chat tab's read-only log, one line per message.
#pragma once

#include <QPlainTextEdit>
#include <QTextCharFormat>

namespace net_ui {

class ChatLog : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ChatLog(QWidget* parent = nullptr);

    // Lines beyond this are dropped from the top, so a long session stays fast.
    static constexpr int kMaxLines = 20000;

    void appendLine(const QString& line);
    // A local announcement ("L" line), in green.
    void appendLocalLine(const QString& line);

private:
    void append(const QString& line, const QTextCharFormat& format);
};

}  // namespace net_ui
