// The tab "F6 Графики".
#include "views/ui/chartstab.h"

#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "common/errors.h"
#include "common/guard.h"
#include "views/daystats.h"
#include "views/diary.h"
#include "views/ui/chartpage.h"
#include "views/ui/diarypage.h"
#include "views/ui/gallerypage.h"
#include "views/ui/timescaleview.h"

namespace views_ui {

ChartsTab::ChartsTab(views::DayStatistics& days, views::Diary& diary, QWidget* parent)
    : QWidget(parent), m_days(days), m_diary(diary)
{
    setObjectName(QStringLiteral("ChartsTab"));
    // The pages are created without a parent; addTab and the splitter take ownership of them. Tab
    // index 0 is the chart, 1 the diary and 2 the gallery, and both pageChanged and chartShown
    // depend on this order.
    PageControl12 = new QTabWidget;
    PageControl12->setObjectName(QStringLiteral("PageControl12"));
    m_chartPage = new ChartPage(days);
    m_diaryPage = new DiaryPage(diary);
    m_galleryPage = new GalleryPage;
    PageControl12->addTab(m_chartPage, QStringLiteral("Графики"));
    PageControl12->addTab(m_diaryPage, QStringLiteral("Персональный дневник"));
    PageControl12->addTab(m_galleryPage, QStringLiteral("Историческая фотогалерея"));
    m_timeScale = new TimeScaleView(days);

    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("ChartsSplitter"));
    split->addWidget(PageControl12);
    split->addWidget(m_timeScale);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // The panes start at 560 and 240 pixels. After that, extra height is shared 3:1 through the
    // stretch factors.
    split->setSizes({560, 240});
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(split);

    connect(PageControl12, &QTabWidget::currentChanged, this, common::guarded(this, &ChartsTab::pageChanged));
    // A day's click is there to read that day's diary.
    connect(m_timeScale, &TimeScaleView::daySelected, this, common::guarded([this](int dayIndex) {
                ShowDiaryDay(dayIndex);
                PageControl12->setCurrentWidget(m_diaryPage);
            }));
    // After a diary save, only the time scale and today's grid are redrawn, not the chart.
    connect(m_diaryPage, &DiaryPage::saved, this, common::guarded([this] {
                m_timeScale->DrawTimeScale();
                m_chartPage->refreshToday();
            }));
    // todayChanged refreshes only the side grid, and this connection has no guard.
    connect(&m_days, &views::DayStatistics::todayChanged, m_chartPage, &ChartPage::refreshToday);
    connect(&m_days, &views::DayStatistics::dayChanged, this, common::guarded([this] {
        m_timeScale->DrawTimeScale();
        m_chartPage->DrawDailyChart();
    }));
    // The notice is shown under the time scale and then passed on through this tab's own signal.
    connect(&m_days, &views::DayStatistics::notice, this, [this](const QString& text) {
        m_timeScale->noticeLabel()->setText(text);
        emit notice(text);
    });
}

void ChartsTab::DrawTimeScale() { m_timeScale->DrawTimeScale(); }
void ChartsTab::DrawDailyChart() { m_chartPage->DrawDailyChart(); }

void ChartsTab::setInitialChartSettings()
{
    m_chartPage->setInitialSettings();
    m_timeScale->setMode(views::ScaleMode::Days);
}

void ChartsTab::setupGrids()
{
    m_chartPage->setupGrids();
    m_diaryPage->setupGrid();
}

void ChartsTab::LoadDayStats(int32_t dayNumber)
{
    // Each step is caught separately, so the diary tables still open when the day statistics fail.
    // Both views are redrawn from whatever did load. The error texts are then joined, one per
    // line, into a single common::Error.
    QStringList errors;
    try {
        m_days.LoadDayStats(dayNumber);
    } catch (const std::exception& e) {
        errors << common::errorText(e);
    }
    try {
        m_diary.OpenDiaryTables();
    } catch (const std::exception& e) {
        errors << common::errorText(e);
    }
    m_timeScale->DrawTimeScale();
    m_chartPage->DrawDailyChart();
    if (!errors.isEmpty())
        throw common::Error(errors.join(QLatin1Char('\n')));
}

// The chart counts as shown only when the tab is visible and its first page is current. Timer
// ticks use this to skip drawing a chart nobody sees.
bool ChartsTab::chartShown() const { return isVisible() && PageControl12->currentIndex() == 0; }

void ChartsTab::Timer4Timer()
{
    m_days.advanceDay();
    m_days.minuteSample();
    if (chartShown())
        m_chartPage->DrawDailyChart();
}

void ChartsTab::quantumTick()
{
    // This comparison depends on the order of the ScaleMode values. Only modes up to Ctq redraw
    // the time scale on each quantum tick.
    if (isVisible() && m_timeScale->mode() <= views::ScaleMode::Ctq)
        m_timeScale->DrawTimeScale();
    if (chartShown())
        m_chartPage->DrawDailyChart();
}

void ChartsTab::ShowDiaryDay(int dayIndex) { m_diaryPage->ShowDiaryDay(dayIndex); }
void ChartsTab::ShowGallery() { m_galleryPage->ShowGallery(); }

void ChartsTab::pageChanged(int index)
{
    // Switching to the diary page, index 1, does nothing here.
    if (index == 2)
        ShowGallery();
    else if (index == 0)
        m_chartPage->DrawDailyChart();
}

void ChartsTab::exportDays()
{
    // The export goes out even when today could not be written back into the table.
    std::exception_ptr failed;
    // The first failure is held while the export runs and is rethrown afterwards. If the export
    // itself throws, its exception propagates instead and the held one is dropped.
    try {
        m_days.saveDay();
    } catch (...) {
        failed = std::current_exception();
    }
    m_days.ExportDays();
    if (failed)
        std::rethrow_exception(failed);
}

void ChartsTab::exportBlogFiles() { m_diary.ExportBlogFiles(); }

void ChartsTab::closeTables()
{
    // The day statistics table is closed before the diary tables.
    m_days.closeTable();
    m_diary.closeTables();
}

}  // namespace views_ui
