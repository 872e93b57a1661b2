// The coin generator's only window: three buttons, two counters, a memo, a
// progress bar and the tabs "A".."Z" with their level grids.
#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tessary {

class LevelGridModel;
class TessaryController;

class TessaryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TessaryWindow(TessaryController& controller, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showListing();

    TessaryController& m_controller;
    QPushButton* m_load;
    QPushButton* m_sort;
    QPushButton* m_list;
    QLabel* m_entries;
    QLabel* m_passes;
    QProgressBar* m_progress;
    QPlainTextEdit* m_memo;
    QTabWidget* m_pages;
    std::array<LevelGridModel*, 24> m_models{};
};

}  // namespace tessary
