// The coin generator's window, driven by clicks under the offscreen platform.
#include "tessary/ui/tessarywindow.h"

#include "platform/sound.h"
#include "tessary/core/controller.h"
#include "tests/support/workdir.h"
#include "tests/tessary/specialfiles.h"
#include "tests/tessary/tables.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessary;
using namespace tessarytest;

namespace {

// Looks a widget up by its object name, given as Latin-1. It returns null when nothing matches,
// which is why the tests ASSERT on a result before using it.
template<typename T>
T* child(QWidget& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

TEST(TessaryWindow, Layout)
{
    platform::CapturingSoundOutput sound;
    TessaryController c(QStringLiteral("newhashs"), sound);
    TessaryWindow w(c);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Генератор монет"));
    // Asserted before text() is read, so a missing button fails the test instead of crashing it.
    ASSERT_TRUE(child<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(child<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("Загрузить базу хешей"));
    EXPECT_EQ(child<QPushButton>(w, "Button1")->text(), QStringLiteral("Сортировка"));
    EXPECT_EQ(child<QPushButton>(w, "Button2")->text(), QStringLiteral("Вывод списка"));
    ASSERT_TRUE(child<QLabel>(w, "Label1"));
    ASSERT_TRUE(child<QLabel>(w, "Label2"));
    ASSERT_TRUE(child<QPlainTextEdit>(w, "Memo1"));

    // The page control carries 26 lettered tabs at the bottom edge.
    auto* pages = child<QTabWidget>(w, "PageControl1");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->tabPosition(), QTabWidget::South);
    ASSERT_EQ(pages->count(), 26);
    for (int t = 0; t < 26; ++t) {
        const QString letter(QChar(u'A' + t));
        EXPECT_EQ(pages->tabText(t), letter);
        auto* grid = w.findChild<QTableView*>(QStringLiteral("Grid") + letter);
        // Only tabs A to X (the first 24) hold a grid named "Grid" plus the letter; tabs Y and Z
        // have none.
        EXPECT_EQ(grid != nullptr, t < 24) << t;
        if (!grid)
            continue;
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ключ"));
        EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Хеш"));
        // Key and hash columns are 240 pixels wide, and column 3 is 300.
        EXPECT_EQ(grid->columnWidth(1), 240);
        EXPECT_EQ(grid->columnWidth(2), 240);
        EXPECT_EQ(grid->columnWidth(3), 300);
    }
}

TEST(TessaryWindow, ButtonsLoadSortAndList)
{
    testsupport::WorkDir wd;
    QList<Words128> hashes;
    // Entries 0–244 get level 20, 245–252 level 29, and 253–254 level 30. Because low is 255 − i,
    // low falls as i rises, so within each level the hashes already rise. Keys run 1 to 255.
    for (uint32_t i = 0; i < 255; ++i)
        hashes << hashOfLevel(i >= 253 ? 30 : i >= 245 ? 29 : 20, 255 - i);
    wd.writeFile(QStringLiteral("newhashs/h_00000000000000000000000000000001.dat"), table(hashes));
    // A 47-byte file is shorter than one 48-byte record. The load names it in the memo but still
    // succeeds.
    wd.writeFile(QStringLiteral("newhashs/short.dat"), QByteArray(47, 0));

    platform::CapturingSoundOutput sound;
    // The folder is given with a trailing slash, and the load still works.
    TessaryController c(QStringLiteral("newhashs/"), sound);
    TessaryWindow w(c);
    w.show();
    auto* load = child<QPushButton>(w, "BitBtn1");
    auto* sort = child<QPushButton>(w, "Button1");
    auto* list = child<QPushButton>(w, "Button2");
    auto* label1 = child<QLabel>(w, "Label1");
    auto* label2 = child<QLabel>(w, "Label2");
    auto* memo = child<QPlainTextEdit>(w, "Memo1");
    auto* gridA = child<QTableView>(w, "GridA");
    auto* gridB = child<QTableView>(w, "GridB");

    QTest::mouseClick(load, Qt::LeftButton);
    // The button is disabled at once while the load runs in the background. Waiting for it to be
    // enabled again is how the test knows the load has finished.
    EXPECT_FALSE(load->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return load->isEnabled(); }, 30000));
    // Label1 shows the number of loaded entries.
    EXPECT_EQ(label1->text(), QStringLiteral("255"));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Загружен файл:")));
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("newhashs/short.dat")));
    EXPECT_FALSE(sound.played().isEmpty());

    QTest::mouseClick(sort, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sort->isEnabled(); }, 30000));
    // Within a level the hashes already rise; the ten best entries stand last. The
    // exchange passes carry each of them to the front at once but move every
    // level-20 entry back by only one place per pass: ten passes, and a quiet one.
    EXPECT_EQ(label2->text(), QStringLiteral("11"));

    QTest::mouseClick(list, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isEnabled(); }, 30000));
    // The top level here is 30, so tab A shows level 30, tab B level 29, tab K level 20 and tab L
    // level 19. Column 0 numbers the rows from 1, and column 3 holds the level.
    ASSERT_EQ(gridA->model()->rowCount(), 2);
    EXPECT_EQ(gridA->model()->index(0, 3).data().toInt(), 30);
    EXPECT_EQ(gridA->model()->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(gridB->model()->rowCount(), 8);
    EXPECT_EQ(gridB->model()->index(7, 0).data().toInt(), 8);
    EXPECT_EQ(child<QTableView>(w, "GridL")->model()->rowCount(), 0);  // level 19: none
    EXPECT_EQ(child<QTableView>(w, "GridK")->model()->rowCount(), 245);  // level 20

    // A new load empties the grids at once.
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_EQ(gridA->model()->rowCount(), 0);
    // Waiting for the load to finish keeps the background work from outliving the window and the
    // folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return load->isEnabled(); }, 30000));
}

TEST(TessaryWindow, ClosingDuringALoadReturnsAtOnceAndTheLoadStops)
{
    testsupport::WorkDir wd;
    // Twenty tables named h_00 to h_19, each with three entries.
    for (int f = 0; f < 20; ++f)
        wd.writeFile(QStringLiteral("newhashs/h_%1.dat").arg(f, 2, 10, QLatin1Char('0')),
                     table({hashOfLevel(20, uint32_t(f)), hashOfLevel(25, uint32_t(f)), hashOfLevel(30, 1)}));
    GuardedFifo fifo(QStringLiteral("newhashs/h_05.pipe"));
    // The FIFO and the device link have no .dat name, yet both are still examined and reported as
    // skipped.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), QStringLiteral("newhashs/h_10.dev")));

    GateSound gate;
    TessaryController c(QStringLiteral("newhashs"), gate, 0);
    // The guard opens the gate even when an ASSERT leaves the test early. It is declared after the
    // controller, so it runs before the controller is destroyed, and the held worker is released
    // first.
    const auto openGate = qScopeGuard([&] { gate.open(); });
    TessaryWindow w(c);
    w.show();
    auto* memo = child<QPlainTextEdit>(w, "Memo1");

    // Held in the first file's tone, past the FIFO and the device.
    QTest::mouseClick(child<QPushButton>(w, "BitBtn1"), Qt::LeftButton);
    // From here on the worker is blocked inside the first file's tone, so the load is certainly
    // still running.
    ASSERT_TRUE(gate.waitHeld());
    // close() returns true and hides the window while the worker is still held.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(c.isBusy());

    // Once released, the worker stops the load instead of reading the other nineteen files. That
    // is why Label1 shows only the first file's 3 entries.
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.isBusy(); }, 30000));
    fifo.release();
    EXPECT_FALSE(fifo.fired()) << "the load waited on the FIFO";
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("3"));
    const QString text = memo->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Загрузка прервана"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("newhashs/h_05.pipe пропущен: не обычный файл (именованный канал)")));
    EXPECT_TRUE(text.contains(QStringLiteral("newhashs/h_10.dev пропущен: не обычный файл (символьное устройство)")));
}
