// The time scale view.
#include "views/ui/timescaleview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/guard.h"
#include "views/daystats.h"
#include "views/draw/painters.h"
#include "views/ui/picturebox.h"
#include "views/ui/widgetkit.h"

namespace views_ui {

TimeScaleView::TimeScaleView(views::DayStatistics& days, QWidget* parent) : QWidget(parent), m_days(days)
{
    setObjectName(QStringLiteral("TimeScale"));
    auto* bar = new QHBoxLayout;
    bar->setSpacing(3);
    m_modes = new QButtonGroup(this);
    // The buttons get ids 0, 1, 2 and on in this order, and mode() and setMode() convert between
    // these ids and views::ScaleMode directly, so this order must match the enum's order.
    const std::pair<const char*, const char*> modes[] = {
        {"ScaleMinutes", "Минуты"}, {"ScaleCtq", "CTQ"},       {"ScaleHours", "Часы"}, {"ScaleDays", "Сутки"},
        {"ScaleWeeks", "Недели"},   {"ScaleMonths", "Месяцы"}, {"ScaleYears", "Годы"}, {"ScaleFiveYears", "Пятилетки"},
    };
    int id = 0;
    for (const auto& [name, text] : modes) {
        QToolButton* b = stickyButton(QString::fromLatin1(name), QString::fromUtf8(text));
        m_modes->addButton(b, id++);
        bar->addWidget(b);
    }
    // A button group is exclusive by default, so checking Сутки here means checkedId() is never -1
    // when mode() is first read.
    m_modes->button(int(views::ScaleMode::Days))->setChecked(true);
    bar->addSpacing(10);
    m_newEra = new QCheckBox(QStringLiteral("Новая Эра"));
    m_newEra->setObjectName(QStringLiteral("NewEraBox"));
    m_numbering = new QCheckBox(QStringLiteral("Нумерация"));
    m_numbering->setObjectName(QStringLiteral("NumberingBox"));
    bar->addWidget(m_newEra);
    bar->addWidget(m_numbering);
    bar->addSpacing(16);
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("ScaleCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    bar->addWidget(m_caption);
    bar->addStretch();
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("ChartsNotice"));
    m_notice->setStyleSheet(QStringLiteral("color: #b04020;"));
    bar->addWidget(m_notice);

    m_picture = new PictureBox(QStringLiteral("ScalePicture"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("ScaleScrollBox"));
    m_scroll->setWidget(m_picture);
    // The picture keeps the size that DrawTimeScale gives it instead of following the viewport,
    // which lets it be wider than the box and scroll sideways.
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    m_picture->setScrollBar(m_scroll->horizontalScrollBar());
    // Viewport resizes reach eventFilter, which decides whether the scale must be redrawn.
    m_scroll->viewport()->installEventFilter(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);

    connect(m_modes, &QButtonGroup::idClicked, this, common::guarded(this, &TimeScaleView::modeChosen));
    auto redraw = common::guarded(this, &TimeScaleView::DrawTimeScale);
    // The check boxes redraw without setting m_scrollToNow, so the scroll position is kept; only a
    // mode change scrolls back to the focus.
    connect(m_newEra, &QAbstractButton::toggled, this, redraw);
    connect(m_numbering, &QAbstractButton::toggled, this, redraw);
    connect(m_picture, &PictureBox::clicked, this, common::guarded(this, &TimeScaleView::clickAt));
}

views::ScaleMode TimeScaleView::mode() const { return static_cast<views::ScaleMode>(m_modes->checkedId()); }

void TimeScaleView::setMode(views::ScaleMode mode)
{
    m_modes->button(int(mode))->setChecked(true);
    modeChosen();
}

void TimeScaleView::modeChosen()
{
    m_scrollToNow = true;
    DrawTimeScale();
}

void TimeScaleView::DrawTimeScale()
{
    m_settings.mode = mode();
    m_settings.newEra = m_newEra->isChecked();
    m_settings.numbering = m_numbering->isChecked();
    const QSize box = m_scroll->viewport()->size();
    m_layout = views::computeTimeScale(m_settings, box.width(), box.height(), m_days.clock().now(), m_days.dayNumber(),
                                       &m_days.stats());
    // The layout is painted into the picture's own image in place, and resize and imageChanged
    // then size the widget and repaint it.
    views_draw::paintTimeScale(m_layout, m_picture->image());
    m_picture->resize(m_layout.size);
    m_picture->imageChanged();
    // Only Сутки writes the caption, so other modes leave the last caption on screen.
    if (m_settings.mode == views::ScaleMode::Days)
        m_caption->setText(m_layout.caption);
    if (m_scrollToNow) {
        m_scrollToNow = false;
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // The range is set from the new layout before setValue, so the value is not clamped to the
        // range of the former picture.
        bar->setRange(0, std::max(0, m_layout.size.width() - box.width()));
        // The focus is centred: focusX 1500 in an 800-pixel viewport gives 1100, and a focus near
        // the left edge gives a negative value, which the bar clamps to 0.
        bar->setValue(m_layout.focusX >= 0 ? m_layout.focusX - box.width() / 2 : 0);
    }
}

void TimeScaleView::clickAt(QPoint pos)
{
    if (m_settings.mode != views::ScaleMode::Days)
        return;
    const int k = views::cellAt(m_layout, pos);
    if (k < views::scale::kTodayCell)
        return;  // the days to come, or no cell
    // The chosen cell goes into the settings that computeTimeScale receives, and the scale is
    // redrawn before daySelected is emitted.
    m_settings.selectedCell = k;
    DrawTimeScale();
    // Cell kTodayCell is reported as 1 and each following cell as one more, so kTodayCell + 2
    // gives 3.
    emit daySelected(k - (views::scale::kTodayCell - 1));
}

bool TimeScaleView::eventFilter(QObject* watched, QEvent* event)
{
    // The picture is as high as the scroll box shows; the day modes are also as wide.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        common::runGuarded([this, resize] {
            // A change of height always redraws; a change of width alone redraws only for the
            // modes up to Ctq in enum order, which are Минуты and CTQ as the buttons are ordered.
            if (resize->size().height() != resize->oldSize().height() || mode() <= views::ScaleMode::Ctq)
                DrawTimeScale();
        });
    }
    // The event is passed on, not consumed, so the scroll area still handles its own viewport
    // resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace views_ui
