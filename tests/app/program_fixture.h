// A fixture for tests of the program's windows: a working folder with the shipped skeleton, a marker
// table and a configuration folder of the test's own, a fixed clock, and the reported errors kept.
#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/program.h"
#include "common/guard.h"
#include "platform/runmarker.h"
#include "tests/support/workdir.h"

namespace apptest {

class ProgramFixture : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QTemporaryDir atomDir;
    QTemporaryDir config;  // $XDG_CONFIG_HOME: the administrator's marker, autostart
    platform::GlobalAtoms atoms{atomDir.path()};
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(14, 0))};  // day of operation 1
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};
    std::unique_ptr<app::ProgramWindows> windows;

    void SetUp() override
    {
        wd.copySkeleton();
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    void TearDown() override
    {
        windows.reset();
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    app::TMainForm::Options options()
    {
        app::TMainForm::Options o;
        o.clock = &clock;
        o.atoms = &atoms;
        o.trayAllowed = false;
        return o;
    }
    // The main window alone.
    std::unique_ptr<app::TMainForm> make() { return std::make_unique<app::TMainForm>(options()); }
    // The ten windows.
    void makeWindows() { windows = std::make_unique<app::ProgramWindows>(options()); }
    QString reported() const { return errors.join(QStringLiteral("; ")); }

private:
    QByteArray m_oldConfig;
};

}  // namespace apptest
