// The time scale under the F6 pages: mode buttons, "Новая Эра", "Нумерация", the
// caption and the scale picture in its scroll box.
#pragma once

#include <QWidget>

#include "views/timescale.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QScrollArea;

namespace views {
class DayStatistics;
}

namespace views_ui {

class PictureBox;

class TimeScaleView : public QWidget
{
    Q_OBJECT
public:
    explicit TimeScaleView(views::DayStatistics& days, QWidget* parent = nullptr);

    // Draws the scale of the chosen mode at the scroll box's present size.
    void DrawTimeScale();
    views::ScaleMode mode() const;
    void setMode(views::ScaleMode mode);
    const views::TimeScaleLayout& layout() const { return m_layout; }
    int selectedCell() const { return m_settings.selectedCell; }
    PictureBox* picture() const { return m_picture; }
    QScrollArea* scrollBox() const { return m_scroll; }
    QLabel* noticeLabel() const { return m_notice; }
    // A click on the picture at `pos` (picture coordinates).
    void clickAt(QPoint pos);

signals:
    // A day of "Сутки" was clicked: its DayStats index (1 is today).
    void daySelected(int dayIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void modeChosen();

    views::DayStatistics& m_days;
    views::TimeScaleSettings m_settings;
    views::TimeScaleLayout m_layout;
    QButtonGroup* m_modes = nullptr;
    QCheckBox* m_newEra = nullptr;
    QCheckBox* m_numbering = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_notice = nullptr;
    QScrollArea* m_scroll = nullptr;
    PictureBox* m_picture = nullptr;
    bool m_scrollToNow = true;
};

}  // namespace views_ui
