// The tab "F6 Графики": the pages "Графики", "Персональный дневник" and
// "Историческая фотогалерея" over the time scale, and the tab's part in start-up,
// the minute and quantum timers and shutdown.
#pragma once

#include <QWidget>
#include <cstdint>

class QTabWidget;

namespace views {
class DayStatistics;
class Diary;
}  // namespace views

namespace views_ui {

class ChartPage;
class DiaryPage;
class GalleryPage;
class TimeScaleView;

class ChartsTab : public QWidget
{
    Q_OBJECT
public:
    ChartsTab(views::DayStatistics& days, views::Diary& diary, QWidget* parent = nullptr);

    // Start-up, in the order the main window calls them.
    void DrawTimeScale();
    void setInitialChartSettings();
    void setupGrids();
    // The day statistics and the diary tables; a failure of either is raised after
    // both were tried.
    void LoadDayStats(int32_t dayNumber);

    // Timers: the minute tick (Timer4) and this tab's part of the quantum tick.
    void Timer4Timer();
    // Redraws after the quantum tick (which mining runs and which advances the work time).
    void quantumTick();

    void DrawDailyChart();
    void ShowDiaryDay(int dayIndex);
    void ShowGallery();

    // Shutdown: today written back and the day export, the blog files, the tables.
    void exportDays();
    void exportBlogFiles();
    void closeTables();

    QTabWidget* PageControl12 = nullptr;
    ChartPage* chartPage() const { return m_chartPage; }
    DiaryPage* diaryPage() const { return m_diaryPage; }
    GalleryPage* galleryPage() const { return m_galleryPage; }
    TimeScaleView* timeScale() const { return m_timeScale; }
    // The chart page is on screen.
    bool chartShown() const;

signals:
    // Something of the day files could not be used (also shown on the tab).
    void notice(const QString& text);

private:
    void pageChanged(int index);

    views::DayStatistics& m_days;
    views::Diary& m_diary;
    ChartPage* m_chartPage = nullptr;
    DiaryPage* m_diaryPage = nullptr;
    GalleryPage* m_galleryPage = nullptr;
    TimeScaleView* m_timeScale = nullptr;
};

}  // namespace views_ui
