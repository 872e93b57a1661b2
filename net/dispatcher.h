// Dispatcher: what each message from the servent means (OnClientRead), in the protocol's order.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include "common/clock.h"
#include "net/protocol.h"
#include "net/settings.h"
#include "net/streamframer.h"

namespace net {

class ChatStore;
class PeerTables;
class TransferReceiver;
class TonePlayer;

// Receives framed messages and hands them to the chat store, the peer tables and
// the transfers; whatever belongs to other parts of the program leaves as a signal.
// An error caused by received data drops that message and becomes one log line;
// at most kErrorLinesPerSecond such lines a second, the rest counted in one summary.
class Dispatcher : public QObject, public FramerSink
{
    Q_OBJECT
public:
    Dispatcher(ChatStore& chat, PeerTables& peers, TransferReceiver& transfers, const Identity& identity,
               const ConnectionSettings& settings, const common::Clock& clock = common::systemClock(),
               QObject* parent = nullptr);

    void setTonePlayer(TonePlayer* tones) { m_tones = tones; }

    // One complete message (normally from the framer).
    void OnClientRead(const QByteArray& message);

    // The last message number of a relayed line (the hash-block upload reads it).
    quint32 lastMessageNumber() const { return m_lastNumber; }

    // The summary timer's handler: says how many error lines were left out.
    void flushErrorSummary();
    QTimer* errorSummaryTimer() const { return m_summaryTimer; }
    static constexpr int kErrorLinesPerSecond = 3;

    // FramerSink
    void frameMessage(QByteArrayView message) override;
    void frameTransferStart(const TransferHeader& header) override;
    void frameTransferData(QByteArrayView bytes) override;
    void frameTransferEnd() override;
    void frameHeaderRefused(const QByteArray& header, const QString& reason) override;

signals:
    void sendRequested(const QByteArray& message);
    // A line for ChatLog, and a "L" line shown in green.
    void logLine(const QString& line);
    void localLine(const QString& line);
    // A relayed line to show (the chat view decides how; a "m" line is quiet).
    void showReceivedLine(const net::ReceivedLine& line);
    // "#regkey" code: the registration window takes it.
    void registrationKey(const QString& code);
    // "#keysok": the hash-generation log says "Server: Keys set ok".
    void keysAccepted();
    // "#curklaster" n: mining moves to cluster n.
    void clusterAssigned(quint32 cluster);
    // "#hashsblock_ok": the hash-block upload may start.
    void hashBlockAccepted();
    // "#version" build: the build field shows it.
    void buildText(const QString& build);
    // "#klasters " list: also goes to the channel memo.
    void clusterList(const QString& list);

private:
    void dispatchChatLine(const QString& message);
    void receivedError(const QString& text);
    void playTone(int frequency, int durationMs, int volume);

    ChatStore& m_chat;
    PeerTables& m_peers;
    TransferReceiver& m_transfers;
    const Identity& m_identity;
    const ConnectionSettings& m_settings;
    const common::Clock& m_clock;
    TonePlayer* m_tones = nullptr;
    quint32 m_lastNumber = 0;

    QTimer* m_summaryTimer = nullptr;
    QDateTime m_windowStart;
    int m_linesInWindow = 0;
    int m_suppressed = 0;
};

}  // namespace net
