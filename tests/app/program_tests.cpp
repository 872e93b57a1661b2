// The real program in a working folder of its own: a termination signal runs the orderly shutdown.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "platform/runmarker.h"
#include "tests/support/workdir.h"

namespace {

class ProgramRun
{
public:
    ProgramRun()
    {
        wd.copySkeleton();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());  // the marker table of this run alone
        env.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(wd.path());
        process.setProgram(QStringLiteral(NORVANE_PROGRAM));
    }

    platform::GlobalAtoms atoms() const
    {
        return platform::GlobalAtoms(runtime.path() + QStringLiteral("/norvane-atoms"));
    }
    bool markerPublished() const { return atoms().find(platform::RunMarker::markerName()); }

    testsupport::WorkDir wd;
    QTemporaryDir runtime;
    QProcess process;
};

}  // namespace

TEST(Program, TerminationSignalsRunTheOrderlyShutdown)
{
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        ProgramRun run;
        run.process.start();
        ASSERT_TRUE(run.process.waitForStarted(30000));
        // The marker is the start-up's own sign that the windows are being made.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return run.markerPublished() || run.process.state() != QProcess::Running; }, 60000));
        ASSERT_TRUE(run.markerPublished()) << run.process.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(run.process.processId()), signo), 0);
        ASSERT_TRUE(run.process.waitForFinished(60000));
        const QByteArray said = run.process.readAllStandardError();
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(run.process.exitCode(), 0) << said.toStdString();
        EXPECT_FALSE(run.markerPublished());
        EXPECT_FALSE(said.contains("norvane:")) << said.toStdString();  // no error was reported
    }
}
