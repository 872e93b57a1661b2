// Wire texts of the client protocol: keywords, the outgoing line builders and the parsed forms of received messages.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace net {

// Bare words and prefixes, as they travel.
namespace wire {
inline const QByteArray AcceptInfoblock = QByteArrayLiteral("priemIB");
inline const QByteArray DeclineInfoblock = QByteArrayLiteral("nextIB");
inline const QByteArray End = QByteArrayLiteral("end");
inline const QByteArray LoadInfoblocks = QByteArrayLiteral("LoadIB");
inline const QByteArray GetProgramFile = QByteArrayLiteral("#getexe");
inline const QByteArray HashBlockOk = QByteArrayLiteral("#hashsblock_ok");
inline const QByteArray FileHeader = QByteArrayLiteral("file#");
inline const QByteArray InfoblockHeader = QByteArrayLiteral("infoblock#");
inline const QByteArray InfoblockOffer = QByteArrayLiteral("proverkaIB#");
}  // namespace wire

// The longest text the field extractor takes; longer chat lines are dropped.
inline constexpr int kLineLimit = 255;
// A servent reads more: a terminal's input box allows a text of 255 characters, and
// the short fields in front of it come on top. The fields before the text stay within
// kLineLimit and the text itself within 255 characters; the relayed line cuts the text
// to what a terminal can split, so a long message arrives shortened instead of lost.
inline constexpr int kTextLimit = 255;
// Transfer headers are cut at "#" without the field extractor and may be longer.
inline constexpr int kHeaderLimit = 2048;
// The largest file or infoblock a transfer may announce.
inline constexpr qint64 kTransferSizeCap = 64LL * 1024 * 1024;

// An outgoing chat line: seven fields, each followed by TAB.
struct OutgoingLine
{
    QString type;  // "Mx", "SC", "Hx", ...
    int channel = 0;
    quint32 ttl = 0;
    QString senderId;
    QString senderName;
    QString time;  // the time stamp text, cut by the caller (20 or 23 characters)
    QString text;
};
QByteArray buildChatLine(const OutgoingLine& line);

// The greeting on connect: "Mx", channel 2, TTL 0, the user identifier twice, the
// 23-character time and "#nickname " + nickname + " " + colour index.
QByteArray greetingLine(const QString& userId, const QString& time23, const QString& nickname, int colourIndex);
// The farewell when Connect is released.
QByteArray farewellLine(const QString& userId);
// The bare answer to "#getnickname".
QByteArray nicknameReply(const QString& nickname, int colourIndex);

// A relayed chat line as the dispatcher reads it: eight TAB-terminated fields.
// Only the message number is converted on arrival; the store converts the rest.
struct ReceivedLine
{
    quint32 number = 0;
    QString type, channel, ttl, senderId, senderName, relayTime, text;

    QChar typeLetter(int i) const { return i < type.size() ? type[i] : QChar(); }
    bool system() const { return typeLetter(0) == QLatin1Char('S'); }
    bool local() const { return typeLetter(0) == QLatin1Char('L'); }
    bool encrypted() const { return typeLetter(1) == QLatin1Char('C'); }
    bool quiet() const { return typeLetter(0) == QLatin1Char('m'); }
};
// Splits a relayed line. A text over 255 characters raises common::RangeError,
// a message number that is no unsigned 32-bit decimal common::ConvertError or RangeError.
ReceivedLine splitRelayedLine(const QString& message);

// A chat line as a servent relays it: eight fields, each followed by TAB.
struct RelayedLine
{
    quint32 number = 0;
    QString type;  // up to 3 letters
    int channel = 0;
    quint32 ttl = 0;  // a terminal reads 0..65535: more goes out as 65535
    QString senderId;  // a terminal reads the first 12 characters
    QString senderName;  // and the first 24
    quint32 relayTime = 0;  // the CTQ number of the relay (a terminal shows it mod 600)
    QString text;
};
// The line within the 255 bytes a terminal can split: a longer text is cut.
QByteArray buildRelayedLine(const RelayedLine& line);

// A line as a servent reads it from a terminal: the client form of seven fields
// (type first) or the servent form of five (channel, sender, time, type, text),
// told apart by the first character: a type is letters, a channel digits.
struct ServentInputLine
{
    bool serventForm = false;
    QString type, channel, ttl, senderId, senderName, time, text;
};
// Splits a line; fields before the text over 255 characters, or a text over 255,
// raise common::RangeError.
ServentInputLine splitServentLine(const QString& line);

// Decimal conversions of received fields: ConvertError for a non-number,
// RangeError outside the type's range. `what` names the field in the error text.
quint32 toUInt32(const QString& text, const QString& what);
quint16 toUInt16(const QString& text, const QString& what);

// A transfer header: "file#" name "#" size "#", or "infoblock#" followed by
// fifteen pieces each ending in "#" (piece 2 the identifier, piece 3 the size).
struct TransferHeader
{
    enum Kind { File, Infoblock };
    Kind kind = File;
    QByteArray raw;  // the header's bytes up to and including its last "#"
    QStringList pieces;  // the texts between the "#", after the keyword
    qint64 size = 0;

    QString name() const { return pieces.value(0); }  // of a "file" header
    QString identifier() const { return pieces.value(1).left(10); }  // of an "infoblock" header
};

// The number of "#" that close a header of this kind, the keyword's included.
int headerHashCount(TransferHeader::Kind kind);
// Reads a complete header; returns an empty text on success, else why it is refused.
QString parseTransferHeader(const QByteArray& raw, TransferHeader::Kind kind, TransferHeader& out);

// Time texts as the system's long time format and date-time format show them.
QString longTimeText(const QTime& t);
QString dateTimeText(const QDateTime& t);

}  // namespace net
