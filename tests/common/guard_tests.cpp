// The handler boundary: errors thrown in slots and timers are reported, never reach Qt.
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>
#include <QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "common/errors.h"
#include "common/guard.h"

namespace {

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void twoArgs(int n, const QString& s);
};

class Receiver : public QObject
{
public:
    int seen = 0;
    void takesOne(int n)
    {
        seen = n;
        if (n < 0)
            throw common::RangeError();
    }
};

}  // namespace

TEST(Guard, SlotErrorsAreReportedAndLaterSignalsStillArrive)
{
    QStringList reported;
    common::ScopedErrorHandler sink([&](const QString& t) { reported << t; });
    Emitter e;
    Receiver r;
    // A member taking fewer arguments than the signal carries, as connect() allows.
    QObject::connect(&e, &Emitter::twoArgs, &r, common::guarded(&r, &Receiver::takesOne));
    QObject::connect(&e, &Emitter::twoArgs, &r, common::guarded([](int, const QString& s) {
        if (s == QStringLiteral("bad"))
            throw std::runtime_error("lambda failed");
    }));
    emit e.twoArgs(-1, QStringLiteral("bad"));
    emit e.twoArgs(7, QStringLiteral("ok"));
    EXPECT_EQ(r.seen, 7);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Range check error"), QStringLiteral("lambda failed")}));
}

TEST(Guard, ATimerThatThrowsKeepsFiringAndEachFailureIsReported)
{
    QStringList reported;
    common::ScopedErrorHandler sink([&](const QString& t) { reported << t; });
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, &timer, common::guarded([&] {
        ++ticks;
        throw common::Error(QStringLiteral("сбой таймера"));
    }));
    timer.start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 30000));
    timer.stop();
    EXPECT_EQ(reported.size(), ticks);
    EXPECT_EQ(reported.first(), QStringLiteral("сбой таймера"));
}

TEST(Guard, RunGuardedAndUnknownExceptions)
{
    QStringList reported;
    common::ScopedErrorHandler sink([&](const QString& t) { reported << t; });
    EXPECT_TRUE(common::runGuarded([] {}));
    EXPECT_FALSE(common::runGuarded([] { throw 42; }));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Неизвестная ошибка")});
}

TEST(Guard, ReportsFromAnotherThreadReachTheHandlerOnTheMainThread)
{
    QStringList reported;
    QThread* handledOn = nullptr;
    common::ScopedErrorHandler sink([&](const QString& t) {
        reported << t;
        handledOn = QThread::currentThread();
    });
    std::unique_ptr<QThread> worker(QThread::create([] { common::reportError(QStringLiteral("из потока")); }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 30000));
    EXPECT_EQ(reported, QStringList{QStringLiteral("из потока")});
    EXPECT_EQ(handledOn, QThread::currentThread());
}

#include "guard_tests.moc"
