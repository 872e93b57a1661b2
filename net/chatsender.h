// ChatSender: the lines the user posts (SendChatMessage), with the chat commands' local effects.
#pragma once

#include <QObject>

#include "common/clock.h"
#include "net/protocol.h"
#include "net/settings.h"

namespace net {

class ChatStore;
class Connection;
class TonePlayer;

class ChatSender : public QObject
{
    Q_OBJECT
public:
    ChatSender(Connection& connection, ChatStore& chat, const Identity& identity,
               const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);

    void setTonePlayer(TonePlayer* tones) { m_tones = tones; }

    // "Шифрование" (SpeedButton39) and the TTL choice (ComboBox7).
    bool Encrypted = false;
    quint32 TtlSeconds = 0;

    // The line SendChatMessage sends for this text; mode 1 ordinary, 2 hash-block traffic.
    OutgoingLine compose(const QString& text, int mode) const;
    // Sends when the client is connected and the text is not empty; "#cls" and
    // "#hashsblock" also act locally. True when the line went out.
    bool SendChatMessage(const QString& text, int mode = 1);
    // The input box's Enter: sends, or shows "offline >" + text when not connected.
    void post(const QString& text);
    // Button9 "Вызов": a hundred short random tones, nothing sent.
    void Button9Click();
    // Button10 "Вызооов".
    void Button10Click() { SendChatMessage(QStringLiteral("#beeep"), 1); }

signals:
    void logLine(const QString& line);
    // "#cls": the chat log is cleared.
    void logClearRequested();
    // "#hashsblock": the hash-block upload starts again at position 1.
    void hashBlockPositionReset();

private:
    Connection& m_connection;
    ChatStore& m_chat;
    const Identity& m_identity;
    const common::Clock& m_clock;
    TonePlayer* m_tones = nullptr;
};

}  // namespace net
