// The "F6 Графики" tab driven as a user drives it: series buttons, the scale's clicks
// and drags, the diary's keys and edits, the gallery.
#include "tests/views/views_test_util.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include "views/diary.h"
#include "views/ui/chartpage.h"
#include "views/ui/chartstab.h"
#include "views/ui/diarypage.h"
#include "views/ui/gallerypage.h"
#include "views/ui/models.h"
#include "views/ui/picturebox.h"
#include "views/ui/timescaleview.h"

using namespace views_ui;

// Each test gets its own day statistics, diary and tab on the fixed clock; the tab holds
// references to *days and *diary, so those two must outlive it.
class ChartsTabTest : public ViewsTest
{
protected:
    // Members are destroyed in reverse order, so tab goes before diary and diary before days.
    std::unique_ptr<views::DayStatistics> days;
    std::unique_ptr<views::Diary> diary;
    std::unique_ptr<ChartsTab> tab;

    // The order matters: the tab is sized before its chart settings and day statistics are loaded,
    // and setupGrids runs only once the window is exposed. If the exposure check fails, gtest
    // skips the test body.
    void SetUp() override
    {
        ViewsTest::SetUp();
        days = std::make_unique<views::DayStatistics>(clock);
        diary = std::make_unique<views::Diary>(*days, clock);
        tab = std::make_unique<ChartsTab>(*days, *diary);
        tab->resize(1200, 820);
        tab->setInitialChartSettings();
        tab->LoadDayStats(dayNumber());
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        tab->setupGrids();
    }
    // Destroys the tab while the diary and day statistics it refers to still exist.
    void TearDown() override { tab.reset(); }

    // Looks the widget up by object name. A miss records a non-fatal failure naming the widget,
    // but the test goes on with the null pointer returned.
    template<typename T>
    T* child(const char* name)
    {
        T* w = tab->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Finds the scale cell whose index is k and clicks the centre of its rectangle on the scale
    // picture. If no cell has that index, the test fails without clicking.
    void clickScaleCell(int k)
    {
        const views::TimeScaleLayout& l = tab->timeScale()->layout();
        for (const auto& c : l.cells)
            if (c.index == k) {
                QTest::mouseClick(tab->timeScale()->picture(), Qt::LeftButton, {}, c.rect.center());
                return;
            }
        ADD_FAILURE() << "no cell " << k;
    }
    void ctrlEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier); }
};

// The chart image tracks the widget's size. A column is 10 pixels wide, or 5 in compact mode.
TEST_F(ChartsTabTest, TheChartIsDrawnAtItsSizeAndFollowsTheButtons)
{
    auto* picture = child<PictureBox>("ChartPicture");
    auto* labels = child<PictureBox>("ChartLabels");
    EXPECT_EQ(picture->image().size(), picture->size());
    EXPECT_EQ(labels->image().height(), picture->height());
    EXPECT_EQ(tab->chartPage()->data().columns, picture->width() / 10);

    // 200 pounds is about 90.7 kilograms, so the value reads 907 in kilograms and 2000 in pounds,
    // both ten times the weight.
    days->setTodayWeight(200);
    QTest::mouseClick(child<QToolButton>("SeriesWeight"), Qt::LeftButton);
    EXPECT_EQ(tab->chartPage()->data().values[1], 907);
    QTest::mouseClick(child<QRadioButton>("PoundsButton"), Qt::LeftButton);
    EXPECT_EQ(tab->chartPage()->data().values[1], 2000);
    EXPECT_EQ(tab->chartPage()->data().lineCount, 240);
    QTest::mouseClick(child<QCheckBox>("CompactBox"), Qt::LeftButton);
    EXPECT_EQ(tab->chartPage()->data().columns, picture->width() / 5);
    // Choosing another series unchecks the weight button.
    QTest::mouseClick(child<QToolButton>("SpeedButton46"), Qt::LeftButton);
    EXPECT_EQ(tab->chartPage()->settings().series, views::ChartSeries::ChatMessages);
    EXPECT_FALSE(child<QToolButton>("SeriesWeight")->isChecked());

    // The data column list is hidden until its button is pressed, and it then has one row per
    // chart column.
    auto* column = child<QTableView>("DataColumnList");
    EXPECT_FALSE(column->isVisible());
    QTest::mouseClick(child<QToolButton>("DataColumnButton"), Qt::LeftButton);
    EXPECT_TRUE(column->isVisible());
    EXPECT_EQ(column->model()->rowCount(), tab->chartPage()->data().columns);

    // The image catches up with the new size through the event loop, so the size check is polled
    // for up to 30 seconds.
    tab->resize(900, 700);
    QTRY_VERIFY_WITH_TIMEOUT(picture->image().size() == picture->size(), 30000);
}

// Two entries are saved on the same statistics day, then record 1 is moved one day back.
TEST_F(ChartsTabTest, ClickingADayOfTheScaleShowsItsDiary)
{
    clock.set(QDateTime(QDate(2025, 4, 12), QTime(9, 0)));
    diary->SaveDiaryEntry({{qs("written yesterday")}, {}, {}});
    clock.set(morning());
    diary->SaveDiaryEntry({{qs("written today")}, {}, {}});
    // The entries carry the day the statistics run on; yesterday's is moved back by hand.
    diary->entries().GoToRecord(1);
    diary->entries().SetFieldData(2, QString::number(dayNumber() - 1));
    diary->entries().Post();

    auto* panel = child<QWidget>("Panel49");
    auto* list = child<QTableView>("StringGrid15");
    auto* view = child<QPlainTextEdit>("Memo8");
    // Cell 103 is yesterday and cell 102 is today. On a past day the entry panel and the text box
    // are hidden, and the list shows only that day's entry.
    clickScaleCell(103);  // yesterday
    EXPECT_EQ(tab->timeScale()->selectedCell(), 103);
    EXPECT_EQ(tab->PageControl12->currentWidget(), tab->diaryPage());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(child<QPlainTextEdit>("Memo10")->isVisible());
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), qs("written yesterday"));
    EXPECT_TRUE(view->toPlainText().contains(qs("written yesterday")));

    // On today the entry panel shows again and the list has two rows.
    clickScaleCell(102);  // today
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(list->model()->rowCount(), 2);

    // A cell for a day still to come changes neither the selection nor the list.
    clickScaleCell(60);  // a day to come: nothing happens
    EXPECT_EQ(tab->timeScale()->selectedCell(), 102);
    EXPECT_EQ(list->model()->rowCount(), 2);
}

// The drag starts from scroll position 1000 and moves 200 pixels to the left.
TEST_F(ChartsTabTest, DraggingTheScaleScrollsItWithoutAClick)
{
    QScrollBar* bar = child<QScrollArea>("ScaleScrollBox")->horizontalScrollBar();
    PictureBox* picture = tab->timeScale()->picture();
    bar->setValue(1000);
    const QPoint from(2000, 60);
    QTest::mousePress(picture, Qt::LeftButton, {}, from);
    // The move event is built by hand so that it carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(-200, 0)),
                     picture->mapToGlobal(QPointF(from + QPoint(-200, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, from + QPoint(-200, 0));
    // Moving 200 pixels left scrolls right by the same share of the scroll range. For example,
    // with a 4000-pixel picture and a range of 3000, the bar ends at 1000 + 150 = 1150. Up to 2 is
    // allowed for rounding.
    const int expected = 1000 + 200 * (bar->maximum() - bar->minimum()) / picture->width();
    EXPECT_NEAR(bar->value(), expected, 2);
    // Releasing after a drag selects no cell.
    EXPECT_EQ(tab->timeScale()->selectedCell(), 0);
}

// A plain Enter between lines grows the box by kEntryGrowth. Ctrl+Enter grows it once more, then
// saves the text and clears the box.
TEST_F(ChartsTabTest, CtrlEnterSavesAndEachEnterGrowsTheBox)
{
    tab->PageControl12->setCurrentIndex(1);
    QPlainTextEdit* box = child<QPlainTextEdit>("Memo10");
    const int start = box->height();
    box->setFocus();
    QTest::keyClicks(box, qs("first line of text"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, qs("second line"));
    EXPECT_EQ(box->height(), start + DiaryPage::kEntryGrowth);
    ctrlEnter(box);
    EXPECT_EQ(box->height(), start + 2 * DiaryPage::kEntryGrowth);
    EXPECT_TRUE(box->toPlainText().isEmpty());  // no line break left by the saving Enter
    ASSERT_EQ(diary->posts().RecordCount(), 1);
    diary->posts().GoToRecord(1);
    // The saved text joins its lines with "\n\r".
    EXPECT_EQ(diary->posts().GetFieldData(2), qs("first line of text\n\rsecond line"));
    EXPECT_TRUE(child<QPlainTextEdit>("Memo8")->toPlainText().contains(qs("second line")));
    EXPECT_EQ(child<QTableView>("StringGrid15")->model()->rowCount(), 1);
}

TEST_F(ChartsTabTest, TheButtonSavesWeightAndWaistAndTypingGoesOn)
{
    tab->PageControl12->setCurrentIndex(1);
    auto* kg = child<QLineEdit>("KilogramsEdit");
    auto* lb = child<QLineEdit>("PoundsEdit");
    QTest::keyClicks(kg, qs("78.5"));
    EXPECT_EQ(lb->text(), qs("173.06"));
    lb->clear();
    QTest::keyClicks(lb, qs("200"));
    EXPECT_EQ(kg->text(), qs("90.72"));
    QTest::keyClicks(child<QLineEdit>("WaistEdit"), qs("84"));
    // The button stores the weight in pounds and the waist for today, empties both weight fields
    // and writes one diary entry.
    QTest::mouseClick(child<QPushButton>("Button14"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(days->today().Weight, 200.0);
    EXPECT_EQ(days->today().Waist, 84);
    EXPECT_TRUE(lb->text().isEmpty());
    EXPECT_TRUE(kg->text().isEmpty());
    EXPECT_EQ(diary->entries().RecordCount(), 1);

    QPlainTextEdit* box = child<QPlainTextEdit>("Memo10");
    QTest::keyClicks(box, qs("x"));
    EXPECT_EQ(box->toPlainText(), qs("x"));  // the first key after a button save is kept
}

// A pound text that cannot be read blocks the save. The entry text, the bad weight and a status
// message all stay on screen, nothing is written, and nothing reaches the error handler.
TEST_F(ChartsTabTest, AWeightThatCannotBeSavedKeepsTheEntryInPlace)
{
    tab->PageControl12->setCurrentIndex(1);
    QPlainTextEdit* box = child<QPlainTextEdit>("Memo10");
    QTest::keyClicks(box, qs("not lost"));
    QTest::keyClicks(child<QLineEdit>("PoundsEdit"), qs("heavy"));
    ctrlEnter(box);
    EXPECT_EQ(box->toPlainText(), qs("not lost"));
    EXPECT_EQ(child<QLineEdit>("PoundsEdit")->text(), qs("heavy"));
    EXPECT_FALSE(child<QLabel>("DiaryStatus")->text().isEmpty());
    EXPECT_EQ(diary->entries().RecordCount(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChartsTabTest, TheGalleryShowsItsPicturesAndReportsMissingOnes)
{
    // Only test1.jpg is written. The other names in the album have no file behind them.
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(QColor(120, 100, 80));
    ASSERT_TRUE(photo.save(QStringLiteral("base/histphotos/test1.jpg"), "JPG"));

    tab->PageControl12->setCurrentIndex(2);
    auto* grid = child<QTableView>("StringGrid14");
    // The album has 32 rows. Column 1 is titled "Название", column 2 holds the file name, and
    // column 1 is 300 pixels wide.
    ASSERT_EQ(grid->model()->rowCount(), 32);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), qs("Название"));
    EXPECT_EQ(grid->model()->index(4, 2).data().toString(), qs("test5.jpg"));
    EXPECT_EQ(grid->columnWidth(1), 300);
    EXPECT_EQ(child<QLabel>("GalleryYear")->text(), qs("Год: 2023"));

    // Selecting the first row loads its 64 by 48 picture and fills the note with 32 lines.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    auto* picture = child<PictureBox>("Image15");
    ASSERT_FALSE(picture->image().isNull());
    EXPECT_EQ(picture->image().size(), QSize(64, 48));
    auto* note = child<QPlainTextEdit>("Memo12");
    EXPECT_EQ(note->document()->blockCount(), 32);
    EXPECT_EQ(note->document()->firstBlock().text(), qs("бла бла бла бла"));

    note->clear();
    // For a missing file, the status label names it, the previous picture stays, and the cleared
    // note is not refilled.
    grid->setCurrentIndex(grid->model()->index(1, 1));  // test2.jpg is not there
    EXPECT_TRUE(child<QLabel>("GalleryStatus")->text().contains(qs("test2.jpg")));
    EXPECT_EQ(picture->image().size(), QSize(64, 48));
    EXPECT_TRUE(note->toPlainText().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// Two ticks of 144 seconds each give 288 seconds, both in the statistics and in two rows of the
// today grid.
TEST_F(ChartsTabTest, TimersAdvanceWorkTimeAndSampleTheMinute)
{
    // The quantum tick's work time comes from mining; the tab redraws after it.
    for (int i = 0; i < 2; ++i) {
        days->addWorkSeconds(144);
        tab->quantumTick();
    }
    EXPECT_EQ(days->WorkSeconds(), 288);
    EXPECT_EQ(days->today().TimeWork, 288);
    auto* grid = child<QTableView>("TodayGrid");
    EXPECT_EQ(grid->model()->index(7, 1).data().toInt(), 288);
    EXPECT_EQ(grid->model()->index(4, 1).data().toInt(), 288);

    // After one minute timer tick, the two counted hashes show as the last minute's count.
    days->countFoundHashes(2);
    tab->Timer4Timer();
    EXPECT_EQ(days->HashesLastMinute(), 2u);
    EXPECT_EQ(days->stats().minuteCursor(), 2);

    // Moving the clock past midday on the same date moves the day number from 367 to 368. The
    // caption then counts one day of operation.
    clock.set(QDateTime(QDate(2025, 4, 13), QTime(12, 30)));
    tab->Timer4Timer();
    EXPECT_EQ(days->dayNumber(), 368);
    EXPECT_EQ(child<QLabel>("ScaleCaption")->text(), qs("Система работает: 1 сутки"));
}

TEST_F(ChartsTabTest, ModesOfTheScaleRedrawTheirPicture)
{
    // Each of the eight scale modes resizes both the picture and its image to the mode's layout
    // size.
    for (int mode = 0; mode < 8; ++mode) {
        tab->timeScale()->setMode(static_cast<views::ScaleMode>(mode));
        const auto& l = tab->timeScale()->layout();
        EXPECT_EQ(tab->timeScale()->picture()->image().size(), l.size) << mode;
        EXPECT_EQ(tab->timeScale()->picture()->size(), l.size) << mode;
    }
    // The Days button switches the mode. The clock is still at the fixture's morning, so the
    // caption counts 0 days.
    QTest::mouseClick(child<QToolButton>("ScaleDays"), Qt::LeftButton);
    EXPECT_EQ(tab->timeScale()->mode(), views::ScaleMode::Days);
    EXPECT_EQ(child<QLabel>("ScaleCaption")->text(), qs("Система работает: 0 сутки"));
}

// QAbstractItemModelTester in Fatal mode stops the test at the first broken model rule. Its checks
// run during refresh, during row replacement, and when the rows are emptied.
TEST(ViewsModelsTest, ModelsKeepTheirContracts)
{
    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(10, 0))};
    views::DayStatistics days(clock);
    TodayGridModel today(days, [] { return views::WeightUnit::Pounds; });
    QAbstractItemModelTester t1(&today, QAbstractItemModelTester::FailureReportingMode::Fatal);
    today.refresh();

    PairListModel pairs(qs("Дата"), qs("Значение"));
    QAbstractItemModelTester t2(&pairs, QAbstractItemModelTester::FailureReportingMode::Fatal);
    pairs.setRows({{qs("13-04"), qs("1.00")}});
    pairs.setRows({{qs("13-04"), qs("2.00")}});
    pairs.setRows({});

    DiaryListModel list;
    QAbstractItemModelTester t3(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setRows({{1, qs("13.04.2025 10:00:00"), qs("text")}});
    // The diary list has a column titled "Символов" whose cells return no value.
    EXPECT_EQ(list.headerData(3, Qt::Horizontal).toString(), qs("Символов"));
    EXPECT_FALSE(list.index(0, 3).data().isValid());

    GalleryModel gallery;
    QAbstractItemModelTester t4(&gallery, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The second album has 32 pictures, the last of them test32.jpg.
    gallery.setAlbum(views::Gallery::buildAlbums()[1]);
    EXPECT_EQ(gallery.rowCount(), 32);
    EXPECT_EQ(gallery.fileName(31), qs("test32.jpg"));
}
