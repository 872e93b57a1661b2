// Exceptions escaping event handlers and timers reach the error box; the program runs on.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/errorreporter.h"
#include "common/errors.h"
#include "common/guard.h"

TEST(ErrorNet, HandlerAndTimerExceptionsAreReportedAndTheLoopGoesOn)
{
    QStringList reported;
    common::ScopedErrorHandler sink([&](const QString& t) { reported << t; });

    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked,
                     [] { throw common::Error(QStringLiteral("Ошибка в обработчике")); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);

    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        throw std::runtime_error("timer failed");
    });
    timer.start(10);
    QTest::qWait(100);
    timer.stop();

    EXPECT_EQ(reported.first(), QStringLiteral("Ошибка в обработчике"));
    EXPECT_GT(ticks, 2);  // the timer kept firing after its first failure
    EXPECT_EQ(reported.count(QStringLiteral("timer failed")), ticks);
}

int main(int argc, char** argv)
{
    app::NorvaneApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
