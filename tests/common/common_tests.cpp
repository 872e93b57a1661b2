// Shared helpers: field splitting, encodings, bounded texts, day serials, time stamps, Hex128, paths.
#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

#include "common/clock.h"
#include "common/dates.h"
#include "common/errors.h"
#include "common/hex128.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "common/texts.h"
#include "tests/support/workdir.h"

using namespace common;

TEST(GetField, SplitsAtOneCharacterDelimiter)
{
    struct Case
    {
        QString text;
        QChar delim;
        int n;
        QString expected;
    };
    const QChar tab = QLatin1Char('\t');
    const Case cases[] = {
        {QStringLiteral("a\tb\tc\t"), tab, 1, QStringLiteral("a")},
        {QStringLiteral("a\tb\tc\t"), tab, 2, QStringLiteral("b")},
        {QStringLiteral("a\tb\tc\t"), tab, 3, QStringLiteral("c")},
        {QStringLiteral("a\tb\tc\t"), tab, 4, QString()},  // a trailing delimiter makes no extra field
        {QStringLiteral("a\tb"), tab, 2, QStringLiteral("b")},
        {QStringLiteral("a\tb"), tab, 3, QString()},
        {QStringLiteral("a\t\tb"), tab, 2, QString()},  // empty field in the middle counts
        {QStringLiteral("a\t\tb"), tab, 3, QStringLiteral("b")},
        {QString(), tab, 1, QString()},
        {QStringLiteral("x y:z"), QLatin1Char(':'), 2, QStringLiteral("z")},
        {QStringLiteral("x y:z"), QLatin1Char(' '), 1, QStringLiteral("x")},
        {QStringLiteral("abc"), tab, 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetField(c.text, c.delim, c.n), c.expected) << qPrintable(c.text) << " n=" << c.n;
}

TEST(GetField, TextsOver255CharactersAreARangeError)
{
    EXPECT_NO_THROW(GetField(QString(255, QLatin1Char('a')), QLatin1Char('\t'), 1));
    EXPECT_THROW(GetField(QString(256, QLatin1Char('a')), QLatin1Char('\t'), 1), RangeError);
}

TEST(Cp1251, RoundTripsEveryByteAndMarksUnencodable)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
    EXPECT_EQ(toCp1251(QStringLiteral("Привет, Ёж №1")),
              QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9"
                         "1"));
    EXPECT_EQ(toCp1251(QStringLiteral("日")), QByteArray("?"));
    EXPECT_EQ(fromCp866(QByteArray("\x8F\xE0\xA8")), QStringLiteral("При"));
}

TEST(BoundedText, CutsOnWriteAndDistrustsLengthByteOnRead)
{
    char buf[1 + 5];
    writeBounded(buf, 5, QStringLiteral("Длинный текст"));
    EXPECT_EQ(buf[0], 5);
    EXPECT_EQ(readBounded(buf, 5), QStringLiteral("Длинн"));
    writeBounded(buf, 5, QStringLiteral("ab"));
    EXPECT_EQ(readBounded(buf, 5), QStringLiteral("ab"));
    EXPECT_EQ(buf[3], 0);
    buf[0] = static_cast<char>(200);  // damaged length byte
    EXPECT_EQ(readBounded(buf, 5).size(), 5);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const std::pair<double, double> cases[] = {{0.5, 0},    {1.5, 2},    {2.5, 2},       {-0.5, 0},     {-1.5, -2},
                                               {2.4999, 2}, {2.5001, 3}, {15 * 1.5, 22}, {22 * 1.5, 33}};
    for (auto [x, r] : cases)
        EXPECT_EQ(roundHalfEven(x), r) << x;
}

TEST(DaySerial, DayNumberAdvancesAtMidday)
{
    const QDate d(2025, 4, 13);  // serial 45760
    EXPECT_DOUBLE_EQ(toDaySerial(QDateTime(d, QTime(0, 0))), 45760.0);
    EXPECT_EQ(DayNumber(QDateTime(d, QTime(11, 59))), 45760 - 45393);
    EXPECT_EQ(DayNumber(QDateTime(d, QTime(12, 1))), 45761 - 45393);
    // Exactly 12:00 is a half: 45760.5 rounds to the even 45760, 45761.5 to 45762.
    EXPECT_EQ(DayNumber(QDateTime(d, QTime(12, 0))), 45760 - 45393);
    EXPECT_EQ(DayNumber(QDateTime(d.addDays(1), QTime(12, 0))), 45762 - 45393);
    EXPECT_EQ(DayNumber(QDateTime(QDate(2024, 4, 11), QTime(8, 0))), 0);
}

// The kept date turns exactly at local midnight, also where a change to
// summer time skips midnight (Sao Paulo, 4 November 2018, 00:00 -> 01:00),
// and follows a clock that is set back.
TEST(LocalDate, CacheTurnsAtLocalMidnightBothWays)
{
    const QByteArray oldZone = qgetenv("TZ");
    for (const char* zone : {"UTC", "Europe/Moscow", "America/Sao_Paulo"}) {
        SCOPED_TRACE(zone);
        if (!QTimeZone(zone).isValid())
            continue;
        qputenv("TZ", zone);
        tzset();
        const QDate day(2018, 11, 4);
        const qint64 midnight = day.startOfDay().toMSecsSinceEpoch();
        LocalDateCache cache;
        for (const qint64 offset : {-50000, -20000, -1, 0, 1, 30000, 0, -1, -59000, 0})
            EXPECT_EQ(cache.dateAt(midnight + offset), offset < 0 ? day.addDays(-1) : day) << offset;
        EXPECT_EQ(cache.dateAt(midnight + 86400000LL * 3),
                  QDateTime::fromMSecsSinceEpoch(midnight + 86400000LL * 3).date());
    }
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
    const QDate before = QDate::currentDate();
    const QDate today = systemClock().today();
    EXPECT_TRUE(today == before || today == QDate::currentDate());
}

TEST(TimeStamp, TwentyThreeCharacterScientificText)
{
    EXPECT_EQ(timeStampText(137.5), QStringLiteral(" 1.37500000000000E+0002"));
    EXPECT_EQ(timeStampText(137.5).size(), 23);
    EXPECT_EQ(timeStampText(0.25), QStringLiteral(" 2.50000000000000E-0001"));
    EXPECT_EQ(timeStampText(-2.0), QStringLiteral("-2.00000000000000E+0000"));
    EXPECT_EQ(timeStampText(QDateTime(QDate(2022, 2, 14).addDays(137), QTime(12, 0))),
              QStringLiteral(" 1.37500000000000E+0002"));
    EXPECT_EQ(timeStampText(137.5).left(20), QStringLiteral(" 1.37500000000000E+0"));
}

TEST(Ctq, QuantaOf144SecondsSinceTheNetworkEpoch)
{
    const QDateTime epoch(QDate(2022, 2, 14), QTime(0, 0));
    EXPECT_EQ(ctqNumber(epoch), 0u);
    EXPECT_EQ(ctqNumber(epoch.addSecs(144)), 1u);
    EXPECT_EQ(ctqNumber(epoch.addDays(1)), 600u);
    EXPECT_EQ(quantumOfDay(epoch.addDays(3).addSecs(144 * 10)), 10u);
    EXPECT_EQ(quantumOfDay(QDateTime(QDate(2023, 1, 1), QTime(23, 59, 59))), 0u);  // 599.99 rounds to 600, wraps
}

TEST(Hex128Text, MostSignificantWordFirst)
{
    const Words128 v = {0x00000004u, 0x00000003u, 0xABCDEF01u, 0x00000001u};  // W0..W3
    EXPECT_EQ(Hex128(v), QStringLiteral("00000001ABCDEF010000000300000004"));
    Words128 back{};
    ASSERT_TRUE(parseHex128(Hex128(v), back));
    EXPECT_EQ(back, v);
    ASSERT_TRUE(parseHex128(QStringLiteral("1F"), back));
    EXPECT_EQ(back, (Words128{0x1F, 0, 0, 0}));
    EXPECT_FALSE(parseHex128(QStringLiteral("XYZ"), back));
    EXPECT_FALSE(parseHex128(QString(33, QLatin1Char('1')), back));
}

TEST(DataPath, MixedSeparatorsResolveToOneRelativePath)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("pdata/") + QStringLiteral("\\logs\\chatlog.dat"), QStringLiteral("pdata/logs/chatlog.dat")},
        {QStringLiteral("newhashs\\cur_hash.dat"), QStringLiteral("newhashs/cur_hash.dat")},
        {QStringLiteral("coinbase") + QStringLiteral("\\coinnum.INI"), QStringLiteral("coinbase/coinnum.INI")},
        {QStringLiteral("base/") + QStringLiteral("\\histphotos\\"), QStringLiteral("base/histphotos/")},
        {QStringLiteral("\\versions.log"), QStringLiteral("versions.log")},
        {QStringLiteral("base/p2p/abc.iba"), QStringLiteral("base/p2p/abc.iba")},
        {QStringLiteral("/home/u//x\\y"), QStringLiteral("/home/u/x/y")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(dataPath(in), out) << qPrintable(in);
}

TEST(TextFile, Windows1251LinesWithCrLfAndFailuresNamed)
{
    testsupport::WorkDir wd;
    const QStringList lines = {QStringLiteral("<html>"), QString(), QStringLiteral("Строка №2")};
    writeTextLines(QStringLiteral("\\log.txt"), lines);
    EXPECT_EQ(wd.readFile(QStringLiteral("log.txt")),
              QByteArray("<html>\r\n\r\n\xD1\xF2\xF0\xEE\xEA\xE0 \xB9"
                         "2\r\n"));
    QStringList back;
    ASSERT_TRUE(readTextLines(QStringLiteral("log.txt"), back));
    EXPECT_EQ(back, lines);

    wd.writeFile(QStringLiteral("lf.txt"), QByteArray("a\nb"));
    ASSERT_TRUE(readTextLines(QStringLiteral("lf.txt"), back));
    EXPECT_EQ(back, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(readTextLines(QStringLiteral("missing.txt"), back));

    try {
        writeTextLines(QStringLiteral("log.txt/inside.txt"), lines);  // a file is in the way
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("log.txt/inside.txt")));
    }
    EXPECT_EQ(readTextLines(QStringLiteral("log.txt"), back), true);
    EXPECT_EQ(back, lines);
}
