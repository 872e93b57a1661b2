// Servent: the standalone servent: accepts terminals, relays their chat, announces peers, assigns clusters,
// keeps and offers infoblocks, hands out the program file and checks uploaded keys.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

#include "common/clock.h"
#include "net/protocol.h"
#include "servent/keycheck.h"
#include "servent/store.h"

class QTcpServer;

namespace servent {

class Session;

struct ServentOptions
{
    QHostAddress address = QHostAddress::Any;
    quint16 port = 57777;
    QString dataFolder = QStringLiteral("servent-data");
    QString updateFile;  // answers "#getexe" when set
    int minLevel = 5;  // the lowest level a found hash may have (the miner's lowest threshold)
    // A terminal that leaves this much unread is let go.
    qint64 unreadCap = 8 * 1024 * 1024;
    // An upload with no data for this long, and an offer without an answer, are given up.
    int transferIdleMs = 30000;
    int offerWaitMs = 60000;
};

// The header a terminal receives an infoblock with: after the size its record's
// fields 3..14 in the base's order (type .. access), made from the publish
// message's pieces (author .. hash, without type and version).
QByteArray infoblockReceiveHeader(const StoredInfoblock& ib);

class Servent : public QObject
{
    Q_OBJECT
public:
    explicit Servent(ServentOptions options, const common::Clock& clock = common::systemClock(),
                     QObject* parent = nullptr);
    ~Servent() override;

    // Opens the data folder and listens; false with a reason.
    bool start(QString& error);
    void stop();
    quint16 port() const;
    ServentStore& store() { return m_store; }
    const ServentOptions& options() const { return m_options; }
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }

    // The text of "#version".
    static QString versionText();
    // The sender identifier and name of the servent's own lines.
    static QString ownId() { return QStringLiteral("SERVENT"); }

signals:
    // One line for the log (standard error), without time.
    void logLine(const QString& line);

private:
    friend class Session;

    void accept();
    void sessionGone(quint64 id);
    void message(Session& s, const QByteArray& bytes);
    void chatLine(Session& s, const QString& line);
    void greeting(Session& s, const QString& userId, const QString& nickname, const QString& colour);
    void farewell(Session& s, const QString& why);
    void keyGroup(Session& s, const QString& userId, const QString& text);
    void hashKey(Session& s, const QByteArray& key);
    void relay(const QString& type, int channel, quint32 ttl, const QString& senderId, const QString& senderName,
               const QString& text);
    // A line of the servent's own (an "Sx" line on channel 1) to one terminal or to all.
    QByteArray ownLine(const QString& text) const;
    void sendToAll(const QByteArray& bytes, const Session* except = nullptr);
    void announce(const Session& s, bool online, const Session* only = nullptr);
    void uploadStart(Session& s, const net::TransferHeader& header);
    void uploadData(Session& s, QByteArrayView bytes);
    void uploadEnd(Session& s);
    void uploadIdle(Session& s);
    void dataError(Session& s, const QString& what);
    void flushKeys(Session& s);
    void offerTo(Session& s, quint64 serial);
    void nextOffer(Session& s);
    void sendProgramFile(Session& s);
    QString label(const Session& s) const;
    // Counts a valid key once per terminal; false when it was counted before.
    bool firstTime(const QString& userId, const common::Words128& key);
    void log(const QString& line) { emit logLine(line); }

    ServentOptions m_options;
    const common::Clock& m_clock;
    QTcpServer* m_server;
    ServentStore m_store;
    KeyChecker m_keys;
    std::vector<std::unique_ptr<Session>> m_sessions;
    QHash<QString, QSet<QString>> m_counted;
    quint64 m_lastSession = 0;
};

}  // namespace servent
