// The level grids' model: rows from the listing, columns and titles.
#include "tessary/core/gridmodel.h"

#include "tests/support/workdir.h"
#include "tests/tessary/tables.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace tessary;
using namespace tessarytest;

TEST(LevelGridModel, ShowsOneLevelOfTheListing)
{
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("newhashs/h.dat"),
                 table({hashOfLevel(19, 5), hashOfLevel(20, 1), hashOfLevel(19, 3), hashOfLevel(25, 0)}));
    HashBase base;
    base.LoadHashBase(QStringLiteral("newhashs"));
    base.SortEntries();
    auto listing = std::make_shared<const Listing>(base.ListByLevel());
    ASSERT_EQ(listing->top, 25);

    LevelGridModel model(6);  // tab G: level 25 - 6
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ключ"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Хеш"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QString());

    model.setListing(&base, listing);
    EXPECT_EQ(model.level(), 19);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, 0)).toInt(), 2);
    // Sorted by hash: W2 is the complement of the low bits, so 5 comes before 3.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("00000000000000000000000000000001"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), common::Hex128(hashOfLevel(19, 5)));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("00000000000000000000000000000003"));
    EXPECT_EQ(model.data(model.index(0, 3)).toInt(), 19);
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::EditRole).isValid());

    // Beyond the twelve listed levels, and without a listing, grids are empty.
    LevelGridModel beyond(12);
    beyond.setListing(&base, listing);
    EXPECT_EQ(beyond.rowCount(), 0);
    model.setListing(nullptr, nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}
