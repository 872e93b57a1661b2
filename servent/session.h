// Session: one terminal connected to the servent: its socket and framer, who it is, what it is sent and offered.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "net/loglimiter.h"
#include "net/protocol.h"
#include "net/streamframer.h"

namespace servent {

class Servent;

class Session : public net::FramerSink
{
public:
    Session(Servent& owner, QTcpSocket* socket, quint64 id);
    ~Session() override;

    const quint64 id;
    QTcpSocket* const socket;
    net::StreamFramer framer;
    const QString peer;  // address:port

    // Who the terminal is, from its greeting.
    QString userId;
    QString nickname;
    int colour = 0;
    bool online = false;

    bool connected() const { return socket->state() == QAbstractSocket::ConnectedState; }
    // Queues a message; a terminal that leaves more than the cap unread is let go.
    void send(const QByteArray& bytes);
    // Queues a header and then the bytes of a file, read as the socket drains;
    // `sent` runs when the last byte has been handed to the socket.
    void sendFile(const QByteArray& header, const QString& path, qint64 size, std::function<void()> sent);
    // Writes what is queued while the socket's own buffer is short.
    void pump();
    // Closes the connection; the owner hears of it through the socket.
    void drop(const QString& why);

    // Infoblock offers: the queue, the one offered now, where the exchange stands.
    enum class Offer { Idle, Offered, Sending, AwaitEnd };
    std::deque<quint64> offers;
    quint64 offered = 0;
    Offer offerState = Offer::Idle;
    QTimer offerTimer;

    // An infoblock being published by this terminal.
    std::unique_ptr<QSaveFile> upload;
    net::TransferHeader uploadHeader;
    bool uploading = false;
    qint64 uploaded = 0;
    QTimer uploadIdle;

    // Keys of a hash-block upload, summed up every packet.
    int packetKeys = 0;
    int packetValid = 0;
    int packetNew = 0;

    net::LogLimiter errors{5};

    // FramerSink
    void frameMessage(QByteArrayView message) override;
    void frameTransferStart(const net::TransferHeader& header) override;
    void frameTransferData(QByteArrayView bytes) override;
    void frameTransferEnd() override;
    void frameHeaderRefused(const QByteArray& header, const QString& reason) override;

private:
    struct Out
    {
        QByteArray bytes;
        QString file;  // a file to stream instead, when set
        qint64 size = 0;
        std::function<void()> sent;
    };
    void finishStream(bool complete);

    Servent& m_owner;
    std::deque<Out> m_queue;
    qint64 m_queued = 0;
    std::unique_ptr<QFile> m_stream;
    qint64 m_streamLeft = 0;
    std::function<void()> m_streamSent;
};

}  // namespace servent
