// The coin base: the number in "coinnum.INI", the coin table, coin values and the balance.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace mining {

// What "Посмотреть монеты" and the compact view read from the coin base.
struct CoinListing
{
    QList<QStringList> rows;  // fields 1..6 of each coin, in record order
    QList<int> difficulties;  // the compact view's: at most the first 1000 coins
    int64_t balance = 0;
    bool complete = false;  // every record was read; the balance is valid
};

namespace coinbase {

inline constexpr int kMinDifficulty = 6;
inline constexpr int kMaxDifficulty = 17;
inline constexpr int kCompactCoins = 1000;
inline constexpr int kCompactColumns = 50;

// "coinbase" + "\coinnum.INI"
QString iniPath();
// "coinbase\coinbase" + N + ".dbf"
QString tablePath(int number);
// N of section "files", key "CoinFile" ("xyz" when missing); a value that is no
// number raises common::ConvertError.
int readCoinNumber();
// 2^(d − 6) for a difficulty 6..17 (an empty text is 6); anything else raises
// common::RangeError (a text that is no number: common::ConvertError).
int64_t coinValue(const QString& difficulty);
// " Zuzedez" after the balance.
QString balanceText(int64_t balance);

// Reads every coin into `out` as far as it gets; false (and nothing read) when the
// coin base does not exist. Errors raise: the INI's number, an empty base (the
// table's "First: В файле нет записей"), a difficulty out of range; what was read
// before stays in `out`.
bool listCoins(CoinListing& out);

}  // namespace coinbase

}  // namespace mining
