// The main window's "F3 Карты": the tab on its sheet with the frame toggle, the towns and
// map pictures of start-up, the map keys of the 400 ms poll, the form's wheel, the
// geolocation window, and a town list that fails.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/mainform.h"
#include "app/program.h"
#include "common/guard.h"
#include "platform/runmarker.h"
#include "tests/support/workdir.h"
#include "views/map/mapcontroller.h"
#include "views/towns.h"
#include "views/ui/mapstab.h"

using namespace app;

class MainFormMapsTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};

    void SetUp() override { wd.copySkeleton(); }

    TMainForm::Options options()
    {
        TMainForm::Options o;
        o.atoms = &atoms;
        o.trayAllowed = false;
        return o;
    }
};

TEST_F(MainFormMapsTest, TheMapsTabTakesTheTownsAndTheWheel)
{
    TMainForm f(options());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(';')).toStdString();
    views_ui::MapsTab* maps = f.mapsTab();
    ASSERT_NE(maps, nullptr);
    EXPECT_TRUE(f.PageControl2->widget(2)->isAncestorOf(maps));
    EXPECT_TRUE(f.worldTowns().TownsLoaded());
    EXPECT_EQ(f.worldTowns().firstHomeTowns().size(), 459);
    EXPECT_EQ(f.worldTowns().firstLines().size(), 8000);
    // The chat's map picture stands on the chat sheet.
    EXPECT_NE(f.PageControl2->widget(3)->findChild<QWidget*>(QStringLiteral("Panel83")), nullptr);

    f.resize(1200, 800);
    f.show();
    f.PageControl2->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_FALSE(maps->statusField()->text().isEmpty());

    // The frame toggle of this tab hides the menu as the one of the knowledge base does.
    maps->frameToggle()->click();
    EXPECT_FALSE(f.menuBar()->actions().first()->isVisible());
    maps->frameToggle()->click();

    // The form's wheel over the map: the map's part takes it.
    QWidget* box = maps->findChild<QWidget*>(QStringLiteral("ScrollBox1"));
    const QPoint local(100, 100);
    QWheelEvent wheel(QPointF(box->mapTo(&f, local)), QPointF(box->mapToGlobal(local)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f, &wheel);
    EXPECT_EQ(maps->findChild<QLabel*>(QStringLiteral("ScalePanel"))->text(), QStringLiteral("110%"));

    // The 400 ms poll with the maps tab on screen: a key moves the map.
    const int x0 = maps->controller().view().MapOffsetX;
    QTest::keyPress(maps, Qt::Key_Left);
    QMetaObject::invokeMethod(f.timer(QStringLiteral("Timer3")), "timeout");
    QTest::keyRelease(maps, Qt::Key_Left);
    EXPECT_EQ(maps->controller().view().MapOffsetX, x0 + 64);
    EXPECT_DOUBLE_EQ(maps->controller().view().OverlayScale, 1.1);  // the wheel's scale taken on that tick
    f.close();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(';')).toStdString();
}

TEST_F(MainFormMapsTest, ABrokenTownListIsReportedAndTheMapStillOpens)
{
    wd.writeFile(QStringLiteral("maps/towns.csv"), "1;Russia;RU;;;a;Город;1;2;-5\r\n");
    TMainForm f(options());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("строка 1"))) << errors[0].toStdString();
    EXPECT_FALSE(f.worldTowns().TownsLoaded());
    // The map pictures of start-up were still drawn.
    EXPECT_FALSE(f.mapsTab()->controller().target(1).picture.isNull());
    EXPECT_EQ(f.mapsTab()->controller().target(2).picture.size(), QSize(1920, 1536));
}

TEST_F(MainFormMapsTest, LocaliseOpensTheGeolocationWindow)
{
    ProgramWindows windows(options());
    QDialog* geo = windows.main().findChild<QDialog*>(QStringLiteral("TGeolocate"));
    ASSERT_NE(geo, nullptr);
    QTimer::singleShot(0, geo, [geo] { geo->findChild<QAbstractButton*>(QStringLiteral("Button2"))->click(); });
    windows.main().mapsTab()->findChild<QAbstractButton*>(QStringLiteral("LocateButton"))->click();
    EXPECT_EQ(geo->result(), QDialog::Accepted);
}
