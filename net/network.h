// Network: the network half assembled: socket -> framer -> dispatcher -> chat, peers, transfers.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "common/clock.h"
#include "net/chatsender.h"
#include "net/chatstore.h"
#include "net/connection.h"
#include "net/dispatcher.h"
#include "net/localservent.h"
#include "net/peertables.h"
#include "net/serventring.h"
#include "net/settings.h"
#include "net/streamframer.h"
#include "net/toneplayer.h"
#include "net/transfer.h"

namespace knowledge {
class InfoblockTable;
}
namespace platform {
class SoundOutput;
}

namespace net {

// Owns every network object and wires them; the main window owns one and
// connects the signals that reach other tabs. The identity is the main window's.
class Network : public QObject
{
    Q_OBJECT
public:
    Network(platform::SoundOutput& sound, const Identity& identity, const common::Clock& clock = common::systemClock(),
            QObject* parent = nullptr);
    ~Network() override;

    ConnectionSettings& settings() { return m_settings; }
    Connection& connection() { return *m_connection; }
    StreamFramer& framer() { return *m_framer; }
    Dispatcher& dispatcher() { return *m_dispatcher; }
    ChatStore& chat() { return *m_chat; }
    PeerTables& peers() { return *m_peers; }
    TransferReceiver& transfers() { return *m_transfers; }
    ChatSender& sender() { return *m_sender; }
    DebugSender& debugSender() { return *m_debug; }
    TonePlayer& tones() { return *m_tones; }
    // The local chat server of mode 2 and the servent ring picture's peers.
    LocalServent& localServent() { return *m_local; }
    ServentRing& ring() { return *m_ring; }
    const common::Clock& clock() const { return m_clock; }

    void setInfoblockTable(knowledge::InfoblockTable* table) { m_transfers->setInfoblockTable(table); }

    // The start-up defaults: base servent, port 57777, back-off 10, local servent
    // "127.0.0.1", mode 1. An address given on the command line replaces the base servent.
    void applyDefaults(const QString& baseAddress = QString(), quint16 basePort = 0);
    // BitBtn2 "Загрузить НОВЫЙ EXE файл".
    void RequestProgramFile();

    // An unfinished message waits this long for the rest of its bytes.
    static constexpr int kTailWaitMs = 3000;
    QTimer* tailTimer() const { return m_tailTimer; }
    void tailTimeout();

signals:
    // Every line the network writes to ChatLog; local ("L") lines in green.
    void logLine(const QString& line);
    void localLine(const QString& line);

private:
    void received(const QByteArray& bytes);
    void connectionDown();

    ConnectionSettings m_settings;
    const Identity& m_identity;
    const common::Clock& m_clock;
    std::unique_ptr<TonePlayer> m_tones;
    ChatStore* m_chat;
    PeerTables* m_peers;
    TransferReceiver* m_transfers;
    Dispatcher* m_dispatcher;
    std::unique_ptr<StreamFramer> m_framer;
    Connection* m_connection;
    ChatSender* m_sender;
    DebugSender* m_debug;
    LocalServent* m_local;
    ServentRing* m_ring;
    QTimer* m_tailTimer;
};

// "HOST[:PORT]" of the command line's --servent; false when it does not read.
bool parseServentOption(const QString& value, QString& host, quint16& port);

}  // namespace net
