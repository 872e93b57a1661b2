// Helpers of the network tests: a recording framer sink, a scripted servent on loopback, text conversions.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

#include "common/texts.h"
#include "net/network.h"
#include "net/streamframer.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace nettest {

inline QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
inline QByteArray cp(const char* utf8) { return common::toCp1251(QString::fromUtf8(utf8)); }

// Every framer event as one text: "M:<bytes>", "S:<header>/<size>", "D:<bytes>", "E", "R:<header>".
class RecordingSink : public net::FramerSink
{
public:
    QStringList events;
    QByteArray data;  // all data bytes, joined

    void frameMessage(QByteArrayView m) override { events << QStringLiteral("M:") + QString::fromLatin1(m); }
    void frameTransferStart(const net::TransferHeader& h) override
    {
        events << QStringLiteral("S:") + QString::fromLatin1(h.raw) + QLatin1Char('/') + QString::number(h.size);
    }
    void frameTransferData(QByteArrayView b) override
    {
        data += b.toByteArray();
        // Consecutive data chunks read as one event, however the stream was cut.
        if (!events.isEmpty() && events.last().startsWith(QLatin1String("D:")))
            events.last() += QString::fromLatin1(b);
        else
            events << QStringLiteral("D:") + QString::fromLatin1(b);
    }
    void frameTransferEnd() override { events << QStringLiteral("E"); }
    void frameHeaderRefused(const QByteArray& h, const QString&) override
    {
        events << QStringLiteral("R:") + QString::fromLatin1(h);
    }
};

// A servent for the tests: listens on 127.0.0.1 with an ephemeral port, writes
// scripted bytes to the one client it accepts and keeps what the client sends.
class ScriptedServent : public QObject
{
public:
    ScriptedServent()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_client = s;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { m_received += s->readAll(); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool waitForClient()
    {
        return QTest::qWaitFor([this] { return m_client != nullptr; }, 30000);
    }
    void write(const QByteArray& bytes)
    {
        ASSERT_TRUE(m_client);
        m_client->write(bytes);
        m_client->flush();
    }
    // Waits until the client has sent at least `n` bytes in all.
    bool waitForBytes(qsizetype n)
    {
        return QTest::qWaitFor([&] { return m_received.size() >= n; }, 30000);
    }
    bool waitForText(const QByteArray& part)
    {
        return QTest::qWaitFor([&] { return m_received.contains(part); }, 30000);
    }
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    void dropClient()
    {
        if (m_client)
            m_client->abort();
    }
    void close() { m_server.close(); }
    QTcpSocket* client() const { return m_client; }

private:
    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_received;
};

// Connects the network to the servent now (the countdown's last tick) and waits for its greeting.
inline void connectNetwork(net::Network& network, ScriptedServent& servent)
{
    network.applyDefaults(QStringLiteral("127.0.0.1"), servent.port());
    network.connection().ReconnectCountdown = 1;
    network.connection().Timer4connectTimer();
    ASSERT_TRUE(servent.waitForClient());
    ASSERT_TRUE(servent.waitForText("#nickname"));
    servent.clearReceived();
}

// A relayed line: eight fields, each followed by TAB.
inline QByteArray relayed(quint32 number, const char* type, int channel, const char* text, const char* ttl = "0",
                          const char* senderId = "AAAABBBBCCCC", const char* name = "Вася", const char* relay = "0")
{
    return cp((QString::number(number) + QLatin1Char('\t') + qs(type) + QLatin1Char('\t') + QString::number(channel)
               + QLatin1Char('\t') + qs(ttl) + QLatin1Char('\t') + qs(senderId) + QLatin1Char('\t') + qs(name)
               + QLatin1Char('\t') + qs(relay) + QLatin1Char('\t') + qs(text) + QLatin1Char('\t'))
                  .toUtf8()
                  .constData());
}

}  // namespace nettest
