// The program's last-resort net: an error that escapes a handler anyway is
// reported, and the program runs on.
#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <QTimer>

#include "app/errorreporter.h"
#include "common/errors.h"
#include "common/guard.h"
#include "tests/support/run_tests.h"

namespace {

class Throwing : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw common::Error(QStringLiteral("Ошибка мимо границы"));
        return QObject::event(e);
    }
};

}  // namespace

TEST(ErrorNet, AnEscapedErrorIsReportedAndTheLoopGoesOn)
{
    QStringList reported;
    common::ScopedErrorHandler sink([&](const QString& t) { reported << t; });

    Throwing receiver;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Ошибка мимо границы")});

    // Delivery goes on as before.
    bool ran = false;
    QTimer::singleShot(0, &receiver, [&] { ran = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 30000));
    EXPECT_EQ(reported.size(), 1);
}

int main(int argc, char** argv) { return testsupport::runAllTests<app::NorvaneApplication>(argc, argv); }
