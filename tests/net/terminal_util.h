// A terminal for the tests: the network half of Norvane without widgets, connected to a servent on loopback.
#pragma once

#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "net/network.h"
#include "platform/sound.h"

namespace nettest {

// Everything a terminal shows of what it receives, in arrival order.
class Terminal
{
public:
    Terminal(const QString& userId, const QString& nickname, quint8 mode, quint16 port, int colour = 1)
    {
        identity.UserId = userId;
        identity.Nickname = nickname;
        identity.SenderName = nickname;
        identity.OwnColourIndex = colour;
        network = std::make_unique<net::Network>(sound, identity);
        network->applyDefaults(QStringLiteral("127.0.0.1"), port);
        net::ConnectionSettings& s = network->settings();
        s.ConnectionMode = mode;
        s.ChosenServentAddress = QStringLiteral("127.0.0.1");
        s.ServerPort = port;
        // The tests step the banner themselves.
        network->localServent().TimerChat()->setInterval(3600 * 1000);
        QObject::connect(network.get(), &net::Network::logLine, [this](const QString& l) { log << l; });
        QObject::connect(network.get(), &net::Network::localLine, [this](const QString& l) { local << l; });
        QObject::connect(&network->dispatcher(), &net::Dispatcher::showReceivedLine,
                         [this](const net::ReceivedLine& l) { shown << l; });
    }

    net::Connection& connection() { return network->connection(); }
    net::ChatSender& sender() { return network->sender(); }

    // The countdown's last tick, then wait for the connection.
    bool connectNow()
    {
        connection().ReconnectCountdown = 1;
        connection().Timer4connectTimer();
        return QTest::qWaitFor([this] { return connection().isActive(); }, 30000);
    }
    bool waitShown(qsizetype n)
    {
        return QTest::qWaitFor([&] { return shown.size() >= n; }, 30000);
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const net::ReceivedLine& l : shown)
            texts << l.text;
        return texts;
    }

    platform::SilentSoundOutput sound;
    net::Identity identity;
    std::unique_ptr<net::Network> network;
    QStringList log;
    QStringList local;
    QList<net::ReceivedLine> shown;
};

// A port that was free a moment ago (the local servent listens where its own client connects).
inline quint16 freePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

}  // namespace nettest
