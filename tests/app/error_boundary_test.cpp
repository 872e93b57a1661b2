// Errors in slots, timers and event overrides stop at the handler's own boundary:
// they reach the reporter and never the application's event delivery.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/consoletab.h"
#include "app/errorreporter.h"
#include "app/mainform.h"
#include "common/errors.h"
#include "common/guard.h"
#include "platform/runmarker.h"
#include "tests/support/run_tests.h"
#include "tests/support/workdir.h"

namespace {

// A plain application object that notes every exception reaching its delivery.
class RecordingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            escaped << QString::fromUtf8(e.what());
        } catch (...) {
            escaped << QStringLiteral("?");
        }
        return false;
    }
    QStringList escaped;
};

RecordingApplication* application() { return static_cast<RecordingApplication*>(QCoreApplication::instance()); }

class BoundaryTest : public ::testing::Test
{
protected:
    void SetUp() override { application()->escaped.clear(); }
    void TearDown() override { EXPECT_EQ(application()->escaped, QStringList()) << "an error unwound through Qt"; }

    QStringList reported;
    common::ScopedErrorHandler sink{[this](const QString& t) { reported << t; }};
};

// A widget whose resize handling fails, guarded as the program's overrides are.
class FailingResize : public QWidget
{
protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        common::runGuarded([] { throw common::Error(QStringLiteral("Ошибка размеров")); });
    }
};

// A menu window that cannot be shown.
class FailingDialog : public QDialog
{
public:
    int exec() override { throw common::Error(QStringLiteral("Окно не открылось")); }
};

}  // namespace

TEST_F(BoundaryTest, SlotTimerAndEventOverrideErrorsAreReported)
{
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button,
                     common::guarded([] { throw common::Error(QStringLiteral("Ошибка в обработчике")); }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(reported, QStringList{QStringLiteral("Ошибка в обработчике")});

    FailingResize widget;
    widget.resize(200, 100);
    widget.show();
    widget.resize(300, 120);
    EXPECT_TRUE(reported.contains(QStringLiteral("Ошибка размеров")));

    // A timer whose handler fails keeps firing.
    reported.clear();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer,
                     common::guarded([] { throw std::runtime_error("timer failed"); }));
    timer.start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported.size() >= 3; }, 30000));
    timer.stop();
    EXPECT_EQ(reported.count(QStringLiteral("timer failed")), reported.size());
}

TEST_F(BoundaryTest, TheProgramsHandlersReportTheirOwnErrors)
{
    testsupport::WorkDir wd;
    wd.copySkeleton();
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms(atomDir.path());
    app::TMainForm::Options o;
    o.atoms = &atoms;
    o.trayAllowed = false;
    app::TMainForm main(o);
    main.show();

    // The console's save button with a readiness that is no number.
    main.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(QStringLiteral("сто"));
    QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("BitBtn8")), Qt::LeftButton);
    EXPECT_EQ(reported, QStringList{QStringLiteral("'сто' is not a valid integer value")});

    // A menu entry whose window fails.
    FailingDialog failing;
    main.setMenuWindows({&failing, &failing, &failing, &failing});
    reported.clear();
    for (const char* entry : {"N5", "N6", "N8", "N11", "N12"})
        main.findChild<QAction*>(QString::fromLatin1(entry))->trigger();
    EXPECT_EQ(reported, QStringList(5, QStringLiteral("Окно не открылось")));

    // A shutdown step and a timer handler that fail.
    reported.clear();
    main.shutdownSteps().add(3, [] { throw common::Error(QStringLiteral("Сокет не закрылся")); });
    main.close();
    EXPECT_EQ(reported, QStringList{QStringLiteral("Сокет не закрылся")});
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(atoms.find(platform::RunMarker::markerName()));
}

TEST_F(BoundaryTest, OneErrorBoxAtATimeAndLaterErrorsFollowIt)
{
    app::ErrorReporter::install();
    QStringList seen;
    // Closes each box as it appears; while the first is open a second handler fails.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &closer, common::guarded([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("ErrorBox") || (!seen.isEmpty() && seen.last() == box->text()))
            return;
        seen << box->text();
        if (seen.size() == 1)
            common::runGuarded([] { throw common::Error(QStringLiteral("вторая")); });
        box->accept();
    }));
    closer.start(10);
    QTimer::singleShot(0, common::guarded([] { throw common::Error(QStringLiteral("первая")); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2 && !QApplication::activeModalWidget(); }, 30000));
    closer.stop();
    common::setErrorHandler({});
    EXPECT_EQ(seen, (QStringList{QStringLiteral("первая"), QStringLiteral("вторая")}));
}

int main(int argc, char** argv) { return testsupport::runAllTests<RecordingApplication>(argc, argv); }
