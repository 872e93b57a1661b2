// Path literals mix "/" and "\" and are joined piecewise ("pdata/" + "\logs\");
// this is the one place that turns them into a relative path of this system.
#pragma once

#include <QString>

namespace common {

// Backslashes become "/" and runs of separators collapse to one. A leading "\"
// is dropped, so joined literals stay relative to the working folder; a path
// that starts with "/" is an absolute path of this system and stays one.
QString dataPath(const QString& literal);

// The folder constants of the working folder, and the default servent.
namespace folders {
inline const QString Base = QStringLiteral("base/");
inline const QString Maps = QStringLiteral("maps/");
inline const QString Images = QStringLiteral("images/");
inline const QString P2P = QStringLiteral("base/p2p/");
inline const QString F2F = QStringLiteral("base/f2f/");
inline const QString PData = QStringLiteral("pdata/");
inline const QString DefaultServerAddress = QStringLiteral("127.0.0.1");
constexpr quint16 DefaultServerPort = 57777;
}  // namespace folders

}  // namespace common
