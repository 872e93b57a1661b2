// norvane-coingen: the example coin base of the working-folder skeleton, made of real found hashes.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>

#include "common/hex128.h"
#include "dbf/tdbf.h"
#include "mining/coinbase.h"
#include "mining/hashlevel.h"
#include "mining/minerhash.h"

namespace {

// The first hashes from key 1 upward with at least six leading zero bits, until
// there are `count` of them and one of difficulty 12 or more: each becomes a coin of
// its difficulty (at most 17), its hash cut into four parts of eight digits.
int writeCoinBase(const QString& path, int count)
{
    dbf::TDBF t;
    t.SetTableName(path);
    t.AddFieldDefs(QStringLiteral("CoinNum"), dbf::ftCharacter, 8, 0);
    t.AddFieldDefs(QStringLiteral("Diff"), dbf::ftCharacter, 2, 0);
    for (int part = 1; part <= 4; ++part)
        t.AddFieldDefs(QStringLiteral("Hash%1").arg(part), dbf::ftCharacter, 8, 0);
    t.AddFieldDefs(QStringLiteral("Owner"), dbf::ftCharacter, 16, 0);
    t.AddFieldDefs(QStringLiteral("DateCr"), dbf::ftCharacter, 8, 0);
    t.AddFieldDefs(QStringLiteral("DateTr"), dbf::ftCharacter, 8, 0);
    t.CreateTable();

    mining::TMinerHasher hasher;
    common::Words128 key = {1, 0, 0, 0};
    int coins = 0;
    bool big = false;
    const QDate created(2024, 4, 11);
    while (coins < count || !big) {
        const mining::MinerStep& s = hasher.step(key);
        const int zeros = mining::LeadingZeroBits(s.hash);
        if (zeros >= mining::coinbase::kMinDifficulty && (coins < count || zeros >= 12)) {
            const int difficulty = std::min(zeros, mining::coinbase::kMaxDifficulty);
            big = big || difficulty >= 12;
            const QString hex = common::Hex128(s.hash);
            ++coins;
            t.Append();
            t.SetFieldData(1, QStringLiteral("%1").arg(coins, 5, 10, QLatin1Char('0')));
            t.SetFieldData(2, QString::number(difficulty));
            for (int part = 0; part < 4; ++part)
                t.SetFieldData(3 + part, hex.mid(part * 8, 8));
            t.SetFieldData(7, QStringLiteral("Norvane"));
            t.SetFieldData(8, created.addDays(coins).toString(QStringLiteral("dd.MM.yy")));
            t.SetFieldData(9, created.addDays(coins + 30).toString(QStringLiteral("dd.MM.yy")));
            t.Post();
        }
        key = mining::addToCounter(key, 1);
    }
    t.Close();
    return coins;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: norvane-coingen <skeleton folder>\n");
        return 2;
    }
    try {
        const QString folder = QDir(args[1]).filePath(QStringLiteral("coinbase"));
        if (!QDir().mkpath(folder))
            throw common::Error(QStringLiteral("Не удалось создать папку ") + folder);
        const int n = writeCoinBase(QDir(folder).filePath(QStringLiteral("coinbase1.dbf")), 40);
        std::printf("norvane-coingen: %d coins\n", n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norvane-coingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
