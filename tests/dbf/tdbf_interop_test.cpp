// TDBF against an independent dBase implementation (Debian's python3-dbf), in both directions.
#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "dbf/tdbf.h"
#include "tests/dbf/dbf_test_util.h"
#include "tests/support/workdir.h"

using namespace dbf;
using namespace dbftest;
using testsupport::WorkDir;

namespace {

// Debian's own interpreter, where python3-dbf lives, isolated from the
// working folder and from any user site packages.
QByteArray runInterop(const QStringList& args, const QByteArray& input = {})
{
    // The script path comes first and the caller's arguments follow it, so the first argument
    // picks the script's mode ("dump" or "write") and the rest go to that mode.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-I"), testsupport::sourcePath(QStringLiteral("tests/dbf/dbf_interop.py"))}
                + args);
    // A process that never starts adds a non-fatal failure and returns an empty result. The empty
    // output then parses to an empty JSON object, so the caller's size checks fail instead of
    // reading past the end.
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start /usr/bin/python3 (Debian package python3-dbf)";
        return {};
    }
    // Closing stdin right after writing lets the script see end of input. A script that reads all
    // of stdin would otherwise wait until the 60-second timeout.
    p.write(input);
    p.closeWriteChannel();
    // The result of waitForFinished is not checked here. The exit status and exit code are checked
    // instead, and stderr is attached to the exit-code failure so a Python traceback shows up in
    // the test log.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Only stdout is returned; for "dump" it holds the JSON that dump() parses.
    return p.readAllStandardOutput();
}

// Output that is not valid JSON, or a failed run, gives an empty QJsonObject. Field and record
// arrays read from it then have size 0.
QJsonObject dump(const QString& path, const char* codepage = "cp1251")
{
    const QByteArray out = runInterop({QStringLiteral("dump"), path, QString::fromLatin1(codepage)});
    return QJsonDocument::fromJson(out).object();
}

// How python3-dbf shows a value that TDBF reads as `tdbfText` from a field of `type`.
QString pythonText(QChar type, const QString& tdbfText)
{
    // Blank or whitespace-only TDBF text stands for an empty value of any type, and python3-dbf is
    // expected to show it as an empty string.
    if (tdbfText.trimmed().isEmpty())
        return {};
    switch (type.toLatin1()) {
    case 'D': {
        // TDBF shows dates as dd.mm.yy. Years 00..50 map to the 2000s and 51..99 to the 1900s:
        // "05.03.24" gives 2024-03-05 and "01.01.51" gives 1951-01-01, in ISO form.
        const int yy = tdbfText.mid(6, 2).toInt();
        const QDate d(yy <= 50 ? 2000 + yy : 1900 + yy, tdbfText.mid(3, 2).toInt(), tdbfText.left(2).toInt());
        return d.toString(Qt::ISODate);
    }
    // TDBF reads logicals as "True"/"False" and python3-dbf shows them as "T"/"F". Any text other
    // than exactly "True" maps to "F".
    case 'L':
        return tdbfText == QLatin1String("True") ? QStringLiteral("T") : QStringLiteral("F");
    // Character text is compared unchanged; numeric fields are compared as numbers by the caller
    // before this is reached.
    default:
        return tdbfText;
    }
}

// Checks that python3-dbf reads exactly what TDBF holds in `t` (all records).
void expectSameTable(TDBF& t, const QJsonObject& py)
{
    // Each JSON field is [name, type letter, size, decimals] in table order. TDBF numbers fields
    // from 1, hence i - 1 into the array.
    const QJsonArray fields = py[QLatin1String("fields")].toArray();
    // ASSERT_EQ returns from this helper on a mismatch, so the loops below never index past either
    // side.
    ASSERT_EQ(fields.size(), t.FieldCount());
    for (int i = 1; i <= t.FieldCount(); ++i) {
        const QJsonArray f = fields[i - 1].toArray();
        EXPECT_EQ(f[0].toString(), t.FieldName(i));
        EXPECT_EQ(f[1].toString(), QString(t.FieldType(i)));
        EXPECT_EQ(f[2].toInt(), t.FieldSize(i));
        EXPECT_EQ(f[3].toInt(), t.FieldDecimals(i));
    }
    const QJsonArray records = py[QLatin1String("records")].toArray();
    // Deleted records count on both sides; the deletion flag is compared per record below.
    ASSERT_EQ(records.size(), t.RecordCount());
    for (int r = 1; r <= t.RecordCount(); ++r) {
        SCOPED_TRACE(r);
        // IsDeleted and GetFieldData read the current record, so the cursor must be moved first.
        t.GoToRecord(r);
        const QJsonObject rec = records[r - 1].toObject();
        EXPECT_EQ(rec[QLatin1String("deleted")].toBool(), t.IsDeleted());
        const QJsonArray values = rec[QLatin1String("values")].toArray();
        for (int i = 1; i <= t.FieldCount(); ++i) {
            const QString mine = t.GetFieldData(i);
            const QString theirs = values[i - 1].toString();
            // Non-empty N and F values are compared as doubles after TDBF's decimal separator is
            // swapped for '.', since a table built with ',' shows "3,25" where Python gives
            // "3.25". Empty numerics fall to the text branch, where both sides must be empty.
            if ((t.FieldType(i) == QLatin1Char('N') || t.FieldType(i) == QLatin1Char('F')) && !mine.isEmpty())
                EXPECT_DOUBLE_EQ(theirs.toDouble(),
                                 QString(mine).replace(t.DecimalSeparator(), QLatin1Char('.')).toDouble())
                    << t.FieldName(i).toStdString();
            else
                EXPECT_EQ(theirs, pythonText(t.FieldType(i), mine)) << t.FieldName(i).toStdString();
        }
    }
}

}  // namespace

// Three records, the second deleted, with Cyrillic, guillemets and © to exercise cp1251 text in an
// independent reader.
TEST(TdbfInterop, InfoblockTableIsReadByPythonDbf)
{
    WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    const QString path = QStringLiteral("base/baseib.dbf");
    TDBF t;
    createTable(t, path, infoblockFields());
    // Values follow the field order of infoblockFields().
    appendRow(t,
              {"1", "a1b2c3d4e5", "4", "1", "1", "news.nrv", "Первый инфоблок: «кавычки» и ёлка", "© Автор",
               "45393.51235", "45400.25", "3", "htap://a1b2c3d4e5", "тег1 тег2", "all", "m", "00FF"});
    appendRow(t, {"2", "zzzzzzzzzz", "0", "1", "1", "x.it.nrv", "Удалённый", "", "", "", "", "", "", "", "", ""});
    // Strings of 64 'd' and 128 'n' put long text into the wide character fields.
    appendRow(t,
              {"9999", "0123456789", "5", "12", "34", QByteArray(64, 'd').constData(), QByteArray(128, 'n').constData(),
               "", "1", "99999.99999", "99", "", "", "", "", ""});
    // The deletion flag is written at once, so the dump made right after already sees record 2 as
    // deleted.
    t.GoToRecord(2);
    t.SetDeleted(true);
    expectSameTable(t, dump(path));

    // Packing keeps the table readable to others.
    t.PackTable();
    // Three records with one deleted leave two after the pack.
    EXPECT_EQ(t.RecordCount(), 2);
    expectSameTable(t, dump(path));
}

TEST(TdbfInterop, EveryFieldTypeIsReadByPythonDbf)
{
    WorkDir wd;
    // The comma separator makes TDBF show numeric text with ','. This checks that input with
    // either separator still lands in the file in a form python3-dbf reads.
    TDBF t(QLatin1Char(','));
    createTable(t, QStringLiteral("types.dbf"), everyTypeFields());
    // Dates on both sides of the year pivot ("01.01.51" is 1951, "31.12.50" is 2050) and logical
    // words in several spellings are all checked against the independent reader.
    appendRow(t, {"Щука", "123456", "-1234.5", "3,25", "05.03.24", "yes"});
    appendRow(t, {"", "-99999", "0.005", "", "01.01.51", "FALSE"});
    appendRow(t, {"x", "", "", "-0.00001", "31.12.50", ""});
    appendRow(t, {"z", "0", "999999.99", "1e5", "", "T"});
    expectSameTable(t, dump(QStringLiteral("types.dbf")));
}

TEST(TdbfInterop, TablesWrittenByPythonDbfAreReadByTdbf)
{
    WorkDir wd;
    // The field list uses python3-dbf's spec syntax, and null stands for an empty value.
    // "deleted": [1] marks the second record, which the spot check after Next below confirms.
    const QByteArray request = R"({"fields": "NAME C(20); COUNT N(6,0); PRICE N(9,2); SERIAL F(13,5); BORN D; ALIVE L",
        "records": [["Привет, мир", 42, -3.75, 45393.51235, "2024-03-05", true],
                    ["удалена", -1, 0, 0, "1951-01-01", false],
                    ["", null, null, null, null, null],
                    ["Ёж", 999999, 123456.78, 1e-05, "2050-12-31", false]],
        "deleted": [1]})";
    // TDBF is given no code page, so reading the Cyrillic text correctly in both passes depends on
    // what each file itself records.
    for (const char* codepage : {"cp1251", "cp866"}) {
        SCOPED_TRACE(codepage);
        const QString path = QStringLiteral("py_%1.dbf").arg(QLatin1String(codepage));
        // Only the exit code of the write is checked, inside runInterop; the table is then judged
        // by reading it.
        runInterop({QStringLiteral("write"), path, QString::fromLatin1(codepage)}, request);
        TDBF t;
        t.SetTableName(path);
        t.Open();
        // The count of 4 includes the record marked deleted.
        ASSERT_EQ(t.RecordCount(), 4);
        expectSameTable(t, dump(path, codepage));
        // Spot checks against the values given, not just against the other reader.
        t.GoToRecord(1);
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("Привет, мир"));
        // PRICE is N(9,2), but TDBF gives "-3.75" here, not a zero-padded "-3.750".
        EXPECT_EQ(t.GetFieldData(3), QStringLiteral("-3.75"));
        // The ISO date 2024-03-05 written by Python reads back as dd.mm.yy.
        EXPECT_EQ(t.GetFieldData(5), QStringLiteral("05.03.24"));
        EXPECT_EQ(t.GetFieldData(6), QStringLiteral("True"));
        // Record 2 is the one the request listed under "deleted".
        t.Next();
        EXPECT_TRUE(t.IsDeleted());
        // 1951 shows as "51", which pythonText maps back to 1951 through the pivot.
        EXPECT_EQ(t.GetFieldData(5), QStringLiteral("01.01.51"));
        t.Last();
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("Ёж"));

        // A record TDBF adds to their table reads back in theirs.
        t.Append();
        t.SetFieldData(1, QStringLiteral("Новая"));
        t.SetFieldData(3, QStringLiteral("7.5"));
        // The leap day checks that a dd.mm.yy value becomes the full date 2024-02-29 on the Python
        // side.
        t.SetFieldData(5, QStringLiteral("29.02.24"));
        t.Post();
        const QJsonArray records = dump(path, codepage)[QLatin1String("records")].toArray();
        ASSERT_EQ(records.size(), 5);
        const QJsonArray last = records[4].toObject()[QLatin1String("values")].toArray();
        EXPECT_EQ(last[0].toString(), QStringLiteral("Новая"));
        // last[2] is PRICE. Python must read the number TDBF wrote as 7.5, with no trailing zeros
        // in its text.
        EXPECT_EQ(last[2].toString(), QStringLiteral("7.5"));
        EXPECT_EQ(last[4].toString(), QStringLiteral("2024-02-29"));
    }
}
