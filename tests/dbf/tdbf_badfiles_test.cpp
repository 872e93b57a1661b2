// TDBF against damaged and foreign files: refused with a clear error, never read or written past a buffer.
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

const QString kTable = QStringLiteral("t.dbf");

// A sound table of every field type with three records.
QByteArray goodTable()
{
    TDBF t;
    createTable(t, kTable, everyTypeFields());
    appendRow(t, {"один", "1", "1.5", "45393.5", "01.02.03", "yes"});
    appendRow(t, {"два", "-2", "", "", "", "no"});
    appendRow(t, {"три", "3", "3", "3", "31.12.99", ""});
    t.Close();
    return fileBytes(kTable);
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
        {"header length 32k+2", [](QByteArray& b) { setU16(b, 8, u16At(b, 8) + 1); }, headerLength},
        {"header length 32", [](QByteArray& b) { setU16(b, 8, 32); }, headerLength},
        {"no fields", [](QByteArray& b) { setU16(b, 8, 33); }, headerLength},
        {"header beyond the file", [](QByteArray& b) { setU16(b, 8, 32 * 1000 + 1); }, unreadable},
        {"record of 4001 bytes", [](QByteArray& b) { setU16(b, 10, 4001); }, tooLong},
        {"record of 65535 bytes", [](QByteArray& b) { setU16(b, 10, 65535); }, tooLong},
        {"fields wider than the record", [](QByteArray& b) { setU16(b, 10, 5); }, fields},
        {"record length 0", [](QByteArray& b) { setU16(b, 10, 0); }, fields},
        {"field grown past the record", [](QByteArray& b) { b[32 + 16] = char(200); }, fields},
        {"truncated records", [](QByteArray& b) { b.chop(40); }, count},
        {"count too large", [](QByteArray& b) { setI32(b, 4, 4); }, count},
        {"count huge", [](QByteArray& b) { setI32(b, 4, 0x7FFFFFFF); }, count},
        {"count negative", [](QByteArray& b) { setI32(b, 4, -1); }, count},
    };
    WorkDir wd;
    const QByteArray good = goodTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray b = good;
        c.damage(b);
        writeBytes(kTable, b);
        TDBF t;
        t.SetTableName(kTable);
        EXPECT_EQ(errorOf([&] { t.Open(); }), c.message);
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(t.FieldCount(), 0);
        EXPECT_EQ(t.RecordCount(), 0);
        EXPECT_EQ(fileBytes(kTable), b);  // refused files are never written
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
        writeBytes(kTable, c.bytes);
        EXPECT_EQ(readEverything(kTable), QStringLiteral("<no error>"));
        TDBF t;
        t.SetTableName(kTable);
        t.Open();
        EXPECT_EQ(t.RecordCount(), 3);
        t.Last();
        EXPECT_EQ(t.GetFieldData(1), QStringLiteral("три"));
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
        writeBytes(kTable, fileBytes(input.filePath()));
        const QString error = readEverything(kTable);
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
    t.SetTableName(kTable);
    t.Open();
    t.Last();
    t.SetFieldData(1, QStringLiteral("pending"));
    const qint64 size = fileBytes(kTable).size();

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
