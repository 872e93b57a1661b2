// Wire texts of the client protocol.
#include "net/protocol.h"

#include "common/errors.h"
#include "common/texts.h"

#include <algorithm>
#include <array>

namespace net {
namespace {

const QChar kTab = QLatin1Char('\t');

qint64 toInteger(const QString& text, const QString& what, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw common::ConvertError(what + QStringLiteral(": '") + text + QStringLiteral("' не является целым числом"));
    if (v < low || v > high)
        throw common::RangeError(what + QStringLiteral(": значение ") + text + QStringLiteral(" вне диапазона"));
    return v;
}

// Fields 1..N of a chat line as GetField gives them, in one pass over the text;
// a line over `limit` characters raises common::RangeError.
template<int N>
std::array<QString, N> lineFields(const QString& message, qsizetype limit = kLineLimit)
{
    // The length is checked before any split, so an overlong line yields no fields.
    if (message.size() > limit)
        throw common::RangeError(QStringLiteral("строка длиннее %1 символов (%2)").arg(limit).arg(message.size()));
    std::array<QString, N> f;
    qsizetype start = 0;
    // Fields are cut at TABs, and the loop stops once the text runs out, so missing fields stay
    // empty; with N = 3, "a\tb\t" gives "a", "b" and "".
    for (int i = 0; i < N && start < message.size(); ++i) {
        qsizetype end = message.indexOf(kTab, start);
        if (end < 0)
            end = message.size();
        f[static_cast<size_t>(i)] = message.mid(start, end - start);
        start = end + 1;
    }
    return f;
}

}  // namespace

QByteArray buildChatLine(const OutgoingLine& line)
{
    QString s;
    s.reserve(64 + line.text.size());
    // Seven fields, each followed by a TAB, the text's included.
    s += line.type + kTab + QString::number(line.channel) + kTab + QString::number(line.ttl) + kTab + line.senderId
        + kTab + line.senderName + kTab + line.time + kTab + line.text + kTab;
    return common::toCp1251(s);
}

QByteArray greetingLine(const QString& userId, const QString& time23, const QString& nickname, int colourIndex)
{
    // Channel 2 and TTL 0; the user id fills both the sender id and the sender name.
    return buildChatLine({QStringLiteral("Mx"), 2, 0, userId, userId, time23,
                          QStringLiteral("#nickname ") + nickname + QLatin1Char(' ') + QString::number(colourIndex)});
}

QByteArray farewellLine(const QString& userId)
{
    // Channel 0, with the literal name "UserID" and time "0".
    return buildChatLine({QStringLiteral("Mx"), 0, 0, userId, QStringLiteral("UserID"), QStringLiteral("0"),
                          QStringLiteral("#disconnect")});
}

QByteArray nicknameReply(const QString& nickname, int colourIndex)
{
    return common::toCp1251(QStringLiteral("#nickname ") + common::bounded(nickname, 32) + QLatin1Char(' ')
                            + QString::number(colourIndex) + QLatin1Char(' '));
}

ReceivedLine splitRelayedLine(const QString& message)
{
    // The eight fields are number, type, channel, TTL, sender id, name, relay time and text; only
    // the number is checked (0..4294967295), while type, id and name are cut to size.
    const auto f = lineFields<8>(message);
    ReceivedLine line;
    line.number = toUInt32(f[0], QStringLiteral("номер сообщения"));
    line.type = f[1].left(3);
    line.channel = f[2];
    line.ttl = f[3];
    line.senderId = f[4].left(12);
    line.senderName = f[5].left(24);
    line.relayTime = f[6];
    line.text = f[7];
    return line;
}

QByteArray buildRelayedLine(const RelayedLine& line)
{
    QString head;
    head.reserve(64);
    // TTL is capped at 65535, and the head applies the same cuts as splitRelayedLine.
    head += QString::number(line.number) + kTab + line.type.left(3) + kTab + QString::number(line.channel) + kTab
        + QString::number(std::min<quint32>(line.ttl, 0xFFFF)) + kTab + line.senderId.left(12) + kTab
        + line.senderName.left(24) + kTab + QString::number(line.relayTime) + kTab;
    // One byte per character in Windows-1251: the text gets what the head leaves.
    const qsizetype room = std::max<qsizetype>(0, kLineLimit - head.size() - 1);
    return common::toCp1251(head + line.text.left(room) + kTab);
}

ServentInputLine splitServentLine(const QString& message)
{
    // The fields in front of the text (six in the client form, four in the servent's)
    // end within 255 characters; the text may take 255 more and its TAB.
    const int headFields = !message.isEmpty() && message[0].isDigit() ? 4 : 6;
    qsizetype textStart = 0;
    // Only a message over kLineLimit is walked: each head TAB must lie before kLineLimit, and
    // textStart ends just after the last one.
    for (int i = 0; i < headFields && message.size() > kLineLimit; ++i) {
        const qsizetype tab = message.indexOf(kTab, textStart);
        if (tab < 0 || tab >= kLineLimit)
            throw common::RangeError(QStringLiteral("строка длиннее 255 символов (%1)").arg(message.size()));
        textStart = tab + 1;
    }
    // For a shorter message textStart stays 0, and the whole line is held to this bound.
    if (message.size() - textStart > kTextLimit + 1)
        throw common::RangeError(QStringLiteral("текст длиннее 255 символов (%1)").arg(message.size() - textStart));
    // The limit passed here lets head plus text exceed kLineLimit, which the default limit of
    // lineFields would refuse.
    const auto f = lineFields<7>(message, textStart + kTextLimit + 1);
    ServentInputLine line;
    line.serventForm = !f[0].isEmpty() && f[0][0].isDigit();
    // In the servent form the second field serves as both sender id and name, and TTL stays empty.
    if (line.serventForm) {
        line.channel = f[0];
        line.senderId = f[1];
        line.senderName = f[1];
        line.time = f[2];
        line.type = f[3];
        line.text = f[4];
    } else {
        line.type = f[0];
        line.channel = f[1];
        line.ttl = f[2];
        line.senderId = f[3];
        line.senderName = f[4];
        line.time = f[5];
        line.text = f[6];
    }
    return line;
}

quint32 toUInt32(const QString& text, const QString& what)
{
    return static_cast<quint32>(toInteger(text, what, 0, 0xFFFFFFFFLL));
}

quint16 toUInt16(const QString& text, const QString& what)
{
    return static_cast<quint16>(toInteger(text, what, 0, 0xFFFF));
}

// 3 for File, 16 for any other kind.
int headerHashCount(TransferHeader::Kind kind) { return kind == TransferHeader::File ? 3 : 16; }

QString parseTransferHeader(const QByteArray& raw, TransferHeader::Kind kind, TransferHeader& out)
{
    // Returns an empty string on success and the error text otherwise; out is reset first and
    // keeps its pieces even on failure.
    out = TransferHeader{};
    out.kind = kind;
    out.raw = raw;
    const QByteArray& keyword = kind == TransferHeader::File ? wire::FileHeader : wire::InfoblockHeader;
    // The keyword and the last byte are stripped before splitting on '#'; the size is piece 1 for
    // a file and piece 2 otherwise.
    const QList<QByteArray> parts = raw.mid(keyword.size(), raw.size() - keyword.size() - 1).split('#');
    for (const QByteArray& p : parts)
        out.pieces << common::fromCp1251(p);
    const QString sizeText = kind == TransferHeader::File ? out.pieces.value(1) : out.pieces.value(2);
    // The size must be one to ten decimal digits with no sign or blank, so toLongLong cannot
    // overflow before the cap check.
    bool digits = !sizeText.isEmpty() && sizeText.size() <= 10;
    for (QChar c : sizeText)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const qint64 size = digits ? sizeText.toLongLong() : -1;
    if (size < 0 || size > kTransferSizeCap)
        return QStringLiteral("неверный размер '%1' (допустимо 0..%2)").arg(sizeText.left(32)).arg(kTransferSizeCap);
    out.size = size;
    return {};
}

// Hours have no leading zero, e.g. "9:05:07".
QString longTimeText(const QTime& t) { return t.toString(QStringLiteral("H:mm:ss")); }

QString dateTimeText(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")); }

}  // namespace net
