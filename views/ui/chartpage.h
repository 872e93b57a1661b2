// The sub-tab "Графики": series buttons, the daily chart with its label picture,
// today's side grid and the data column.
#pragma once

#include <QWidget>

#include "views/chart.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QRadioButton;
class QTableView;
class QToolButton;

namespace views {
class DayStatistics;
}

namespace views_ui {

class PairListModel;
class PictureBox;
class TodayGridModel;

class ChartPage : public QWidget
{
    Q_OBJECT
public:
    explicit ChartPage(views::DayStatistics& days, QWidget* parent = nullptr);

    // The chart from the day records, at the picture's present size.
    void DrawDailyChart();
    // The side grid from today's values.
    void refreshToday();
    // Series "Чат посты", kilograms, nothing checked, no data column.
    void setInitialSettings();
    void setupGrids();

    views::ChartSettings settings() const;
    const views::ChartData& data() const { return m_data; }
    QAbstractButton* seriesButton(views::ChartSeries series) const;

private:
    void buildUi();

    views::DayStatistics& m_days;
    views::ChartData m_data;
    QButtonGroup* m_series = nullptr;
    QCheckBox* m_cumulative = nullptr;
    QCheckBox* m_compact = nullptr;
    QRadioButton* m_kilograms = nullptr;
    QRadioButton* m_pounds = nullptr;
    QToolButton* m_dataColumnButton = nullptr;
    PictureBox* m_chart = nullptr;
    PictureBox* m_labels = nullptr;
    QTableView* m_todayGrid = nullptr;
    QTableView* m_dataColumn = nullptr;
    TodayGridModel* m_todayModel = nullptr;
    PairListModel* m_dataModel = nullptr;
};

}  // namespace views_ui
