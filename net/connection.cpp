// Connection: connecting, reconnecting and the indicator; the debug sender.
#include "net/connection.h"

#include <QTcpSocket>
#include <QTimer>

#include "common/dates.h"
#include "common/guard.h"
#include "common/texts.h"
#include "net/protocol.h"

namespace net {

Connection::Connection(ConnectionSettings& settings, const Identity& identity, const common::Clock& clock,
                       QObject* parent)
    : QObject(parent), m_settings(settings), m_identity(identity), m_clock(clock), m_socket(new QTcpSocket(this))
{
    m_socket->setObjectName(QStringLiteral("ClientSocket1"));
    // All socket signals are wired before any connect attempt, so the first state change and any
    // error of an attempt reach this object.
    connect(m_socket, &QTcpSocket::connected, this, common::guarded(this, &Connection::onConnected));
    connect(m_socket, &QTcpSocket::disconnected, this, common::guarded(this, &Connection::onDisconnected));
    connect(m_socket, &QTcpSocket::errorOccurred, this, common::guarded(this, &Connection::onError));
    connect(m_socket, &QTcpSocket::stateChanged, this, common::guarded(this, &Connection::onStateChanged));
    connect(m_socket, &QTcpSocket::readyRead, this, common::guarded(this, &Connection::onReadyRead));
    // The object's own one-second timer starts right away. Its first tick runs Timer4connectTimer,
    // which stops it again and shows "off line" while the connect button is up.
    auto* own = new QTimer(this);
    own->setObjectName(QStringLiteral("Timer4connect"));
    useTimer(own);
    own->start();
}

Connection::~Connection()
{
    // Closing at the end is no lost connection to report.
    m_socket->disconnect(this);
}

void Connection::useTimer(QTimer* timer)
{
    // The old timer loses its links to this object but is deleted only when this object is its
    // parent; a timer handed in from outside stays alive.
    if (m_timer) {
        m_timer->disconnect(this);
        if (m_timer->parent() == this)
            delete m_timer.data();
    }
    m_timer = timer;
    // Any timer passed in gets a 1000 ms interval; whether it is running is left unchanged.
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, common::guarded(this, &Connection::Timer4connectTimer));
}

bool Connection::isActive() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

bool Connection::send(const QByteArray& message)
{
    if (!isActive())
        return false;
    // True only when write accepted the whole message; a partial write or -1 gives false.
    return m_socket->write(message) == message.size();
}

QString Connection::timeStamp() const
{
    return QLatin1Char('[') + longTimeText(m_clock.now().time()) + QLatin1Char(']');
}

void Connection::setIndicator(const QString& caption, int fontSize, bool bold)
{
    m_indicator = Indicator{caption, fontSize, bold};
    emit indicatorChanged(m_indicator);
}

// Only the caption changes; font size and boldness are kept from the last indicator.
void Connection::setCaption(const QString& caption) { setIndicator(caption, m_indicator.fontSize, m_indicator.bold); }

void Connection::StartNetwork()
{
    // In mode 2 the local server is reopened on ServerPort before the client connects; an open
    // failure is logged with "# " and connecting still goes ahead. Other modes close a running
    // local server.
    if (m_settings.ConnectionMode == 2) {
        if (m_localServer) {
            m_localServer->close();
            QString error;
            if (m_localServer->open(m_settings.ServerPort, error))
                emit logLine(timeStamp() + QStringLiteral(" | Сервер чата активирован"));
            else
                emit logLine(QStringLiteral("# ") + error);
        }
    } else if (m_localServer && m_localServer->isActive()) {
        m_localServer->close();
    }
    // Any attempt in progress or open socket is aborted so the new connect starts clean.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();

    quint16 port = m_settings.ServerPort;
    // Mode 1 uses the base servent, with its own port when that is nonzero. Mode 2 uses the local
    // servent and mode 3 the chosen one. Mode 4 makes no client connection. Any other mode reuses
    // m_address, and an empty address falls back to the base servent.
    switch (m_settings.ConnectionMode) {
    case 1:
        m_address = m_settings.BaseServentAddress;
        if (m_settings.BaseServentPort)
            port = m_settings.BaseServentPort;
        break;
    case 2:
        m_address = m_settings.LocalServentAddress;
        break;
    case 3:
        m_address = m_settings.ChosenServentAddress;
        break;
    case 4:
        return;
    default:
        break;  // the address the client already has
    }
    // Cleared so that errors of this attempt count as a failed connect in onError, and a
    // disconnect without a connection stays silent.
    m_wasConnected = false;
    m_socket->connectToHost(m_address.isEmpty() ? m_settings.BaseServentAddress : m_address, port);
}

void Connection::GoOffline()
{
    if (isActive()) {
        m_socket->flush();
        // The lost-connection steps run now, as the socket's own close would run them.
        onDisconnected();
        m_socket->disconnectFromHost();
    } else if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->abort();
    }
    if (m_localServer && m_localServer->isActive())
        m_localServer->close();
    // This runs last, so its size-10 "off line" overrides the size-12 one set by onDisconnected.
    setIndicator(QStringLiteral("off line"), 10, false);
}

void Connection::closeForShutdown()
{
    // Signals are cut first so that the abort below neither logs nor starts a reconnect, and the
    // timer is stopped so it cannot run StartNetwork again.
    m_socket->disconnect(this);
    if (m_timer)
        m_timer->stop();
    if (isActive())
        m_socket->flush();
    m_socket->abort();
    if (m_localServer && m_localServer->isActive())
        m_localServer->close();
}

void Connection::Timer4connectTimer()
{
    if (!m_connectDown) {
        setCaption(QStringLiteral("off line"));
        m_timer->stop();
        return;
    }
    // The countdown drops once per tick and the caption shows what is left. At 0 the timer stops
    // and a connect starts; setConnectDown(true) sets it to 1, so the first tick already connects.
    if (ReconnectCountdown > 0)
        --ReconnectCountdown;
    setCaption(QStringLiteral("Connect:") + QString::number(ReconnectCountdown) + QStringLiteral(" sec"));
    if (ReconnectCountdown == 0) {
        m_timer->stop();
        setCaption(QStringLiteral("Connecting..."));
        StartNetwork();
        emit reconnectAttempted();
    }
}

void Connection::setConnectDown(bool down)
{
    m_connectDown = down;
    if (down) {
        ReconnectCountdown = 1;
        m_timer->start();
        emit connectToggled(true);
        return;
    }
    emit connectToggled(false);
    // The farewell is sent before GoOffline closes the socket; when not connected, send just
    // returns false.
    send(farewellLine(m_identity.UserId));
    GoOffline();
    emit nodeTableResetRequested();
    emit connectReleased();
}

void Connection::onConnected()
{
    // Set first, so onError ignores socket errors from now on and onDisconnected reports a later
    // loss.
    m_wasConnected = true;
    m_timer->stop();
    emit logLine(QStringLiteral("Соединение с интернет УСТАНОВЛЕНО"));
    setIndicator(QStringLiteral("ONLINE"), 12, true);
    const QString stamp = common::timeStampText(m_clock.now());
    // connectedSteps is emitted before the greeting goes out, connected after it.
    emit connectedSteps();
    send(greetingLine(m_identity.UserId, stamp, m_identity.Nickname, m_identity.OwnColourIndex));
    emit connected();
}

void Connection::onDisconnected()
{
    // A disconnect that followed no successful connect is left to onError's retry handling.
    if (!m_wasConnected)
        return;
    m_wasConnected = false;
    emit logLine(QStringLiteral("Соединение с интернет РАЗОРВАНО"));
    setIndicator(QStringLiteral("off line"), 12, false);
    // After a lost connection the retry comes in 10 seconds, and the back-off restarts from 10.
    ReconnectDelay = 10;
    ReconnectCountdown = 10;
    m_timer->start();
    emit disconnected();
}

void Connection::onError(QAbstractSocket::SocketError error)
{
    // Only a failed connect is ours to handle; a break of a made connection
    // arrives as the disconnect.
    if (m_wasConnected || m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    emit logLine(QStringLiteral("Ошибка соединения, код ошибки: ") + QString::number(errorCode(error)));
    // Each failed attempt waits 1.5 times longer (10 becomes 15), rounded by roundHalfEvenInt;
    // once past 1200 the delay drops back to 10.
    ReconnectDelay = static_cast<quint32>(common::roundHalfEvenInt(ReconnectDelay * 1.5));
    if (ReconnectDelay > 1200)
        ReconnectDelay = 10;
    ReconnectCountdown = ReconnectDelay;
    m_timer->start();
}

void Connection::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::HostLookupState)
        emit logLine(QStringLiteral("Looking up for server..."));
    else if (state == QAbstractSocket::ConnectingState)
        emit logLine(QStringLiteral("Connecting..."));
}

// Everything available is passed on in one piece; splitting into lines is left to the receivers.
void Connection::onReadyRead() { emit bytesReceived(m_socket->readAll()); }

int Connection::errorCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;  // WSAECONNREFUSED
    case QAbstractSocket::HostNotFoundError:
        return 11001;  // WSAHOST_NOT_FOUND
    case QAbstractSocket::SocketTimeoutError:
        return 10060;  // WSAETIMEDOUT
    case QAbstractSocket::NetworkError:
        return 10051;  // WSAENETUNREACH
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;  // WSAECONNRESET
    case QAbstractSocket::SocketAccessError:
        return 10013;  // WSAEACCES
    default:
        // Unlisted errors map to 10000 plus the enum value, so UnknownSocketError (-1) gives 9999.
        return 10000 + static_cast<int>(error);
    }
}

DebugSender::DebugSender(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    m_socket->setObjectName(QStringLiteral("TcpClient1"));
}

void DebugSender::Button12Click()
{
    // The button toggles: a connected socket is closed; otherwise any pending attempt is aborted
    // and a new connect starts.
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->disconnectFromHost();
        return;
    }
    m_socket->abort();
    m_socket->connectToHost(RemoteHost, RemotePort);
}

void DebugSender::Button6Click(const QString& firstLine)
{
    const QString text = firstLine.trimmed();
    if (text.isEmpty())
        return;
    emit logLine(QStringLiteral("|------------------------------"));
    emit logLine(QStringLiteral("| Send string '") + text + QLatin1Char('\''));
    const auto fail = [this] {
        emit logLine(QStringLiteral("# ")
                     + (m_socket->state() == QAbstractSocket::ConnectedState ? m_socket->errorString()
                                                                             : QStringLiteral("Нет соединения с ")
                                + RemoteHost + QLatin1Char(':') + QString::number(RemotePort)));
    };
    // A "line\r\n" header goes first. No connection, or a failed write of either part, logs the
    // socket's error text when connected, otherwise the host and port.
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->write("line\r\n") < 0)
        return fail();
    // The text goes out as CP1251 with CRLF. "Send bytes" counts the encoded bytes including CRLF,
    // "Send length" the characters, so "hi" shows 4 and 2.
    const qint64 sent = m_socket->write(common::toCp1251(text) + "\r\n");
    if (sent < 0)
        return fail();
    emit logLine(QStringLiteral("| Send bytes: '") + QString::number(sent) + QLatin1Char('\''));
    emit logLine(QStringLiteral("| Send length: ") + QString::number(text.size()));
    emit logLine(QStringLiteral("+------------------------------"));
}

}  // namespace net
