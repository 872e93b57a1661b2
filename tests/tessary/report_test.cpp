// The headless listing, through the function and through the real program.
#include "tessary/core/report.h"

#include "tests/support/workdir.h"
#include "tests/tessary/specialfiles.h"
#include "tests/tessary/tables.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace tessary;
using namespace tessarytest;

namespace {

// Builds the program's path from the running test binary's folder, so the tessary program must be
// built into that same folder for the command-line tests to start it.
QString tessaryProgram()
{
    // Programs and test binaries share one output folder.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tessary");
}

// With table()'s default first key of 1, the keys come out as 1 for level 7, 2 for level 19, and 3
// and 4 for the two level-20 hashes (low parts 9 and 3). The hex file name and the folder are
// relative to the work folder.
void writeBase(const testsupport::WorkDir& wd)
{
    // Levels 20, 19 and 7 only; the level-7 entries lie below the twelve listed levels.
    wd.writeFile(QStringLiteral("newhashs/h_00000000000000000000000000000001.dat"),
                 table({hashOfLevel(7, 1), hashOfLevel(19, 2), hashOfLevel(20, 9), hashOfLevel(20, 3)}));
}

}  // namespace

TEST(TessaryReport, ListsLevelsForScripts)
{
    testsupport::WorkDir wd;
    writeBase(wd);
    QString out, err;
    QTextStream o(&out), e(&err);
    // The report is run in-process with string streams. A return of 0 means every file was read.
    EXPECT_EQ(runReport(QStringLiteral("newhashs"), o, e), 0);
    // Rows give the level, the key as 32 hex digits, and the hash. Key 3 is listed before key 4
    // because word 2 of a hash is the complement of its low part: ~9 is less than ~3, so the low-9
    // hash is the smaller one.
    const QString expected = QStringLiteral("entries 4\n"
                                            "passes 4\n"
                                            "level 20 count 2\n"
                                            "20 00000000000000000000000000000003 %1\n"
                                            "20 00000000000000000000000000000004 %2\n"
                                            "level 19 count 1\n"
                                            "19 00000000000000000000000000000002 %3\n")
                                 .arg(common::Hex128(hashOfLevel(20, 9)), common::Hex128(hashOfLevel(20, 3)),
                                      common::Hex128(hashOfLevel(19, 2)));
    // Levels 18 to 9 have no entries: their headers follow with count 0.
    EXPECT_TRUE(out.startsWith(expected)) << out.toStdString();
    // Twelve levels are listed, from the top level 20 down to 9. The level-7 entry (key 1) is
    // counted in "entries 4" but never gets a row or a header.
    EXPECT_TRUE(out.contains(QStringLiteral("level 9 count 0\n")));
    EXPECT_FALSE(out.contains(QStringLiteral("level 8")));
    EXPECT_FALSE(out.contains(QStringLiteral("\n7 ")));
    // No file here is unreadable or malformed, so nothing reaches stderr.
    EXPECT_TRUE(err.isEmpty());
}

TEST(TessaryReport, CommandLine)
{
    testsupport::WorkDir wd;
    writeBase(wd);
    // Sixty zero bytes are not a whole table. The file's path is reported on stderr below, yet the
    // exit code stays 0 and the four good entries are still listed.
    wd.writeFile(QStringLiteral("newhashs/broken.dat"), QByteArray(60, 0));

    QProcess p;
    p.setWorkingDirectory(wd.path());
    p.start(tessaryProgram(), {QStringLiteral("--report")});
    // The program's path is printed on failure, because a path with no built binary is the likely
    // cause.
    ASSERT_TRUE(p.waitForFinished(30000)) << tessaryProgram().toStdString();
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("entries 4\npasses 4\nlevel 20 count 2\n"))) << out.toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("newhashs/broken.dat")));

    // The same QProcess is reused; each start follows a finished run.
    p.start(tessaryProgram(), {QStringLiteral("--version")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("tessary ")));

    p.start(tessaryProgram(), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("--report")));

    // Without the table folder: said on stderr, and a failing exit code.
    testsupport::WorkDir empty;
    // A fresh work folder has no table folder at all. The program exits with 1, and its message
    // names the missing folder.
    p.setWorkingDirectory(empty.path());
    p.start(tessaryProgram(), {QStringLiteral("--report")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("newhashs")));
}

TEST(TessaryReport, UnreadableFilesFailTheRunAfterTheRestIsListed)
{
    testsupport::WorkDir wd;
    writeBase(wd);
    // The FIFO's name ends in .dat, as a table's does. Opening it the blocking way would wait for
    // a writer that never comes.
    GuardedFifo fifo(QStringLiteral("newhashs/a_fifo.dat"));
    // A symbolic link to /dev/null: it is reported below as a character device, so the file type
    // is checked through the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), QStringLiteral("newhashs/b_null.dat")));

    QProcess p;
    p.setWorkingDirectory(wd.path());
    p.start(tessaryProgram(), {QStringLiteral("--report")});
    // Beyond the FIFO guard's bound: a program stuck on the FIFO is freed and fails below.
    ASSERT_TRUE(p.waitForFinished(60000));
    // Release comes before fired() so the guard's thread stops. fired() then tells whether the
    // program had blocked on the FIFO.
    fifo.release();
    EXPECT_FALSE(fifo.fired()) << "the program waited on the FIFO";
    // Skipped special files turn the exit code into kReportFilesUnread rather than 0. The rest of
    // the listing is still written in full, as checked next.
    EXPECT_EQ(p.exitCode(), kReportFilesUnread);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("entries 4\npasses 4\nlevel 20 count 2\n"))) << out.toStdString();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("newhashs/a_fifo.dat пропущен: не обычный файл (именованный канал)")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("newhashs/b_null.dat пропущен: не обычный файл (символьное устройство)")));
}
