// Helpers of the knowledge tab's widget tests: named widgets, clicks, and the main window started
// as the program starts it.
#pragma once

#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "app/mainform.h"

namespace tabtest {

template<class T>
T* find(QObject* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no widget " << name;
    return w;
}

inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The main window, shown, after its own start-up sequence and its one-shot catalogue timer.
inline std::unique_ptr<app::TMainForm> startMainWindow(app::TMainForm::Options o)
{
    o.trayAllowed = false;
    auto window = std::make_unique<app::TMainForm>(o);
    window->resize(1400, 900);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTimer* timer2 = window->timer(QStringLiteral("Timer2"));
    EXPECT_TRUE(QTest::qWaitFor([timer2] { return !timer2->isActive(); }, 30000));
    return window;
}

}  // namespace tabtest
