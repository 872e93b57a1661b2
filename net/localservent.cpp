// LocalServent: the clients of ServerSocket1, the line handler and the banner.
#include "net/localservent.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <cctype>

#include "common/dates.h"
#include "common/errors.h"
#include "common/guard.h"
#include "common/texts.h"
#include "net/chatdata.h"
#include "net/chatsender.h"
#include "net/protocol.h"
#include "net/streamframer.h"

namespace net {
namespace {

bool isHashKey(const QByteArray& m)
{
    // A hash-block key is exactly 33 bytes: 32 hex digits and one trailing blank. Each byte is
    // cast to unsigned char because isxdigit on a negative char is undefined.
    if (m.size() != 33 || m.back() != ' ')
        return false;
    for (int i = 0; i < 32; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(m[i])))
            return false;
    return true;
}

// What a terminal says besides its lines: answers to offers, requests, the nickname reply, keys.
bool isTerminalWord(const QByteArray& m)
{
    // These words must match exactly: anything appended to them makes a line to relay. Only
    // "#nickname " is matched as a prefix.
    for (const QByteArray& w :
         {wire::AcceptInfoblock, wire::DeclineInfoblock, wire::LoadInfoblocks, wire::GetProgramFile, wire::End})
        if (m == w)
            return true;
    return m.startsWith("#nickname ") || isHashKey(m);
}

}  // namespace

// One accepted connection: its socket and the framer that cuts its bytes into lines.
class LocalServent::Client : public FramerSink
{
public:
    // The framer is built with this Client as its sink, so each complete line comes back through
    // frameMessage.
    Client(LocalServent& owner, QTcpSocket* socket, quint64 id)
        : m_owner(owner), socket(socket), id(id), framer(*this, FramerGrammar::servent())
    { }
    ~Client() override
    {
        // This removes every connection from the socket to the server, including the queued
        // disconnected handler. Aborting the socket here therefore schedules no clientGone.
        socket->disconnect(&m_owner);
        socket->abort();
        socket->deleteLater();
    }

    // The view is copied, because clientMessage takes an owning array.
    void frameMessage(QByteArrayView message) override { m_owner.clientMessage(this, message.toByteArray()); }
    void frameTransferStart(const TransferHeader& header) override
    {
        // Nothing here keeps infoblocks or files: the data is counted off and dropped.
        m_owner.receivedError(QStringLiteral("локальный сервент не принимает передачи: ")
                              + common::fromCp1251(header.raw.left(64)));
    }
    void frameTransferData(QByteArrayView) override { }
    void frameTransferEnd() override { }
    void frameHeaderRefused(const QByteArray& header, const QString& reason) override
    {
        m_owner.receivedError(QStringLiteral("заголовок передачи '") + common::fromCp1251(header.left(64))
                              + QStringLiteral("': ") + reason);
    }

private:
    LocalServent& m_owner;

public:
    QTcpSocket* socket;
    const quint64 id;
    StreamFramer framer;
};

LocalServent::LocalServent(Connection& own, ChatSender& sender, ChatRing& ring, const Identity& identity,
                           const common::Clock& clock, QObject* parent)
    : QObject(parent),
      m_own(own),
      m_sender(sender),
      m_ring(ring),
      m_identity(identity),
      m_clock(clock),
      m_server(new QTcpServer(this))
{
    m_server->setObjectName(QStringLiteral("ServerSocket1"));
    connect(m_server, &QTcpServer::newConnection, this, common::guarded(this, &LocalServent::accept));
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("TimerChat"));
    // The server's own timer is parented to this object. If useTimer later receives the main
    // window's timer, this one is deleted.
    useTimer(timer);
}

// The clients are destroyed here, in the body, while this object and the QTcpServer are still
// whole. Each Client destructor uses both its owner and its socket, and accepted sockets are
// children of the server.
LocalServent::~LocalServent() { m_clients.clear(); }

void LocalServent::useTimer(QTimer* timer)
{
    if (m_timer) {
        // Only a timer this object created is deleted. A timer taken from the main window keeps
        // its owner and merely loses its connections here.
        m_timer->disconnect(this);
        if (m_timer->parent() == this)
            delete m_timer.data();
    }
    m_timer = timer;
    // At one banner line per 200 ms tick, the eight lines and the nickname line take eight ticks,
    // about 1.6 s.
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, common::guarded(this, &LocalServent::TimerChatTimer));
}

bool LocalServent::isActive() const { return m_server->isListening(); }

bool LocalServent::open(quint16 port, QString& error)
{
    // Closing first drops any old listener and all clients before the new port is opened.
    close();
    if (m_server->listen(QHostAddress::Any, port))
        return true;
    error = QStringLiteral("Сервер чата не открыт на порту %1: %2").arg(port).arg(m_server->errorString());
    return false;
}

void LocalServent::close()
{
    m_server->close();
    // Each Client destructor aborts its socket.
    m_clients.clear();
}

quint16 LocalServent::serverPort() const { return m_server->serverPort(); }

int LocalServent::clientCount() const
{
    int n = 0;
    for (const auto& c : m_clients)
        n += c->socket->state() == QAbstractSocket::ConnectedState;
    return n;
}

void LocalServent::accept()
{
    // The loop drains every pending connection, since one newConnection signal may stand for
    // several.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Ids start at 1 and are never reused. The queued disconnect finds its client by id.
        m_clients.push_back(std::make_unique<Client>(*this, socket, ++m_lastId));
        Client* client = m_clients.back().get();
        connect(socket, &QTcpSocket::readyRead, this,
                common::guarded([this, client] { client->framer.feed(client->socket->readAll()); }));
        // Queued: the socket is still inside its own signal when it reports the close.
        const quint64 id = client->id;
        connect(
            socket, &QTcpSocket::disconnected, this, [this, id] { clientGone(id); }, Qt::QueuedConnection);
        // Every accepted client restarts the banner from its first line and sends the nickname
        // again.
        ServerSocket1ClientConnect();
    }
}

void LocalServent::clientGone(quint64 id)
{
    // An id that is no longer in the list, for example after close, erases nothing.
    std::erase_if(m_clients, [id](const std::unique_ptr<Client>& c) { return c->id == id; });
}

void LocalServent::clientMessage(Client*, const QByteArray& message)
{
    // The terminals' bare words and the hash-block keys that follow "#hashsblock_ok"
    // need nothing from this server.
    if (isTerminalWord(message))
        return;
    try {
        ServerSocket1ClientRead(message);
    } catch (const std::exception& e) {
        // The client stays connected. Only the line is dropped and logged, within the error limit.
        receivedError(common::errorText(e));
    }
}

void LocalServent::receivedError(const QString& text)
{
    int heldBack = 0;
    const bool admitted = m_errors.admit(m_clock.now(), heldBack);
    // The count of lines held back, if any, is logged before the admitted line.
    if (heldBack > 0)
        emit logLine(QStringLiteral("# Сервер чата: отброшено ещё строк с ошибками: %1").arg(heldBack));
    if (admitted)
        emit logLine(QStringLiteral("# Сервер чата: строка отброшена: ") + text);
}

void LocalServent::sendTo(Client* client, const QByteArray& bytes)
{
    QTcpSocket* s = client->socket;
    if (s->state() != QAbstractSocket::ConnectedState)
        return;  // gone; its close is on its way
    // With the 4 MiB cap of 4,194,304 bytes, a client with 4,194,000 bytes still unsent that is
    // given a 500-byte line reaches 4,194,500 and is aborted. Its queued close removes it from the
    // list later.
    if (s->bytesToWrite() + bytes.size() > kUnreadCap) {
        // A client that does not read must not hold memory for everyone's lines.
        receivedError(QStringLiteral("клиент %1 не читает, соединение закрыто").arg(s->peerPort()));
        s->abort();
        return;
    }
    s->write(bytes);
}

void LocalServent::sendAll(const QByteArray& bytes)
{
    // Sending may close a client; walk over a copy of the list.
    std::vector<Client*> clients;
    for (const auto& c : m_clients)
        clients.push_back(c.get());
    for (Client* c : clients)
        sendTo(c, bytes);
}

LocalServent::Client* LocalServent::lastClient() const
{
    // The scan runs from the newest client. The "#hashsblock" and "#getlog" replies go to that
    // client, because ServerSocket1ClientRead is not told which client wrote the line.
    for (auto it = m_clients.rbegin(); it != m_clients.rend(); ++it)
        if ((*it)->socket->state() == QAbstractSocket::ConnectedState)
            return it->get();
    return nullptr;
}

quint32 LocalServent::lifetimeOf(QChar letter)
{
    static constexpr quint32 seconds[] = {0,     60,    300,   600,    1800,   3600,  7200,
                                          14400, 43200, 86400, 172800, 345600, 604800};
    // "A" gives 0 s, "B" 60 s and "M" 604800 s. Lowercase letters ("a" gives index 32) and a null
    // letter (index -65) fall outside the 13 entries and throw.
    const int i = letter.unicode() - 'A';
    if (i < 0 || i >= static_cast<int>(std::size(seconds)))
        throw common::RangeError(QStringLiteral("класс времени жизни '%1' вне A..M").arg(letter));
    return seconds[i];
}

void LocalServent::ServerSocket1ClientRead(const QByteArray& bytes)
{
    const ServentInputLine in = splitServentLine(common::fromCp1251(bytes));
    const QString type = in.type.left(3);
    // Past the end of the type, the result is a null QChar. A short type therefore gives false
    // flags instead of an out-of-range read.
    auto letter = [&type](int i) { return i < type.size() ? type[i] : QChar(); };

    // The line is written into the ring's current slot; the ring index is not moved here.
    ChatRecord& slot = m_ring.slot(m_ring.index());
    slot.System = letter(0) == QLatin1Char('S');
    slot.Local = letter(0) == QLatin1Char('L');
    slot.Encrypted = letter(1) == QLatin1Char('C');

    // The client form carries its lifetime in seconds; the servent form as a class
    // letter, where two letters mean none (the banner's "Lx").
    quint32 lifetime = 0;
    if (!in.serventForm)
        lifetime = in.ttl.trimmed().isEmpty() ? 0 : toUInt32(in.ttl, QStringLiteral("время жизни"));
    else if (type.size() >= 3)
        lifetime = lifetimeOf(letter(2));

    bool channelOk = false;
    // Only the first 12 characters are read. "300" or non-numeric text throws.
    const uint channel = in.channel.left(12).trimmed().toUInt(&channelOk);
    if (!channelOk || channel > 255)
        throw common::RangeError(QStringLiteral("канал '%1' вне 0..255").arg(in.channel.left(12)));
    bool timeOk = false;
    double time = in.time.left(20).trimmed().toDouble(&timeOk);
    // A time that cannot be parsed becomes 0, which puts the slot's time at the net epoch itself.
    if (!timeOk)
        time = 0;
    slot.Channel = static_cast<quint16>(channel);
    slot.SenderId = in.senderId.left(16);
    slot.Time = common::kNetEpochSerial + time;
    // In servent form, "J" (86400 s) and every later letter throw. In client form, a lifetime of
    // 100000 is stored as 65535 in the slot, while the relayed line keeps 100000.
    if (lifetime > 0xFFFF && in.serventForm)
        throw common::RangeError(
            QStringLiteral("класс времени жизни '%1' (%2 с) не помещается в 16 бит").arg(letter(2)).arg(lifetime));
    slot.Ttl = static_cast<quint16>(std::min<quint32>(lifetime, 0xFFFF));
    // The slot keeps at most 255 characters of text; the relayed line keeps all of it.
    slot.Text = in.text.left(255);

    const QString& text = in.text;
    // Nickname lines are recorded in the slot but never relayed.
    if (text.startsWith(QLatin1String("#nickname")))
        return;
    if (text == QLatin1String("#hashsblock")) {
        if (Client* last = lastClient())
            sendTo(last, wire::HashBlockOk);
        emit consoleLine(QStringLiteral("Загрузка блока ключей:"));
        return;
    }
    if (text == QLatin1String("#getlog")) {
        Client* last = lastClient();
        if (!last || !m_logSource)
            return;
        // Each line goes out in CP1251 with CR LF at the end. When the line itself has no tab, a
        // terminal's dispatcher takes it as a log line, not a chat line.
        for (const QString& line : m_logSource())
            sendTo(last, common::toCp1251(line) + "\r\n");
        return;
    }
    // "#topic" and every other line go to all clients, the sender included.
    RelayedLine out;
    // Numbers start at 1 and rise once per relayed line, whatever number the incoming line had.
    out.number = ++m_number;
    out.type = type;
    out.channel = static_cast<int>(channel);
    out.ttl = lifetime;
    out.senderId = in.senderId;
    out.senderName = in.senderName;
    out.relayTime = common::ctqNumber(m_clock.now());
    out.text = text;
    sendAll(buildRelayedLine(out));
}

void LocalServent::ServerSocket1ClientConnect()
{
    // Step 1 makes the next 200 ms tick send the first banner line.
    BannerStep = 1;
    m_timer->start();
    m_sender.SendChatMessage(QStringLiteral("#nickname ") + m_identity.Nickname);
}

const QStringList& LocalServent::bannerLines()
{
    // "NORVANE", each letter drawn with itself: seven letters of seven columns, two blanks apart.
    static const QStringList lines = {
        QStringLiteral("N     N   OOOOO   RRRRRR   V     V    AAA    N     N  EEEEEEE"),
        QStringLiteral("NN    N  O     O  R     R  V     V   A   A   NN    N  E      "),
        QStringLiteral("N  N  N  O     O  RRRRRR    V   V   A     A  N  N  N  EEEEE  "),
        QStringLiteral("N    NN  O     O  R   R      V V    AAAAAAA  N    NN  E      "),
        QStringLiteral("N     N   OOOOO   R     R     V     A     A  N     N  EEEEEEE"),
        QString(61, QLatin1Char('_')),
        QStringLiteral("Сервент-терминал, Версия 1.0."),
        QStringLiteral("Связь с p2p сервентом установлена"),
    };
    return lines;
}

void LocalServent::TimerChatTimer()
{
    if (BannerStep == 0)
        return;
    const QChar tab = QLatin1Char('\t');
    const double days = common::toDaySerial(m_clock.now()) - common::kNetEpochSerial;
    // Each line has five fields with channel 1 first, the servent form. The two-letter types "Lx"
    // and "Mx" therefore give lifetime 0, and "L" marks the banner lines local.
    const QString head = QStringLiteral("1") + tab + m_identity.UserId + tab;
    if (BannerStep >= 1 && BannerStep <= 8) {
        const QString time = common::timeStampText(days).left(20);
        m_own.send(
            common::toCp1251(head + time + tab + QStringLiteral("Lx") + tab + bannerLines()[BannerStep - 1] + tab));
    }
    ++BannerStep;
    // After step 8 the increment reaches 9. In the same tick the nickname line goes out, the step
    // returns to 0, and the timer stops.
    if (BannerStep >= 9) {
        BannerStep = 0;
        // Here the time is days since the epoch with eight decimals, cut to 20 characters. For
        // example, 1.5 days gives "1.50000000".
        const QString time = QString::number(days, 'f', 8).left(20);
        m_own.send(common::toCp1251(head + time + tab + QStringLiteral("Mx") + tab + QStringLiteral("#nickname ")
                                    + m_identity.Nickname + tab));
        emit chatLogScrollRequested();
        m_timer->stop();
    }
}

}  // namespace net
