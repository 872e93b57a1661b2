// Dispatcher: the client protocol's received messages.
#include "net/dispatcher.h"

#include "common/errors.h"
#include "common/texts.h"
#include "net/chatstore.h"
#include "net/peertables.h"
#include "net/toneplayer.h"
#include "net/transfer.h"

namespace net {
namespace {

bool startsWith(const QString& text, const char* prefix) { return text.startsWith(QLatin1String(prefix)); }

}  // namespace

Dispatcher::Dispatcher(ChatStore& chat, PeerTables& peers, TransferReceiver& transfers, const Identity& identity,
                       const ConnectionSettings& settings, const common::Clock& clock, QObject* parent)
    : QObject(parent),
      m_chat(chat),
      m_peers(peers),
      m_transfers(transfers),
      m_identity(identity),
      m_settings(settings),
      m_clock(clock),
      m_summaryTimer(new QTimer(this))
{
    // The timer fires once, one second after the first error left out of a window, and then logs
    // how many errors were left out in all.
    m_summaryTimer->setSingleShot(true);
    m_summaryTimer->setInterval(1000);
    connect(m_summaryTimer, &QTimer::timeout, this, [this] { flushErrorSummary(); });
    // Transfers the receiver refuses go through the same per-second limit as errors thrown while
    // reading a message.
    connect(&m_transfers, &TransferReceiver::refused, this, &Dispatcher::receivedError);
}

void Dispatcher::frameMessage(QByteArrayView message)
{
    // OnClientRead needs an owning array, so the view is copied. Any std::exception thrown while
    // the message is read ends up here, so a bad message is dropped and logged while later
    // messages are still read.
    const QByteArray bytes = message.toByteArray();
    try {
        OnClientRead(bytes);
    } catch (const std::exception& e) {
        receivedError(common::errorText(e));
    }
}

// Transfer frames go straight to the receiver, which reports its refusals through the refused
// signal connected in the constructor.
void Dispatcher::frameTransferStart(const TransferHeader& header) { m_transfers.start(header); }

void Dispatcher::frameTransferData(QByteArrayView bytes) { m_transfers.data(bytes); }

void Dispatcher::frameTransferEnd() { m_transfers.finish(); }

void Dispatcher::frameHeaderRefused(const QByteArray& header, const QString& reason)
{
    // Only the first 64 bytes of the header are decoded from CP1251 for the log line.
    receivedError(QStringLiteral("заголовок передачи '") + common::fromCp1251(header.left(64)) + QStringLiteral("': ")
                  + reason);
}

void Dispatcher::OnClientRead(const QByteArray& message)
{
    if (message.isEmpty())
        return;
    // An infoblock offer is always accepted at once, with no question to the user.
    if (message.startsWith(wire::InfoblockOffer)) {
        emit sendRequested(wire::AcceptInfoblock);
        return;
    }
    // A file or infoblock header that arrives here as a plain message is an error. The throw is
    // caught in frameMessage and logged.
    if (message.startsWith(wire::FileHeader) || message.startsWith(wire::InfoblockHeader))
        throw common::ConvertError(QStringLiteral("неполный заголовок передачи '")
                                   + common::fromCp1251(message.left(64)) + QLatin1Char('\''));
    if (message == wire::End)
        return;  // a completed download has already let go of everything
    if (message == wire::HashBlockOk) {
        emit hashBlockAccepted();
        return;
    }
    // A line of a servent's answer to "#getlog": the text of its log and CR LF, no fields.
    if (message.endsWith("\r\n") && !message.contains('\t')) {
        // chopped(2) removes the CR LF before the line is decoded from CP1251.
        emit logLine(common::fromCp1251(message.chopped(2)));
        return;
    }
    // Any other message is a relayed chat line in CP1251.
    dispatchChatLine(common::fromCp1251(message));
}

void Dispatcher::dispatchChatLine(const QString& message)
{
    const ReceivedLine line = splitRelayedLine(message);
    // The number is recorded for every relayed line, commands included, before any early return.
    m_lastNumber = line.number;
    const QString& text = line.text;
    const QChar blank = QLatin1Char(' ');
    // Field 1 of the blank-separated text is the command word. Commands that take an argument read
    // it as field 2.
    const QString word = common::GetField(text, blank, 1);
    const bool peerTab = text == QLatin1String("#clpeerstab");
    const bool addPeer = word == QLatin1String("#addpeer");

    // Store phase.
    if (m_settings.storesLines() && !peerTab && !addPeer) {
        // With storing on, a local line only goes to localLine: it is neither stored nor read as a
        // command. With storing off, it falls through and is shown like any other line.
        if (line.local()) {
            emit localLine(text);
            return;
        }
        m_chat.StoreReceivedLine(line);
    }

    // Command phase.
    if (peerTab) {
        // "#clpeerstab" ends here, so it is never shown.
        m_peers.clearNodeCount();
        return;
    }
    if (word == QLatin1String("#regkey"))
        emit registrationKey(common::GetField(text, blank, 2));
    else if (word == QLatin1String("#keysok"))
        emit keysAccepted();
    else if (word == QLatin1String("#curklaster")) {
        const QString n = common::GetField(text, blank, 2);
        // "#curklaster" with no number is dropped silently. A non-numeric number makes toUInt32
        // throw, and the message is logged as an error.
        if (n.isEmpty())
            return;
        emit clusterAssigned(toUInt32(n, QStringLiteral("кластер")));
    } else if (addPeer) {
        // When peers are recorded, the line ends here. Otherwise it falls through and is shown.
        // "#regkey", "#keysok" and "#curklaster" always fall through after their signal.
        m_peers.announce(parseAnnouncement(text), m_settings.recordsPeers());
        if (m_settings.recordsPeers())
            return;
    }
    // "/sound2" must be tested before "/sound", because "/sound" is also a prefix of "/sound2". In
    // the other order both would play the short tune.
    if (startsWith(text, "/sound2")) {
        // This plays 20 rounds of a 1000 Hz and a 2000 Hz tone, 100 ms each, with the volume
        // rising from 81 to 100.
        for (int i = 1; i <= 20; ++i) {
            playTone(1000, 100, 80 + i);
            playTone(2000, 100, 80 + i);
        }
        return;
    }
    if (startsWith(text, "/sound")) {
        // This plays four rounds of 500, 1000 and 1500 Hz at 12 ms each, at volumes 68, 76, 84 and
        // 92.
        for (int i = 1; i <= 4; ++i)
            for (int f : {500, 1000, 1500})
                playTone(f, 12, 60 + 8 * i);
        return;
    }
    // These commands are honoured only on system lines. From other senders the same text is just
    // shown.
    if (line.system()) {
        if (startsWith(text, "#getnickname")) {
            emit sendRequested(nicknameReply(m_identity.Nickname, m_identity.OwnColourIndex));
            return;
        }
        if (startsWith(text, "#version")) {
            // "#version" is eight characters long, so mid(9) skips the word and the blank after
            // it.
            emit buildText(text.mid(9));
            return;
        }
        if (startsWith(text, "#klasters ")) {
            // "#klasters " is ten characters long, so the prefix and one last character are
            // dropped. For "#klasters 1 2 3;" (16 characters), mid(10, 5) gives "1 2 3".
            const QString list = text.mid(10, text.size() - 11);
            emit logLine(list);
            emit clusterList(list);
            return;
        }
    }
    // Every line not consumed above is shown, including command lines that fell through.
    emit showReceivedLine(line);
}

void Dispatcher::playTone(int frequency, int durationMs, int volume)
{
    // With no tone player set, the sounds are skipped silently.
    if (m_tones)
        m_tones->play(frequency, durationMs, volume);
}

void Dispatcher::receivedError(const QString& text)
{
    const QDateTime now = m_clock.now();
    // A new one-second window opens on the first error ever, after 1000 ms, or when the clock has
    // gone back. The old window's summary is flushed first, so its count comes out before the new
    // lines.
    if (!m_windowStart.isValid() || m_windowStart.msecsTo(now) >= 1000 || m_windowStart.msecsTo(now) < 0) {
        flushErrorSummary();
        m_windowStart = now;
        m_linesInWindow = 0;
    }
    // With a limit of three, five errors within 200 ms give three log lines. Errors four and five
    // raise m_suppressed to 2, and one second later the timer logs that count.
    if (m_linesInWindow < kErrorLinesPerSecond) {
        ++m_linesInWindow;
        emit logLine(QStringLiteral("# Принятое сообщение отброшено: ") + text);
        return;
    }
    ++m_suppressed;
    // A running timer is not restarted, so the summary comes one second after the first error left
    // out, not the last.
    if (!m_summaryTimer->isActive())
        m_summaryTimer->start();
}

void Dispatcher::flushErrorSummary()
{
    // Stopping here also cancels a pending timeout when the flush comes from receivedError opening
    // a new window.
    m_summaryTimer->stop();
    if (m_suppressed == 0)
        return;
    emit logLine(QStringLiteral("# Отброшено ещё сообщений с ошибками: %1").arg(m_suppressed));
    m_suppressed = 0;
}

}  // namespace net
