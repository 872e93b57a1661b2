// The console: command recognition, answers, prompt, readiness bars, the version log and its page.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/console.h"
#include "app/consoletab.h"
#include "common/errors.h"
#include "common/texts.h"
#include "tests/support/workdir.h"

using namespace app;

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
    EXPECT_EQ(Console::prompt(QTime(9, 5, 7)), QStringLiteral("[9:05:07] > "));
}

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
    e.readiness = {100, 1, 0, 0, 0, 0, 50};
    const QStringList first = VersionLog::addEntry({QString()}, e, QStringLiteral("01.01.2027 10:00:00"));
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
    EXPECT_EQ(second[10], QStringLiteral("<tr><td>2</td>"));
    EXPECT_TRUE(second.contains(QStringLiteral("<tr><td>1</td>")));
    EXPECT_EQ(second.indexOf(QStringLiteral("<tr><td>2</td>")) < second.indexOf(QStringLiteral("<tr><td>1</td>")),
              true);

    e.readiness[3] = 256;
    EXPECT_THROW(VersionLog::addEntry(withHead, e, QString()), common::RangeError);
}

class ConsoleTabTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(14, 3, 9))};
    ConsoleTab tab{clock};

    void typeLine(const QString& text)
    {
        tab.CON->moveCursor(QTextCursor::End);
        QTest::keyClicks(tab.CON, text);
        QTest::keyClick(tab.CON, Qt::Key_Return);
    }
    QStringList lines() const { return tab.CON->toPlainText().split(QLatin1Char('\n')); }
};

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

TEST_F(ConsoleTabTest, ButtonsAppendCommandWordsAndExitAsksToClose)
{
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    EXPECT_EQ(lines().mid(lines().size() - 2), (QStringList{QStringLiteral("help"), QStringLiteral("base")}));
    QSignalSpy exits(&tab, &ConsoleTab::exitRequested);
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("Button7")), Qt::LeftButton);
    tab.CON->moveCursor(QTextCursor::End);
    QTest::keyClick(tab.CON, Qt::Key_Return);
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(ConsoleTabTest, SaveWritesVersionsLogInWindows1251)
{
    tab.findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("1"));
    tab.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("2.02 Beta"));
    tab.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("100"));
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("BitBtn8")), Qt::LeftButton);
    const QString saved = common::fromCp1251(wd.readFile(QStringLiteral("versions.log")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<tt>База знаний:100% ") + QString(50, QLatin1Char('*'))
                               + QStringLiteral("</tt><br>\r\n")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<td>[12.12.2026 14:03:09]</td>")));
    EXPECT_TRUE(saved.endsWith(QStringLiteral("</table>\r\n")));

    // A readiness that is no number saves nothing.
    tab.findChild<QLineEdit*>(QStringLiteral("Edit6"))->setText(QStringLiteral("много"));
    EXPECT_THROW(tab.BitBtn8Click(), common::ConvertError);
    EXPECT_EQ(common::fromCp1251(wd.readFile(QStringLiteral("versions.log"))), saved);

    // Loading it back shows the same lines.
    ConsoleTab other(clock);
    ASSERT_TRUE(other.loadVersionsLog());
    EXPECT_EQ(other.VersionsLog->toPlainText() + QStringLiteral("\n"),
              QString(saved).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
