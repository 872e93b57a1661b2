// The identity and the connection settings the network reads; one instance of each, owned by the main window.
#pragma once

#include <QString>

#include "common/paths.h"

namespace net {

// Set by the login; read by the greeting, the chat lines and the nickname reply.
struct Identity
{
    QString UserId = QStringLiteral("0000000000000001");
    QString Nickname;
    QString SenderName;
    int OwnColourIndex = 0;  // the user's chat colour (0..13), announced in the greeting
};

// Where to connect. Mode 1 base servent, 2 local servent, 3 chosen servent, 4 offline.
struct ConnectionSettings
{
    quint8 ConnectionMode = 1;
    QString BaseServentAddress = common::folders::DefaultServerAddress;
    QString LocalServentAddress = QStringLiteral("127.0.0.1");
    QString ChosenServentAddress = QStringLiteral("127.0.0.1");
    quint16 ServerPort = common::folders::DefaultServerPort;
    // A port given with the base servent's address on the command line; 0: ServerPort.
    quint16 BaseServentPort = 0;

    // Relayed lines are stored except in mode 2; announcements are recorded in modes 1 and 3.
    bool storesLines() const { return ConnectionMode != 2; }
    bool recordsPeers() const { return ConnectionMode == 1 || ConnectionMode == 3; }
};

}  // namespace net
