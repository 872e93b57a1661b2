// Network: wiring of the network objects.
#include "net/network.h"

#include <QHostAddress>

#include "common/guard.h"
#include "common/paths.h"

namespace net {

// Members are built in declaration order, which this list follows: the dispatcher takes references
// to the chat, peer and transfer objects and to m_settings made before it, and the framer feeds
// the dispatcher.
Network::Network(platform::SoundOutput& sound, const Identity& identity, const common::Clock& clock, QObject* parent)
    : QObject(parent),
      m_identity(identity),
      m_clock(clock),
      m_tones(std::make_unique<TonePlayer>(sound)),
      m_chat(new ChatStore(clock, this)),
      m_peers(new PeerTables(clock, this)),
      m_transfers(new TransferReceiver(clock, this)),
      m_dispatcher(new Dispatcher(*m_chat, *m_peers, *m_transfers, identity, m_settings, clock, this)),
      m_framer(std::make_unique<StreamFramer>(*m_dispatcher)),
      m_connection(new Connection(m_settings, identity, clock, this)),
      m_sender(new ChatSender(*m_connection, *m_chat, identity, clock, this)),
      m_debug(new DebugSender(this)),
      m_local(new LocalServent(*m_connection, *m_sender, m_chat->ring(), identity, clock, this)),
      m_ring(new ServentRing(this)),
      m_tailTimer(new QTimer(this))
{
    m_connection->setLocalServer(m_local);
    connect(m_connection, &Connection::connectedSteps, m_ring, &ServentRing::clearVirtualPeers);
    // An announcement recorded in modes 1 and 3 redraws the ring with its names.
    connect(m_peers, &PeerTables::peerAnnounced, m_ring, [this] {
        m_ring->showNames();
        m_ring->RebuildVirtualPeers();
    });

    m_peers->setTonePlayer(m_tones.get());
    m_dispatcher->setTonePlayer(m_tones.get());
    m_sender->setTonePlayer(m_tones.get());

    // Single shot and restarted by each chunk that leaves a tail, it fires only after kTailWaitMs
    // with no further bytes.
    m_tailTimer->setSingleShot(true);
    m_tailTimer->setInterval(kTailWaitMs);
    connect(m_tailTimer, &QTimer::timeout, this, common::guarded(this, &Network::tailTimeout));

    // Messages that the dispatcher and the transfer receiver ask to send all go out on the one
    // connection.
    auto send = [this](const QByteArray& message) { m_connection->send(message); };
    connect(m_dispatcher, &Dispatcher::sendRequested, this, send);
    connect(m_transfers, &TransferReceiver::sendRequested, this, send);
    connect(m_connection, &Connection::bytesReceived, this, common::guarded(this, &Network::received));
    // The framer is reset on each new connection as well as on disconnect.
    connect(m_connection, &Connection::connected, this, [this] { m_framer->reset(); });
    connect(m_connection, &Connection::disconnected, this, common::guarded(this, &Network::connectionDown));
    connect(m_connection, &Connection::nodeTableResetRequested, m_peers, &PeerTables::ResetNodeTable);
    connect(m_transfers, &TransferReceiver::abandoned, this, [this] { m_framer->abandonTransfer(); });

    connect(m_connection, &Connection::logLine, this, &Network::logLine);
    connect(m_dispatcher, &Dispatcher::logLine, this, &Network::logLine);
    connect(m_dispatcher, &Dispatcher::localLine, this, &Network::localLine);
    connect(m_transfers, &TransferReceiver::logLine, this, &Network::logLine);
    connect(m_sender, &ChatSender::logLine, this, &Network::logLine);
    connect(m_debug, &DebugSender::logLine, this, &Network::logLine);
    connect(m_local, &LocalServent::logLine, this, &Network::logLine);
}

Network::~Network()
{
    // The tone player is a unique_ptr member, destroyed right after this body and before QObject's
    // destructor deletes the children that point to it, so their pointers are cleared here; the
    // connection is closed first.
    m_connection->closeForShutdown();
    m_connection->setLocalServer(nullptr);
    // The tones stop before the objects that queue them go.
    m_peers->setTonePlayer(nullptr);
    m_dispatcher->setTonePlayer(nullptr);
    m_sender->setTonePlayer(nullptr);
}

void Network::applyDefaults(const QString& baseAddress, quint16 basePort)
{
    // Each call starts from default settings, so nothing of an earlier call survives; an empty
    // address keeps the default base servent.
    m_settings = ConnectionSettings{};
    if (!baseAddress.isEmpty())
        m_settings.BaseServentAddress = baseAddress;
    m_settings.BaseServentPort = basePort;
    m_connection->ReconnectDelay = 10;
    m_connection->ReconnectCountdown = 10;
}

void Network::RequestProgramFile() { m_connection->send(wire::GetProgramFile); }

void Network::received(const QByteArray& bytes)
{
    // After every chunk the timer restarts while the framer holds an unfinished message and stops
    // once it holds none, so the wait counts from the last byte.
    m_framer->feed(bytes);
    if (m_framer->hasTail())
        m_tailTimer->start();
    else
        m_tailTimer->stop();
}

void Network::tailTimeout()
{
    // Stopped here too because tailTimeout is public and may be called while the timer is still
    // running.
    m_tailTimer->stop();
    m_framer->flushTail();
}

void Network::connectionDown()
{
    // A pending tail is dropped, not flushed: the timer stops, the transfer receiver abandons its
    // transfer, and then the framer is reset.
    m_tailTimer->stop();
    m_transfers->abandon(QStringLiteral("соединение разорвано"));
    m_framer->reset();
}

bool parseServentOption(const QString& value, QString& host, quint16& port)
{
    host = value.trimmed();
    port = 0;
    // "[v6]:port", "host:port", a bare IPv6 address, or a host alone.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // Example: "[::1]:8080" gives host "::1" and port 8080, "[::1]" gives port 0, and "[::1]x"
        // or a missing ']' fails.
        const QString rest = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            bool ok = false;
            const uint p = rest.mid(1).toUInt(&ok);
            if (!ok || p == 0 || p > 65535)
                return false;
            port = static_cast<quint16>(p);
        }
        return !host.isEmpty();
    }
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    // Only a single colon marks a port: "fe80::1" has two, so it stays whole as the host with port
    // 0, while "relay:57777" splits.
    if (colon >= 0 && host.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const uint p = host.mid(colon + 1).toUInt(&ok);
        // An empty, zero, non-numeric or over-65535 port fails the whole value.
        if (!ok || p == 0 || p > 65535)
            return false;
        port = static_cast<quint16>(p);
        host.truncate(colon);
    }
    // A host that is empty after the split or holds a space is refused.
    return !host.isEmpty() && !host.contains(QLatin1Char(' '));
}

}  // namespace net
