// ChatSender: building and sending the user's chat lines.
#include "net/chatsender.h"

#include <QRandomGenerator>

#include "common/dates.h"
#include "net/chatdata.h"
#include "net/chatstore.h"
#include "net/connection.h"
#include "net/toneplayer.h"

namespace net {

ChatSender::ChatSender(Connection& connection, ChatStore& chat, const Identity& identity, const common::Clock& clock,
                       QObject* parent)
    : QObject(parent), m_connection(connection), m_chat(chat), m_identity(identity), m_clock(clock)
{ }

// The type is two characters: 'S' when the text starts with '#', otherwise 'M', followed by 'C'
// when Encrypted is set or 'x' when it is not. Mode 2 then overrides both, so hash-block traffic
// always goes as "Hx" on channel 1, whatever the current channel.
OutgoingLine ChatSender::compose(const QString& text, int mode) const
{
    OutgoingLine line;
    line.type = QString(text.startsWith(QLatin1Char('#')) ? QLatin1Char('S') : QLatin1Char('M'))
        + (Encrypted ? QLatin1Char('C') : QLatin1Char('x'));
    line.channel = m_chat.CurrentChannel;
    line.ttl = TtlSeconds;
    if (mode == 2) {
        line.type = QStringLiteral("Hx");
        line.channel = 1;
    }
    line.senderId = m_identity.UserId;
    line.senderName = m_identity.SenderName.isEmpty() ? QStringLiteral("Nekto") : m_identity.SenderName;
    // The timestamp text is cut to its first 20 characters before it goes into the line.
    line.time = common::timeStampText(m_clock.now()).left(20);
    line.text = text;
    return line;
}

bool ChatSender::SendChatMessage(const QString& text, int mode)
{
    if (!m_connection.isActive() || text.isEmpty())
        return false;
    if (text.startsWith(QLatin1Char('#'))) {
        // The command word is the text up to the first space, cut to 16 characters; "#cls all"
        // gives "#cls". Only listed words raise the local signals, and the line is sent in every
        // case.
        const QString word = text.section(QLatin1Char(' '), 0, 0).left(16);
        if (chatCommands().contains(word)) {
            if (word == QLatin1String("#cls"))
                emit logClearRequested();
            else if (word == QLatin1String("#hashsblock"))
                emit hashBlockPositionReset();
        }
    }
    // Returns false when the connection dropped or write accepted fewer bytes than the built line.
    return m_connection.send(buildChatLine(compose(text, mode)));
}

void ChatSender::post(const QString& text)
{
    if (m_connection.isActive())
        SendChatMessage(text, 1);
    else
        emit logLine(QStringLiteral("offline >") + text);
}

void ChatSender::Button9Click()
{
    if (!m_tones)
        return;
    // Each of the 100 tones gets 800 plus 100 times a random 0..7, so a frequency between 800 and
    // 1500.
    for (int i = 0; i < 100; ++i)
        m_tones->play(800 + 100 * static_cast<int>(QRandomGenerator::global()->bounded(8)), 8, 50);
}

}  // namespace net
