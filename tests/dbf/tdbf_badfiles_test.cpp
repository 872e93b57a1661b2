// TDBF against damaged and foreign files: refused with a clear error or read as far as they go, never read or written past a buffer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <sys/resource.h>

#include "dbf/tdbf.h"
#include "tests/dbf/dbf_test_util.h"
#include "tests/support/workdir.h"

using namespace dbf;
using namespace dbftest;
using testsupport::WorkDir;

namespace {

const QString kBadTable = QStringLiteral("t.dbf");

// A sound table of every field type with three records.
QByteArray goodTable()
{
    TDBF t;
    createTable(t, kBadTable, everyTypeFields());
    appendRow(t, {"один", "1", "1.5", "45393.5", "01.02.03", "yes"});
    appendRow(t, {"два", "-2", "", "", "", "no"});
    appendRow(t, {"три", "3", "3", "3", "31.12.99", ""});
    t.Close();
    return fileBytes(kBadTable);
}

// What the fuzz target does with each input: read every field of every record
// and put it back. Returns the error text, or "" when the table was usable.
QString readEverything(const QString& path)
{
    TDBF t;
    t.SetTableName(path);
    return errorOf([&] {
        t.Open();
        if (t.RecordCount() == 0)
            return;
        t.First();
        for (;;) {
            for (int i = 1; i <= t.FieldCount(); ++i) {
                const QString v = t.GetFieldData(i);
                try {
                    t.SetFieldData(i, v);
                } catch (const ED&) { }
            }
            if (t.AtLastRecord())
                break;
            t.Next();
        }
    });
}

}  // namespace

TEST(TdbfBadFiles, DamagedHeadersAreRefused)
{
    const QString unreadable = QStringLiteral("ReadHeader: Ошибка чтения заголовка файла");
    const QString headerLength = QStringLiteral("ReadHeader: Недопустимая длина заголовка файла");
    const QString tooLong = QStringLiteral("ReadHeader: Длина записи больше 4000 байт");
    const QString fields = QStringLiteral("ReadHeader: Описания полей не соответствуют длине записи");
    const QString count = QStringLiteral("ReadHeader: Число записей не соответствует размеру файла");
    const struct
    {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const QString& message;
    } cases[] = {
        {"empty file", [](QByteArray& b) { b.clear(); }, unreadable},
        {"shorter than a header", [](QByteArray& b) { b.truncate(20); }, unreadable},
        {"descriptors cut off", [](QByteArray& b) { b.truncate(100); }, unreadable},
        {"header length 32", [](QByteArray& b) { setU16(b, 8, 32); }, headerLength},
        {"no fields", [](QByteArray& b) { setU16(b, 8, 63); }, headerLength},
        {"terminator in place of the first field", [](QByteArray& b) { b[32] = '\x0D'; }, headerLength},
        {"header beyond the file", [](QByteArray& b) { setU16(b, 8, 32 * 1000 + 1); }, unreadable},
        {"record of 4001 bytes", [](QByteArray& b) { setU16(b, 10, 4001); }, tooLong},
        {"record of 65535 bytes", [](QByteArray& b) { setU16(b, 10, 65535); }, tooLong},
        {"fields wider than the record", [](QByteArray& b) { setU16(b, 10, 5); }, fields},
        {"record length 0", [](QByteArray& b) { setU16(b, 10, 0); }, fields},
        {"field grown past the record", [](QByteArray& b) { b[32 + 16] = char(200); }, fields},
        {"count negative", [](QByteArray& b) { setI32(b, 4, -1); }, count},
    };
    WorkDir wd;
    const QByteArray good = goodTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray b = good;
        c.damage(b);
        writeBytes(kBadTable, b);
        TDBF t;
        t.SetTableName(kBadTable);
        EXPECT_EQ(errorOf([&] { t.Open(); }), c.message);
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(t.FieldCount(), 0);
        EXPECT_EQ(t.RecordCount(), 0);
        EXPECT_EQ(fileBytes(kBadTable), b);  // refused files are never written
    }
}

TEST(TdbfBadFiles, ToleratedOddities)
{
    WorkDir wd;
    const QByteArray good = goodTable();
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no end byte", good.left(good.size() - 1)},
        {"bytes after the end", good + QByteArray(33, '\x1A')},
        {"no header terminator", QByteArray(good).replace(32 * 7, 1, "\0", 1)},
        {"unknown field type", QByteArray(good).replace(32 + 11, 1, "M")},
        {"other language driver", QByteArray(good).replace(29, 1, "\xC9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(kBadTable, c.bytes);
        EXPECT_EQ(readEverything(kBadTable), QStringLiteral("<no error>"));
        TDBF t;
        t.SetTableName(kBadTable);
        t.Open();
        EXPECT_EQ(t.RecordCount(), 3);
        t.Last();
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("три"));
    }
}

// Headers longer than 32 × (fields + 1) + 1, as other writers make them (with
// padding after the terminator, or dBase IV and FoxPro's 263-byte tail), or
// ending without a terminator: the descriptors are read up to the terminator
// or the end of the header, and the records start at the header length. The
// tail of the header survives every write, and none lands on record 1.
TEST(TdbfBadFiles, HeaderLengthsOtherThan32nPlus1)
{
    WorkDir wd;
    const QByteArray good = goodTable();
    const int descriptorsEnd = 32 * 7;  // six fields
    const QByteArray goodRecords = good.mid(descriptorsEnd + 1);
    auto withTail = [&](const QByteArray& tail) {
        QByteArray b = good.left(descriptorsEnd + 1) + tail + goodRecords;
        setU16(b, 8, descriptorsEnd + 1 + static_cast<int>(tail.size()));
        return b;
    };
    QByteArray noTerminator = good.left(descriptorsEnd) + goodRecords;
    setU16(noTerminator, 8, descriptorsEnd);
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"one byte of padding", withTail(QByteArray(1, '\0'))},
        {"30 bytes of padding", withTail(QByteArray(30, 'p'))},
        {"263-byte tail", withTail(QByteArray(263, '\0'))},
        {"no terminator", noTerminator},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(kBadTable, c.bytes);
        const int headerLength = u16At(c.bytes, 8);
        TDBF t;
        t.SetTableName(kBadTable);
        t.Open();
        EXPECT_EQ(t.FieldCount(), 6);
        EXPECT_EQ(t.HeaderLength(), headerLength);
        EXPECT_EQ(t.RecordCount(), 3);
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("один"));
        EXPECT_EQ(t.GetFieldData(5), QStringLiteral("01.02.03"));
        t.GoToRecord(2);
        EXPECT_EQ(t.GetFieldData(2), QStringLiteral("-2"));
        EXPECT_EQ(t.GetFieldData(6), QStringLiteral("False"));

        // Writing: change one record, delete another, add one, pack.
        t.SetFieldData(1, QStringLiteral("второй"));
        t.Post();
        t.GoToRecord(1);
        t.SetDeleted(true);
        appendRow(t, {"четыре", "4", "", "", "", ""});
        t.PackTable();
        EXPECT_EQ(t.RecordCount(), 3);
        const QByteArray after = fileBytes(kBadTable);
        EXPECT_EQ(after.left(headerLength).mid(32), c.bytes.left(headerLength).mid(32));
        EXPECT_EQ(after.size(), headerLength + 3 * t.RecordLength() + 1);
        EXPECT_EQ(after[headerLength], ' ');  // record 1 is live
        t.Reopen();
        EXPECT_FALSE(t.IsDeleted());
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("второй"));
        t.Next();
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("три"));
        EXPECT_EQ(t.GetFieldData(5), QStringLiteral("31.12.99"));
        t.Next();
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("четыре"));
    }
}

// A header that counts more records than the file holds: the table opens,
// the records that are there read, and reaching the missing ones is reported
// each time. Nothing is written past the cut, and emptying the table mends it.
TEST(TdbfBadFiles, TornTableOpensAndReportsTheMissingTail)
{
    WorkDir wd;
    const QByteArray good = goodTable();
    const int recordLength = u16At(good, 10);
    const struct
    {
        const char* what;
        QByteArray bytes;
        int count, present;
    } cases[] = {
        {"last record cut in the middle", good.left(good.size() - 40), 3, 2},
        {"end byte and last record gone", good.left(good.size() - 1 - recordLength), 3, 2},
        {"count one too many", QByteArray(good).replace(4, 1, "\x04"), 4, 3},
        {"count huge", QByteArray(good).replace(4, 4, "\xff\xff\xff\x7f"), 0x7FFFFFFF, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(kBadTable, c.bytes);
        TDBF t;
        t.SetTableName(kBadTable);
        t.Open();
        EXPECT_EQ(t.RecordCount(), c.count);

        // The usual loop gets every record that is there, then the report.
        QStringList names;
        const QString missing = errorOf([&] {
            t.First();
            for (;;) {
                names << t.GetFieldData(1);
                if (t.AtLastRecord())
                    break;
                t.Next();
            }
        });
        EXPECT_EQ(missing,
                  QStringLiteral("ReadRecord: Запись %1 отсутствует, файл обрывается после записи %2")
                      .arg(c.present + 1)
                      .arg(c.present));
        EXPECT_EQ(
            names,
            QStringList({QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")}).mid(0, c.present));
        EXPECT_EQ(t.RecNo(), c.present + 1);
        EXPECT_EQ(t.GetFieldData(1), QString());
        EXPECT_EQ(errorOf([&] { t.Last(); }),
                  QStringLiteral("ReadRecord: Запись %1 отсутствует, файл обрывается после записи %2")
                      .arg(c.count)
                      .arg(c.present));

        // Nothing reaches the file past the cut.
        t.SetFieldData(1, QStringLiteral("x"));
        EXPECT_EQ(errorOf([&] { t.Post(); }),
                  QStringLiteral("WriteRecord: Запись %1 не прочитана из файла, сохранить её нельзя").arg(c.count));
        EXPECT_FALSE(t.Modified());
        EXPECT_EQ(errorOf([&] { t.SetDeleted(true); }),
                  QStringLiteral("WriteRecord: Запись %1 не прочитана из файла, сохранить её нельзя").arg(c.count));
        ASSERT_EQ(QFileInfo(kBadTable).size(), c.bytes.size());  // no record landed far past the end
        EXPECT_EQ(errorOf([&] { t.Append(); }),
                  QStringLiteral("Append: Файл обрывается после записи %1 из %2, дописывать в него нельзя")
                      .arg(c.present)
                      .arg(c.count));
        EXPECT_EQ(errorOf([&] { t.PackTable(); }), missing);
        EXPECT_EQ(fileBytes(kBadTable), c.bytes);

        // The records that are there still change as usual.
        t.GoToRecord(c.present);
        EXPECT_EQ(t.GetFieldData(1), names.last());
        t.SetFieldData(1, QStringLiteral("правка"));
        t.First();
        t.GoToRecord(c.present);
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("правка"));

        t.EmptyTable();
        EXPECT_EQ(t.RecordCount(), 0);
        EXPECT_EQ(fileBytes(kBadTable).size(), t.HeaderLength() + 1);
    }
}

// Every input kept with the fuzz target (its seeds and whatever it once found)
// goes through the same reading here, in the normal build.
TEST(TdbfBadFiles, FuzzCorpusIsHandled)
{
    const QDir corpus(testsupport::sourcePath(QStringLiteral("fuzz/dbf_corpus")));
    const QFileInfoList inputs = corpus.entryInfoList(QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    WorkDir wd;
    for (const QFileInfo& input : inputs) {
        SCOPED_TRACE(input.fileName().toStdString());
        writeBytes(kBadTable, fileBytes(input.filePath()));
        const QString error = readEverything(kBadTable);
        // Inputs named ok_* are sound tables and must read without any error.
        if (input.fileName().startsWith(QLatin1String("ok_"))) {
            EXPECT_EQ(error, QStringLiteral("<no error>"));
        }
    }
}

TEST(TdbfFailures, FailedAppendLeavesTheTableAsItWas)
{
    WorkDir wd;
    goodTable();
    TDBF t;
    t.SetTableName(kBadTable);
    t.Open();
    t.Last();
    t.SetFieldData(1, QStringLiteral("pending"));
    const qint64 size = fileBytes(kBadTable).size();

    // Let the file grow by half a record only.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(size + t.RecordLength() / 2);
    setrlimit(RLIMIT_FSIZE, &small);
    const QString error = errorOf([&] { t.Append(); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(error, QStringLiteral("Append: Ошибка сохранения записи"));
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_TRUE(t.Modified());
    t.Append();
    EXPECT_EQ(t.RecordCount(), 4);
    t.Reopen();
    EXPECT_EQ(t.RecordCount(), 4);
    t.GoToRecord(3);
    EXPECT_EQ(t.GetFieldData(1), QStringLiteral("pending"));
}
