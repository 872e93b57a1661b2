// The console: command recognition, answers, prompt, readiness bars, the version log and its page.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "app/console.h"
#include "app/consoletab.h"
#include "common/errors.h"
#include "common/guard.h"
#include "common/texts.h"
#include "html_viewer/htmlviewer.h"
#include "tests/support/workdir.h"

using namespace app;

// findCommand returns the first table word found anywhere in the line. "xxhelpyy" matches help,
// "peers info" holds both words and gets info's index because info comes earlier, and "database"
// gets index 3. Matching is case-sensitive, and an empty line matches nothing.
TEST(Console, FirstCommandWordInTableOrderFoundAsSubstring)
{
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("help"), 0},
        {QStringLiteral("xxhelpyy"), 0},
        {QStringLiteral("peers info"), 1},  // info comes first in the table
        {QStringLiteral("peers"), 2},
        {QStringLiteral("database"), 3},
        {QStringLiteral("exit now"), 4},
        {QStringLiteral("end"), -1},  // in the table but never recognised
        {QStringLiteral("HELP"), -1},  // case-sensitive
        {QString(), -1},
    };
    for (const auto& [line, idx] : cases)
        EXPECT_EQ(Console::findCommand(line), idx) << qPrintable(line);
}

// The help answer is framed by empty first and last lines and holds five lines containing " - ".
// Unimplemented commands answer with a single line naming the matched word, exit sets the exit
// flag, and end produces no lines.
TEST(Console, Answers)
{
    const Console::Answer help = Console::answer(QStringLiteral("help"));
    EXPECT_TRUE(help.lines.contains(QStringLiteral(" p2p Сеть \"NORVANE\" Версия Сервента 1.0")));
    EXPECT_EQ(help.lines.last(), QString());
    EXPECT_EQ(help.lines.first(), QString());
    EXPECT_EQ(help.lines.filter(QStringLiteral(" - ")).size(), 5);
    EXPECT_EQ(Console::answer(QStringLiteral("peers info")).lines,
              QStringList{QStringLiteral("Команда info не реализована")});
    EXPECT_EQ(Console::answer(QStringLiteral("peers")).lines,
              QStringList{QStringLiteral("Команда peers не реализована")});
    EXPECT_EQ(Console::answer(QStringLiteral("base")).lines,
              QStringList{QStringLiteral("Команда base не реализована")});
    EXPECT_TRUE(Console::answer(QStringLiteral("exit")).exit);
    EXPECT_TRUE(Console::answer(QStringLiteral("end")).lines.isEmpty());
    // The prompt shows the hour unpadded and minutes and seconds as two digits, so 9:05:07 prints
    // as "[9:05:07] > ".
    EXPECT_EQ(Console::prompt(QTime(9, 5, 7)), QStringLiteral("[9:05:07] > "));
}

// The bar is the percentage, a space and 50 characters of stars then underscores. The cases fit
// rounding p/2 up: 1 and 2 give one star, 3 gives two stars and 48 underscores. At 255 the number
// is printed as given, but the bar stops at 50 stars.
TEST(Readiness, BarOfFiftyCharacters)
{
    const std::pair<int, QString> cases[] = {
        {100, QStringLiteral("100% ") + QString(50, QLatin1Char('*'))},
        {1, QStringLiteral("1% *") + QString(49, QLatin1Char('_'))},
        {0, QStringLiteral("0% ") + QString(50, QLatin1Char('_'))},
        {2, QStringLiteral("2% *") + QString(49, QLatin1Char('_'))},
        {3, QStringLiteral("3% **") + QString(48, QLatin1Char('_'))},
        {255, QStringLiteral("255% ") + QString(50, QLatin1Char('*'))},
    };
    for (const auto& [p, text] : cases)
        EXPECT_EQ(readinessText(p), text) << p;
}

TEST(VersionLog, NewEntryGoesOnTopAndBuildOneClosesTheTable)
{
    VersionLog::Entry e;
    e.build = QStringLiteral("1");
    e.version = QStringLiteral("2.02 Beta");
    e.updateKind = QStringLiteral("Плановое");
    e.description = {QStringLiteral("строка 1"), QStringLiteral("строка 2")};
    // Seven readiness values produce the seven bar lines at indexes 1 to 7, before the table opens
    // at index 8.
    e.readiness = {100, 1, 0, 0, 0, 0, 50};
    const QStringList first = VersionLog::addEntry({QString()}, e, QStringLiteral("01.01.2027 10:00:00"));
    // The first entry on a log that holds one empty line yields 21 lines. Index 0 keeps the old
    // head, and the last line closes the table.
    ASSERT_EQ(first.size(), 1 + 7 + 2 + 5 + 2 + 1 + 2 + 1);
    EXPECT_EQ(first[0], QString());
    EXPECT_EQ(first[1],
              QStringLiteral("<tt>База знаний:100% ") + QString(50, QLatin1Char('*')) + QStringLiteral("</tt><br>"));
    EXPECT_EQ(first[8], QStringLiteral("<table border=\"1\">"));
    EXPECT_EQ(first[10], QStringLiteral("<tr><td>1</td>"));
    EXPECT_EQ(first[11], QStringLiteral("<td>[01.01.2027 10:00:00]</td>"));
    EXPECT_EQ(first[12], QStringLiteral("<td>2.02 Beta</td>"));
    EXPECT_EQ(first.last(), QStringLiteral("</table>"));

    // A second entry on a log with an opening line replaces the head, keeps the old rows.
    QStringList withHead = first;
    withHead[0] = QStringLiteral("<html>");
    e.build = QStringLiteral("2");
    const QStringList second = VersionLog::addEntry(withHead, e, QStringLiteral("02.01.2027 10:00:00"));
    EXPECT_EQ(second[0], QStringLiteral("<html>"));
    EXPECT_EQ(second.count(QStringLiteral("<table border=\"1\">")), 1);
    EXPECT_EQ(second.count(QStringLiteral("</table>")), 1);
    // The new row takes index 10, right after the table opens, so it lands above the older row,
    // and the table is still opened and closed only once.
    EXPECT_EQ(second[10], QStringLiteral("<tr><td>2</td>"));
    EXPECT_TRUE(second.contains(QStringLiteral("<tr><td>1</td>")));
    EXPECT_EQ(second.indexOf(QStringLiteral("<tr><td>2</td>")) < second.indexOf(QStringLiteral("<tr><td>1</td>")),
              true);

    // 256 is refused with common::RangeError, while readinessText above still formats 255.
    e.readiness[3] = 256;
    EXPECT_THROW(VersionLog::addEntry(withHead, e, QString()), common::RangeError);
}

// Members are built in declaration order. The clock exists before the tab that takes it, and con
// is looked up only after the tab has built its children. The fixed clock makes every prompt read
// 14:03:09, and errorSink collects each reported error text.
class ConsoleTabTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(14, 3, 9))};
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};
    ConsoleTab tab{clock};
    QPlainTextEdit* con = tab.findChild<QPlainTextEdit*>(QStringLiteral("CON"));

    template<typename W = QLineEdit>
    W* child(const char* name) const
    {
        return tab.findChild<W*>(QString::fromLatin1(name));
    }
    // The cursor goes to the end first so the typed text lands on the last line, the one Enter
    // answers.
    void typeLine(const QString& text)
    {
        con->moveCursor(QTextCursor::End);
        QTest::keyClicks(con, text);
        QTest::keyClick(con, Qt::Key_Return);
    }
    QStringList lines() const { return con->toPlainText().split(QLatin1Char('\n')); }
    void fillVersionForm()
    {
        child("Edit4")->setText(QStringLiteral("1"));
        child("Edit1")->setText(QStringLiteral("2.02 Beta"));
        child("Edit5")->setText(QStringLiteral("100"));
    }
    void clickSave() { QTest::mouseClick(child<QPushButton>("BitBtn8"), Qt::LeftButton); }
};

// The greeting's prompt line has no trailing space, and the typed " base" completes it. Every
// later prompt ends in a space. An empty line adds only a new prompt (5 lines), and "end" adds
// only a prompt too (6 lines).
TEST_F(ConsoleTabTest, EnterAnswersTheLineBeforeTheLast)
{
    tab.greet();
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("[14:03:09] > Старт приложения-сервента НОРВАНЕ."),
                           QStringLiteral("[14:03:09] >")}));
    typeLine(QStringLiteral(" base"));
    EXPECT_EQ(lines().mid(1),
              (QStringList{QStringLiteral("[14:03:09] > base"), QStringLiteral("Команда base не реализована"),
                           QStringLiteral("[14:03:09] > ")}));
    typeLine(QString());  // an empty line: just the prompt
    EXPECT_EQ(lines().last(), QStringLiteral("[14:03:09] > "));
    EXPECT_EQ(lines().size(), 5);
    typeLine(QStringLiteral("end"));
    EXPECT_EQ(lines().size(), 6);
    EXPECT_EQ(lines().last(), QStringLiteral("[14:03:09] > "));
}

// Button1 and Button3 append their command words as new lines. Button7 appends the exit word, and
// the Enter that follows must emit exitRequested exactly once.
TEST_F(ConsoleTabTest, ButtonsAppendCommandWordsAndExitAsksToClose)
{
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    EXPECT_EQ(lines().mid(lines().size() - 2), (QStringList{QStringLiteral("help"), QStringLiteral("base")}));
    QSignalSpy exits(&tab, &ConsoleTab::exitRequested);
    QTest::mouseClick(child<QPushButton>("Button7"), Qt::LeftButton);
    con->moveCursor(QTextCursor::End);
    QTest::keyClick(con, Qt::Key_Return);
    EXPECT_EQ(exits.count(), 1);
}

// The saved file is Windows-1251 with CRLF line ends, and its timestamp is the fixed clock written
// in brackets.
TEST_F(ConsoleTabTest, SaveWritesVersionsLogInWindows1251)
{
    fillVersionForm();
    clickSave();
    const QString saved = common::fromCp1251(wd.readFile(QStringLiteral("versions.log")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<tt>База знаний:100% ") + QString(50, QLatin1Char('*'))
                               + QStringLiteral("</tt><br>\r\n")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<td>[12.12.2026 14:03:09]</td>")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("</table>\r\n")));
    EXPECT_TRUE(errors.isEmpty());

    // Loading it back shows the same lines.
    ConsoleTab other(clock);
    ASSERT_TRUE(other.loadVersionsLog());
    // A fresh tab loads the same file. Its memo lacks only the final newline, so one "\n" is added
    // before comparing with the LF form of the saved text.
    EXPECT_EQ(other.findChild<QPlainTextEdit*>(QStringLiteral("VersionsLog"))->toPlainText() + QStringLiteral("\n"),
              QString(saved).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// A valid save runs first and its file, memo and page are snapshotted. Each case then spoils one
// thing, and the failed save must report exactly one error and leave all three as they were.
TEST_F(ConsoleTabTest, AFailedSaveIsReportedAndChangesNothing)
{
    auto* memo = child<QPlainTextEdit>("VersionsLog");
    auto* page = child<html_viewer::HtmlViewer>("htmlLite2");
    fillVersionForm();
    clickSave();
    ASSERT_TRUE(errors.isEmpty());
    const QByteArray savedBytes = wd.readFile(QStringLiteral("versions.log"));
    const QString memoBefore = memo->toPlainText();
    const QString pageBefore = page->toPlainText();
    ASSERT_FALSE(pageBefore.isEmpty());

    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        QString error;
    };
    // The cases run in order, and each leaves its change in place. The third case resets Edit6 to
    // a valid 5 so that only the file write fails.
    const Case cases[] = {
        {"readiness no number", [&] { child("Edit6")->setText(QStringLiteral("много")); },
         QStringLiteral("'много' is not a valid integer value")},
        {"readiness out of range", [&] { child("Edit6")->setText(QStringLiteral("256")); },
         QStringLiteral("Range check error")},
        // The entry is built, then the file cannot be written.
        {"file not writable",
         [&] {
             child("Edit6")->setText(QStringLiteral("5"));
             // An ASSERT inside this lambda ends only the lambda. A directory with the file's name
             // then takes its place, so the write must fail.
             ASSERT_TRUE(QFile::remove(QStringLiteral("versions.log")));
             wd.makeDirs({QStringLiteral("versions.log")});
         },
         QStringLiteral("Ошибка записи файла versions.log")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        c.spoil();
        clickSave();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(c.error)) << qPrintable(errors[0]);
        EXPECT_EQ(memo->toPlainText(), memoBefore);
        EXPECT_EQ(page->toPlainText(), pageBefore);
        // After the third case, versions.log is a directory, so the byte comparison is skipped.
        if (QFileInfo(QStringLiteral("versions.log")).isFile()) {
            EXPECT_EQ(wd.readFile(QStringLiteral("versions.log")), savedBytes);
        }
    }
    // The failed save leaves the directory in place rather than recreating the file.
    EXPECT_TRUE(QFileInfo(QStringLiteral("versions.log")).isDir());
}

// The address lookup runs off the click. The spy must be empty right after the click and fill
// later through the event loop, within 30 seconds.
TEST_F(ConsoleTabTest, OwnAddressIsLookedUpWithoutBlockingTheClick)
{
    QSignalSpy found(&tab, &ConsoleTab::localAddressFound);
    QTest::mouseClick(child<QPushButton>("Button5"), Qt::LeftButton);
    // The answer comes through the event loop, never inside the click.
    EXPECT_EQ(found.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.count() > 0; }, 30000));
    const QString address = found[0][0].toString();
    // An empty result is allowed when no address is found; otherwise it must be IPv4 and stored as
    // the tab's local address.
    if (!address.isEmpty()) {
        EXPECT_EQ(QHostAddress(address).protocol(), QAbstractSocket::IPv4Protocol) << qPrintable(address);
        EXPECT_EQ(tab.localAddress(), address);
    }
    EXPECT_TRUE(errors.isEmpty());
}
