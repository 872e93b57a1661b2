// Reading the coin base through the table component.
#include "mining/coinbase.h"

#include "common/errors.h"
#include "common/paths.h"
#include "dbf/tdbf.h"

#include <QFile>
#include <QSettings>

namespace mining::coinbase {

QString iniPath() { return common::dataPath(QStringLiteral("coinbase") + QStringLiteral("\\coinnum.INI")); }

QString tablePath(int number)
{
    return common::dataPath(QStringLiteral("coinbase\\coinbase") + QString::number(number) + QStringLiteral(".dbf"));
}

// A missing key yields the default "xyz", which fails toInt. An absent CoinFile entry therefore
// raises ConvertError instead of choosing a table.
int readCoinNumber()
{
    const QSettings ini(iniPath(), QSettings::IniFormat);
    const QString text = ini.value(QStringLiteral("files/CoinFile"), QStringLiteral("xyz")).toString().trimmed();
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw common::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

// Each difficulty step doubles the value: 6 gives 1, 9 gives 1 << 3 = 8, and 17 gives 2048.
int64_t coinValue(const QString& difficulty)
{
    const QString t = difficulty.trimmed();
    int d = kMinDifficulty;
    if (!t.isEmpty()) {
        bool ok = false;
        d = t.toInt(&ok);
        if (!ok)
            throw common::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
    }
    if (d < kMinDifficulty || d > kMaxDifficulty)
        throw common::RangeError();
    return int64_t(1) << (d - kMinDifficulty);
}

QString balanceText(int64_t balance) { return QString::number(balance) + QStringLiteral(" Zuzedez"); }

// Rows are padded to six fields with empty strings when the table has fewer. The current record is
// processed before AtLastRecord is checked, so the first record is always handled once First
// succeeds. A record's row is appended before coinValue can raise, so a failing record still
// appears in out. complete is set only after the last record.
bool listCoins(CoinListing& out)
{
    out = {};
    const QString path = tablePath(readCoinNumber());
    if (!QFile::exists(path))
        return false;
    dbf::TDBF table;
    table.SetTableName(path);
    table.Open();
    table.First();
    const int fields = std::min(table.FieldCount(), 6);
    for (;;) {
        QStringList row;
        for (int f = 1; f <= 6; ++f)
            row << (f <= fields ? table.GetFieldData(f) : QString());
        out.rows << row;
        const QString difficulty = row.value(1).trimmed();
        if (out.difficulties.size() < kCompactCoins)
            out.difficulties << (difficulty.isEmpty() ? kMinDifficulty : difficulty.toInt());
        out.balance += coinValue(difficulty);
        if (table.AtLastRecord())
            break;
        table.Next();
    }
    table.Close();
    out.complete = true;
    return true;
}

}  // namespace mining::coinbase
