// Caption rules and the ordered start-up/shutdown sequences.
#include <gtest/gtest.h>

#include "app/sequence.h"
#include "app/shellstate.h"
#include "common/errors.h"

using namespace app;

TEST(Caption, RunModeFromTheFirstArgument)
{
    struct Case
    {
        QString arg;
        bool admin;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("work"), false, QStringLiteral(" - Рабочий режим")},
        {QString(), false, QStringLiteral(" - Режим ТЕСТИРОВАНИЯ")},
        {QStringLiteral("WORK"), false, QStringLiteral(" - Режим ТЕСТИРОВАНИЯ")},  // exact comparison
        {QStringLiteral("work2"), false, QStringLiteral(" - Режим ТЕСТИРОВАНИЯ")},
        {QStringLiteral("work"), true, QStringLiteral(" - Рабочий режим [Режим Администратора]")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runModeText(c.arg, c.admin), c.text) << qPrintable(c.arg);
}

TEST(Caption, TwoSpacesBeforeTheDash)
{
    ShellState s;
    s.DayNumber = 400;
    s.RunModeText = runModeText(QString(), false);
    EXPECT_EQ(mainCaption(s), QStringLiteral("NORVANE сервент-терминал, день работы:33  - Режим ТЕСТИРОВАНИЯ"));
}

TEST(BaseTick, CountsOneMinuteInTenthsOfASecond)
{
    uint16_t t = 0;
    for (int i = 0; i < 599; ++i)
        t = nextBaseTick(t);
    EXPECT_EQ(t, 599);
    EXPECT_EQ(nextBaseTick(t), 0);
}

TEST(Sequence, RunsStepsInOrderAndStopsAtTheFirstError)
{
    Sequence s;
    QStringList log;
    s.declare(1, QStringLiteral("a"));
    s.declare(2, QStringLiteral("b"));
    s.declare(3, QStringLiteral("c"));
    s.add(3, [&] { log << QStringLiteral("3"); });
    s.add(1, [&] { log << QStringLiteral("1a"); });
    s.add(1, [&] { log << QStringLiteral("1b"); });
    s.add(2, [&] { throw common::Error(QStringLiteral("нет папки")); });
    EXPECT_THROW(s.run(), common::Error);
    EXPECT_EQ(log, (QStringList{QStringLiteral("1a"), QStringLiteral("1b")}));
    EXPECT_EQ(s.completed(), std::vector<int>{1});
    EXPECT_THROW(s.declare(2, QStringLiteral("out of order")), std::logic_error);
    EXPECT_THROW(s.add(9, [] {}), std::logic_error);
}

TEST(Sequence, RunAllGoesOnPastFailuresAndReportsEach)
{
    Sequence s;
    QStringList log;
    s.declare(1, QStringLiteral("save"));
    s.declare(2, QStringLiteral("close"));
    s.add(1, [] { throw common::Error(QStringLiteral("диск полон")); });
    s.add(1, [&] { log << QStringLiteral("other save"); });
    s.add(2, [&] { log << QStringLiteral("closed"); });
    QStringList errors;
    s.runAll([&](const std::exception& e) { errors << common::errorText(e); });
    EXPECT_EQ(log, (QStringList{QStringLiteral("other save"), QStringLiteral("closed")}));
    EXPECT_EQ(errors, QStringList{QStringLiteral("диск полон")});
    EXPECT_EQ(s.completed(), (std::vector<int>{1, 2}));
}
