// The GoogleTest main's body, under an application object of the caller's choice.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace testsupport {

// Widgets run offscreen unless the environment names another platform.
template<typename Application>
int runAllTests(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace testsupport
