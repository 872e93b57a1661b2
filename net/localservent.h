// LocalServent: the small chat server of connection mode 2 (ServerSocket1): reads its clients' lines, relays them, greets with a banner.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "common/clock.h"
#include "net/connection.h"
#include "net/loglimiter.h"
#include "net/settings.h"

class QTcpServer;

namespace net {

class ChatRing;
class ChatSender;

// The program's own client (Connection) is one of the clients: the banner and the
// nickname announcement go out through it and come back in as lines to relay.
// Clients may write the client form of a line (seven fields) or the servent form
// (five fields, channel first); every line is relayed as the eight-field line a
// terminal's dispatcher reads, with a message number of this server's own.
class LocalServent : public QObject, public LocalServer
{
    Q_OBJECT
public:
    LocalServent(Connection& own, ChatSender& sender, ChatRing& ring, const Identity& identity,
                 const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);
    ~LocalServent() override;

    // LocalServer
    bool isActive() const override;
    bool open(quint16 port, QString& error) override;
    void close() override;

    QTcpServer* ServerSocket1() const { return m_server; }
    quint16 serverPort() const;
    // Connections that are open, in accept order.
    int clientCount() const;

    // The banner timer: the main window's TimerChat when it has one, else its own.
    void useTimer(QTimer* timer);
    QTimer* TimerChat() const { return m_timer; }
    quint8 BannerStep = 0;  // 0 idle, 1..8 the banner line sent next
    void TimerChatTimer();
    // The eight lines of the welcome banner.
    static const QStringList& bannerLines();

    // A client was accepted: the banner starts and the nickname goes out.
    void ServerSocket1ClientConnect();
    // One line from a client. Malformed lines raise common::Error (RangeError for a
    // lifetime letter outside "A".."M" or one that does not fit 16 bits).
    void ServerSocket1ClientRead(const QByteArray& line);

    // The lines of ChatLog, for "#getlog".
    void setLogSource(std::function<QStringList()> source) { m_logSource = std::move(source); }

    // Seconds of a lifetime class, the third type letter "A".."M"; other letters raise common::RangeError.
    static quint32 lifetimeOf(QChar letter);
    // Bytes a client may leave unread before it is let go.
    static constexpr qint64 kUnreadCap = 4 * 1024 * 1024;

signals:
    void logLine(const QString& line);  // ChatLog
    void consoleLine(const QString& line);  // the console CON
    void chatLogScrollRequested();

private:
    class Client;
    friend class Client;

    void accept();
    void clientMessage(Client* client, const QByteArray& message);
    void clientGone(quint64 id);
    void sendTo(Client* client, const QByteArray& bytes);
    void sendAll(const QByteArray& bytes);
    Client* lastClient() const;
    void receivedError(const QString& text);

    Connection& m_own;
    ChatSender& m_sender;
    ChatRing& m_ring;
    const Identity& m_identity;
    const common::Clock& m_clock;
    QTcpServer* m_server;
    QPointer<QTimer> m_timer;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::function<QStringList()> m_logSource;
    quint32 m_number = 0;
    quint64 m_lastId = 0;
    LogLimiter m_errors;
};

}  // namespace net
