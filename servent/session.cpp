// Session: queued writing and the framer's callbacks.
#include "servent/session.h"

#include "common/texts.h"
#include "servent/servent.h"

namespace servent {
namespace {

// The socket's own buffer is topped up to this; the rest waits in the queue.
constexpr qint64 kLowWater = 256 * 1024;
// Files are read in pieces of at most this size, and pump keeps adding pieces until the socket
// holds 256 KiB unsent, so a large file is never held whole in memory.
constexpr qint64 kChunk = 64 * 1024;

// An IPv4 peer on a dual-stack listener shows as an IPv4-mapped IPv6 address; cutting the
// 7-character "::ffff:" prefix leaves the plain IPv4 form before ":port" is added.
QString peerText(const QTcpSocket* s)
{
    QString address = s->peerAddress().toString();
    if (address.startsWith(QLatin1String("::ffff:")))
        address = address.mid(7);
    return address + QLatin1Char(':') + QString::number(s->peerPort());
}

}  // namespace

// The peer text is taken once here, while the socket is still connected, so it stays usable in log
// lines after the connection is gone.
Session::Session(Servent& owner, QTcpSocket* socket, quint64 id)
    : id(id), socket(socket), framer(*this, net::FramerGrammar::servent()), peer(peerText(socket)), m_owner(owner)
{
    offerTimer.setSingleShot(true);
    uploadIdle.setSingleShot(true);
}

// Cutting the socket's signals to the owner before aborting keeps the abort from calling back into
// the Servent about a session being destroyed. deleteLater leaves the actual deletion to the event
// loop.
Session::~Session()
{
    socket->disconnect(&m_owner);
    socket->abort();
    socket->deleteLater();
}

// The cap counts only m_queued, the bytes still in our own queue; streamed file bytes are never
// counted. With an 8 MiB cap and 8 MiB minus 100 bytes queued, a 200-byte message drops the
// terminal.
void Session::send(const QByteArray& bytes)
{
    if (!connected())
        return;
    // The socket's own buffer is kept short by pump(); what piles up beyond it is ours.
    if (m_queued + bytes.size() > m_owner.options().unreadCap) {
        drop(QStringLiteral("does not read: %1 bytes waiting").arg(m_queued + socket->bytesToWrite()));
        return;
    }
    m_queue.push_back({bytes, {}, 0, {}});
    m_queued += bytes.size();
    pump();
}

// send() may already have dropped the terminal over the header, so the file is queued only if the
// socket is still connected.
void Session::sendFile(const QByteArray& header, const QString& path, qint64 size, std::function<void()> sent)
{
    send(header);
    if (!connected())
        return;
    m_queue.push_back({{}, path, size, std::move(sent)});
    pump();
}

// Order is kept because an open stream is finished before the next queue item is taken. Whatever
// is not written now waits until pump runs again.
void Session::pump()
{
    while (connected() && socket->bytesToWrite() < kLowWater) {
        if (m_stream) {
            // An empty read before the announced size is reached means the file was shorter than
            // announced or could not be read.
            const QByteArray chunk = m_stream->read(std::min(kChunk, m_streamLeft));
            if (chunk.isEmpty()) {
                finishStream(false);
                return;
            }
            socket->write(chunk);
            m_streamLeft -= chunk.size();
            // When the count reaches exactly zero the stream ends, even if the file has more bytes
            // after the announced size.
            if (m_streamLeft == 0)
                finishStream(true);
            continue;
        }
        if (m_queue.empty())
            return;
        Out out = std::move(m_queue.front());
        m_queue.pop_front();
        if (out.file.isEmpty()) {
            // m_queued drops as bytes move into the socket's buffer, so the cap in send() measures
            // only our own backlog.
            m_queued -= out.bytes.size();
            socket->write(out.bytes);
            continue;
        }
        // The file is opened only when it reaches the head of the queue, not when sendFile is
        // called.
        m_stream = std::make_unique<QFile>(out.file);
        m_streamLeft = out.size;
        m_streamSent = std::move(out.sent);
        if (!m_stream->open(QIODevice::ReadOnly)) {
            finishStream(false);
            return;
        }
        // A zero-size file completes at once without a read, so its callback still runs.
        if (m_streamLeft == 0)
            finishStream(true);
    }
}

// The stream and callback are cleared before the callback runs, so a callback that queues another
// file can start a new stream through pump without overwriting this one.
void Session::finishStream(bool complete)
{
    const QString name = m_stream ? m_stream->fileName() : QString();
    m_stream.reset();
    auto sent = std::move(m_streamSent);
    m_streamSent = nullptr;
    if (!complete) {
        // The terminal counts the announced size: a short file would leave it waiting for ever.
        drop(QStringLiteral("cannot read %1 while sending it").arg(name));
        return;
    }
    if (sent)
        sent();
}

// Returning when not connected means a terminal is logged as dropped only once. Callbacks of
// queued or streaming files never run after a drop, and abort discards whatever the socket still
// holds.
void Session::drop(const QString& why)
{
    if (!connected())
        return;
    m_owner.log(m_owner.label(*this) + QStringLiteral(" dropped: ") + why);
    m_queue.clear();
    m_queued = 0;
    m_stream.reset();
    socket->abort();
}

void Session::frameMessage(QByteArrayView message) { m_owner.message(*this, message.toByteArray()); }

void Session::frameTransferStart(const net::TransferHeader& header) { m_owner.uploadStart(*this, header); }

void Session::frameTransferData(QByteArrayView bytes) { m_owner.uploadData(*this, bytes); }

void Session::frameTransferEnd() { m_owner.uploadEnd(*this); }

// At most 64 bytes of the refused header go into the message.
void Session::frameHeaderRefused(const QByteArray& header, const QString& reason)
{
    m_owner.dataError(
        *this, QStringLiteral("transfer header '%1' refused: %2").arg(common::fromCp1251(header.left(64)), reason));
}

}  // namespace servent
