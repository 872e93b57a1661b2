// The coin base: the INI's number, the coins, their values and the balance, and its failures.
#include "mining/coinbase.h"

#include "common/errors.h"
#include "dbf/tdbf.h"
#include "tests/support/workdir.h"

#include <gtest/gtest.h>

using namespace mining;

namespace {

// Each test gets a working directory with a coinbase folder and writes the INI and the base files
// it needs itself.
class CoinBaseTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;

    void SetUp() override { wd.makeDirs({QStringLiteral("coinbase")}); }

    void writeIni(const QByteArray& number)
    {
        // The number goes into the INI unchecked, so a test could also write text that is no
        // number.
        wd.writeFile(QStringLiteral("coinbase/coinnum.INI"), "[files]\r\nCoinFile=" + number + "\r\n");
    }

    // A coin base with the nine columns, one record per difficulty text.
    void writeBase(int n, const QStringList& difficulties)
    {
        dbf::TDBF t;
        t.SetTableName(coinbase::tablePath(n));
        // Nine character columns; Hash1 to Hash4 are 16 wide and the rest 10.
        const char* names[] = {"CoinNum", "Diff", "Hash1", "Hash2", "Hash3", "Hash4", "Owner", "DateCr", "DateTr"};
        // Indexes 2 to 5 of names are the four hash columns.
        for (int f = 0; f < 9; ++f)
            t.AddFieldDefs(QString::fromLatin1(names[f]), dbf::ftCharacter, f >= 2 && f <= 5 ? 16 : 10, 0);
        t.CreateTable();
        for (int i = 0; i < difficulties.size(); ++i) {
            // Judging by the rows the tests expect, field numbers 1, 2, 3 and 7 fill the coin
            // number, difficulty, Hash1 and Owner; every other field stays empty.
            t.Append();
            t.SetFieldData(1, QString::number(i + 1));
            t.SetFieldData(2, difficulties[i]);
            t.SetFieldData(3, QStringLiteral("A1B2C3D4E5F60718"));
            t.SetFieldData(7, QStringLiteral("Nekto"));
            t.Post();
        }
        t.Close();
    }
};

}  // namespace

// The value doubles with each step above difficulty 6: 6 is worth 1 and 17 is worth 2^(17-6) =
// 2048, so the balance is 1 + 2048 = 2049.
TEST_F(CoinBaseTest, CoinsOfDifficulty6And17Make2049)
{
    writeIni("7");
    writeBase(7, {QStringLiteral("6"), QStringLiteral("17")});
    CoinListing l;
    ASSERT_TRUE(coinbase::listCoins(l));
    EXPECT_TRUE(l.complete);
    ASSERT_EQ(l.rows.size(), 2);
    // A listed row holds six texts: number, difficulty and the four hash columns, with the empty
    // hash columns as empty strings.
    EXPECT_EQ(l.rows[1],
              (QStringList{QStringLiteral("2"), QStringLiteral("17"), QStringLiteral("A1B2C3D4E5F60718"), QString(),
                           QString(), QString()}));
    EXPECT_EQ(coinbase::balanceText(l.balance), QStringLiteral("2049 Zuzedez"));
}

TEST_F(CoinBaseTest, ASingleCoinAndAnEmptyDifficulty)
{
    writeIni("1");
    // An empty difficulty counts as 6, which is worth 1.
    writeBase(1, {QString()});
    CoinListing l;
    ASSERT_TRUE(coinbase::listCoins(l));
    EXPECT_EQ(l.rows.size(), 1);
    EXPECT_EQ(l.balance, 1);
    EXPECT_EQ(l.difficulties, (QList<int>{6}));
}

TEST_F(CoinBaseTest, FailuresOfTheIniTheBaseAndTheDifficulty)
{
    CoinListing l;
    // No INI: "xyz" is no number.
    EXPECT_THROW(coinbase::listCoins(l), common::ConvertError);
    writeIni("3");
    // An INI naming base 3 while no such base exists gives false without throwing.
    EXPECT_FALSE(coinbase::listCoins(l));  // no base: nothing, no message
    writeBase(3, {});
    // An empty base throws a common::Error whose text the test checks in full.
    try {
        coinbase::listCoins(l);
        ADD_FAILURE() << "an empty base lists nothing";
    } catch (const common::Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("First: В файле нет записей"));
    }
    writeBase(3, {QStringLiteral("8"), QStringLiteral("18"), QStringLiteral("6")});
    // Difficulty 18 lies outside the accepted range, so the third record is never reached.
    EXPECT_THROW(coinbase::listCoins(l), common::RangeError);
    // The two rows listed before the throw stay in l, which the caller can tell apart by complete
    // being false.
    EXPECT_EQ(l.rows.size(), 2);  // the listing ends at the bad coin
    EXPECT_FALSE(l.complete);
}

TEST_F(CoinBaseTest, CoinValuesDoubleWithDifficulty)
{
    EXPECT_EQ(coinbase::coinValue(QStringLiteral("6")), 1);
    EXPECT_EQ(coinbase::coinValue(QStringLiteral("7")), 2);
    // Surrounding spaces are trimmed: " 17 " gives 2^11 = 2048.
    EXPECT_EQ(coinbase::coinValue(QStringLiteral(" 17 ")), 2048);
    EXPECT_EQ(coinbase::coinValue(QString()), 1);
    // Five is below the lowest difficulty, so it is a range error; "x" cannot be converted at all.
    EXPECT_THROW(coinbase::coinValue(QStringLiteral("5")), common::RangeError);
    EXPECT_THROW(coinbase::coinValue(QStringLiteral("x")), common::ConvertError);
}
