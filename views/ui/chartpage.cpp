// The sub-tab "Графики".
#include "views/ui/chartpage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "views/daystats.h"
#include "views/draw/painters.h"
#include "views/ui/models.h"
#include "views/ui/picturebox.h"
#include "views/ui/widgetkit.h"

namespace views_ui {

ChartPage::ChartPage(views::DayStatistics& days, QWidget* parent) : QWidget(parent), m_days(days)
{
    setObjectName(QStringLiteral("ChartsPage"));
    // The order matters. buildUi creates the widgets and their connections, then the defaults are
    // checked, then the header modes are set on both grids' columns 0 and 1, which the models must
    // already provide.
    buildUi();
    setInitialSettings();
    setupGrids();
}

void ChartPage::buildUi()
{
    auto* bar = new QHBoxLayout;
    bar->setSpacing(3);
    m_series = new QButtonGroup(this);
    m_series->setExclusive(true);
    // Button ids are assigned 0..6 in this list's order. Both settings() and seriesButton cast
    // between these ids and views::ChartSeries, so this order must follow that enum.
    const std::pair<const char*, const char*> series[] = {
        {"SpeedButton46", "Чат посты"}, {"SeriesInfoblocks", "Инфоблоки"},  {"SeriesPeers", "Узлы сети"},
        {"SpeedButton50", "Хэши"},      {"SeriesWorkTime", "Время работы"}, {"SeriesWeight", "Вес"},
        {"SeriesWaist", "Талия"},
    };
    int id = 0;
    for (const auto& [name, text] : series) {
        QToolButton* b = stickyButton(QString::fromLatin1(name), QString::fromUtf8(text));
        m_series->addButton(b, id++);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    m_cumulative = new QCheckBox(QStringLiteral("Нарастающий"));
    m_cumulative->setObjectName(QStringLiteral("CumulativeBox"));
    m_compact = new QCheckBox(QStringLiteral("Уплотненный"));
    m_compact->setObjectName(QStringLiteral("CompactBox"));
    m_kilograms = new QRadioButton(QStringLiteral("Килограммы"));
    m_kilograms->setObjectName(QStringLiteral("KilogramsButton"));
    m_pounds = new QRadioButton(QStringLiteral("Фунты"));
    m_pounds->setObjectName(QStringLiteral("PoundsButton"));
    m_dataColumnButton = stickyButton(QStringLiteral("DataColumnButton"), QStringLiteral("Колонка данных"));
    // The two radio buttons share this widget as their parent, so Qt keeps them mutually exclusive
    // without a group.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cumulative, m_compact, m_kilograms, m_pounds})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_dataColumnButton);

    m_chart = new PictureBox(QStringLiteral("ChartPicture"));
    m_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_chart->setMinimumSize(200, 180);
    m_labels = new PictureBox(QStringLiteral("ChartLabels"));
    m_labels->setFixedWidth(64);

    // The today grid asks for the unit through this callback each time it needs it, so it follows
    // the radio buttons without being told of a change.
    m_todayModel = new TodayGridModel(
        m_days, [this] { return settings().unit; }, this);
    m_todayGrid = gridView(QStringLiteral("TodayGrid"), m_todayModel);
    m_todayGrid->setFixedWidth(210);
    m_todayGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dataModel = new PairListModel(QStringLiteral("Дата"), QStringLiteral("Значение"), this);
    m_dataColumn = gridView(QStringLiteral("DataColumnList"), m_dataModel);
    m_dataColumn->setFixedWidth(170);
    m_dataColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The data column starts hidden. Its button shows or hides it without redrawing the chart.
    m_dataColumn->hide();

    auto* plot = new QHBoxLayout;
    plot->setSpacing(0);
    plot->addWidget(m_chart, 1);
    plot->addWidget(m_labels);
    plot->addSpacing(4);
    plot->addWidget(m_todayGrid);
    plot->addWidget(m_dataColumn);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar);
    lay->addLayout(plot, 1);

    // Pounds needs no connection of its own. Choosing it unchecks kilograms, and that toggle
    // already triggers a redraw. A resize of the chart picture also redraws, so the chart always
    // matches its present size.
    auto redraw = common::guarded(this, &ChartPage::DrawDailyChart);
    connect(m_series, &QButtonGroup::idClicked, this, redraw);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_cumulative, m_compact, m_kilograms})
        connect(b, &QAbstractButton::toggled, this, redraw);
    connect(m_chart, &PictureBox::resized, this, redraw);
    connect(m_dataColumnButton, &QAbstractButton::toggled, m_dataColumn, &QWidget::setVisible);
}

void ChartPage::setInitialSettings()
{
    // The checkboxes and radios are blocked so that setting the defaults draws nothing. setChecked
    // on a series button does not emit idClicked, and the data column button's toggle only hides
    // the column.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_cumulative), QSignalBlocker(m_compact),
                                       QSignalBlocker(m_kilograms), QSignalBlocker(m_pounds)};
    m_series->button(0)->setChecked(true);
    m_cumulative->setChecked(false);
    m_compact->setChecked(false);
    m_kilograms->setChecked(true);
    m_dataColumnButton->setChecked(false);
}

void ChartPage::setupGrids()
{
    for (QTableView* grid : {m_todayGrid, m_dataColumn}) {
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
}

views::ChartSettings ChartPage::settings() const
{
    views::ChartSettings s;
    // checkedId is -1 when no series button is checked. Clamping it to 0 falls back to the first
    // series.
    s.series = static_cast<views::ChartSeries>(std::max(0, m_series->checkedId()));
    s.cumulative = m_cumulative->isChecked();
    s.compact = m_compact->isChecked();
    // Only a checked pounds button selects pounds. Any other state means kilograms.
    s.unit = m_pounds->isChecked() ? views::WeightUnit::Pounds : views::WeightUnit::Kilograms;
    return s;
}

QAbstractButton* ChartPage::seriesButton(views::ChartSeries series) const
{
    return m_series->button(static_cast<int>(series));
}

void ChartPage::DrawDailyChart()
{
    const QSize size = m_chart->size();
    // The chart is computed for the picture's current size, using the date of the statistics' own
    // clock.
    m_data =
        views::computeDailyChart(m_days.stats(), m_days.dayNumber(), settings(), size, m_days.clock().now().date());
    // The label image is reallocated only when its size no longer matches the label width and
    // chart height. Its height is at least 1, so a collapsed chart still gets a valid image.
    if (m_labels->image().size() != QSize(m_labels->width(), size.height()))
        m_labels->image() = QImage(QSize(m_labels->width(), std::max(1, size.height())), QImage::Format_RGB32);
    views_draw::paintDailyChart(m_data, m_chart->image(), m_labels->image());
    // Both pictures are told their images changed after painting. The data column model and the
    // today grid then take their rows from the new data.
    m_chart->imageChanged();
    m_labels->imageChanged();
    m_dataModel->setRows(m_data.dataColumn);
    m_todayModel->refresh();
}

// This refreshes only the side grid. The chart itself is not recomputed.
void ChartPage::refreshToday() { m_todayModel->refresh(); }

}  // namespace views_ui
