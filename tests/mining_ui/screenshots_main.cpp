// Takes the "F5 Транзакции" screenshots: the main window in a prepared working folder mining
// for real with a low threshold (tables fill, sort and save), then each page in turn.
//   mining_screenshots WORKDIR OUTDIR
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "app/mainform.h"
#include "mining/miningcontroller.h"
#include "mining/ui/miningtab.h"
#include "tests/support/screenshots.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::optional<QString> outDir =
        testsupport::startScreenshots(argc, argv, 2, 2, "mining_screenshots WORKDIR OUTDIR");
    if (!outDir)
        return 2;
    const QString out = *outDir;
    app::TMainForm::Options options;
    options.trayAllowed = false;
    app::TMainForm main(options);
    main.resize(1280, 800);
    main.show();
    main.PageControl2->setCurrentIndex(4);
    mining::MiningController& mc = main.mining();
    mining_ui::MiningTab* tab = main.miningTab();

    // Generation on, as the user and the servent would start it; a few clusters in turn.
    mc.setSoundOn(true);
    mc.setShowRealtime(true);
    mc.setPauseLevel(0);
    mc.SpeedButton43Click(true);
    for (uint32_t cluster : {1u, 2u, 3u, 5u, 8u}) {
        mc.clusterAssigned(cluster);
        mc.stats().setThreshold(9);
        QTest::qWait(5000);
    }
    mc.Timer1Timer();
    emit mc.levelStatsChanged();
    mc.QuantumTick();
    QTest::qWait(300);
    struct Shot
    {
        int page;
        const char* name;
    };
    for (const Shot& s : {Shot{0, "mining-generation.png"}, Shot{1, "mining-myhashes.png"},
                          Shot{2, "mining-besthashes.png"}, Shot{3, "mining-clusters.png"}}) {
        tab->pages()->setCurrentIndex(s.page);
        if (!testsupport::saveShot(main, out + QLatin1Char('/') + QString::fromLatin1(s.name), 300))
            return 1;
    }
    mc.SpeedButton43Click(false);
    tab->pages()->setCurrentIndex(4);
    tab->findChild<QPushButton*>(QStringLiteral("BitBtn11"))->click();
    testsupport::saveShot(main, out + QStringLiteral("/mining-wallet.png"), 300);
    std::printf("found %llu hashes, %d tables saved\n", static_cast<unsigned long long>(mc.stats().FoundTotal),
                int(mc.stats().TablesSaved));
    main.close();
    return 0;
}
