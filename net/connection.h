// Connection: the socket to the servent (ClientSocket1), where to connect, reconnection with back-off, the indicator.
#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "common/clock.h"
#include "net/settings.h"

class QTcpSocket;
class QTimer;

namespace net {

// What the connection indicator Panel40 shows.
struct Indicator
{
    QString caption = QStringLiteral("off line");
    int fontSize = 10;
    bool bold = false;
    bool operator==(const Indicator&) const = default;
};

// The local chat server of mode 2; the servent side provides it.
class LocalServer
{
public:
    virtual ~LocalServer() = default;
    virtual bool isActive() const = 0;
    // Listens on `port`; false (with why) when it cannot.
    virtual bool open(quint16 port, QString& error) = 0;
    virtual void close() = 0;
};

class Connection : public QObject
{
    Q_OBJECT
public:
    Connection(ConnectionSettings& settings, const Identity& identity,
               const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);
    ~Connection() override;

    // The reconnect timer: the main window's Timer4connect when it has one,
    // otherwise the connection's own. Enabled at start: the first attempt comes
    // after the initial countdown.
    void useTimer(QTimer* timer);
    QTimer* Timer4connect() const { return m_timer; }
    void setLocalServer(LocalServer* server) { m_localServer = server; }

    QTcpSocket* ClientSocket1() const { return m_socket; }
    bool isActive() const;
    // Sends one whole message in one write; false when not connected.
    bool send(const QByteArray& message);

    quint32 ReconnectDelay = 10;
    quint32 ReconnectCountdown = 10;

    void StartNetwork();
    void GoOffline();
    // At shutdown: closes the socket without the lost-connection steps.
    void closeForShutdown();
    // One tick of the reconnect countdown.
    void Timer4connectTimer();
    // The Connect toggle SpeedButton90 pressed down or released.
    void setConnectDown(bool down);
    bool connectDown() const { return m_connectDown; }
    QString connectCaption() const { return m_connectDown ? QStringLiteral("Connect") : QStringLiteral("Disconnect"); }
    const Indicator& indicator() const { return m_indicator; }

    // "[" + time + "]" prefixes and the time stamp text of messages.
    QString timeStamp() const;

    // The error code shown for a failed connect (the platform's socket codes).
    static int errorCode(QAbstractSocket::SocketError error);

signals:
    void logLine(const QString& line);  // ChatLog
    void indicatorChanged(const net::Indicator& indicator);
    void connectToggled(bool down);
    void bytesReceived(const QByteArray& bytes);
    // The connection is up, before the greeting goes out: the servent ring sets its
    // virtual peer count to 0 and the chat view shows channel 1 (row 1 of its grid).
    void connectedSteps();
    void connected();
    // The connection went down (lost or closed); transfers in progress end.
    void disconnected();
    // The countdown reached 0 and a connection attempt started: mining restarts
    // generation when its button is down.
    void reconnectAttempted();
    // Connect was released: mining switches generation off and disables its button.
    void connectReleased();
    // Connect was released: the node table goes offline.
    void nodeTableResetRequested();

private:
    void setIndicator(const QString& caption, int fontSize, bool bold);
    void setCaption(const QString& caption);
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onStateChanged(QAbstractSocket::SocketState state);
    void onReadyRead();

    ConnectionSettings& m_settings;
    const Identity& m_identity;
    const common::Clock& m_clock;
    QTcpSocket* m_socket = nullptr;
    QPointer<QTimer> m_timer;
    LocalServer* m_localServer = nullptr;
    Indicator m_indicator;
    bool m_connectDown = true;
    bool m_wasConnected = false;
    QString m_address;  // the address the client has
};

// The plain debug sender TcpClient1 to "localhost" port 4443.
class DebugSender : public QObject
{
    Q_OBJECT
public:
    explicit DebugSender(QObject* parent = nullptr);

    QTcpSocket* TcpClient1() const { return m_socket; }
    QString RemoteHost = QStringLiteral("localhost");
    quint16 RemotePort = 4443;

    // Button12 "коннект": disconnect when connected, else (re)open.
    void Button12Click();
    // Button6 "Строка": sends the text (the first line of the input box) with a report in ChatLog.
    void Button6Click(const QString& firstLine);

signals:
    void logLine(const QString& line);

private:
    QTcpSocket* m_socket = nullptr;
};

}  // namespace net
