// The coin generator's window: shows the controller's state and forwards clicks.
#include "tessary/ui/tessarywindow.h"

#include "tessary/core/controller.h"
#include "tessary/core/gridmodel.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tessary {

// Builds every child widget, lays them out and wires them to the controller. The window does no
// work itself: clicks go to controller slots and controller signals come back as widget updates.
// The controller is held by reference, so it must outlive the window.
TessaryWindow::TessaryWindow(TessaryController& controller, QWidget* parent) : QWidget(parent), m_controller(controller)
{
    setWindowTitle(kWindowCaption);
    resize(1000, 700);

    // The fixed object names let findChild lookups reach each widget by name.
    m_load = new QPushButton(QStringLiteral("Загрузить базу хешей"), this);
    m_load->setObjectName(QStringLiteral("BitBtn1"));
    m_sort = new QPushButton(QStringLiteral("Сортировка"), this);
    m_sort->setObjectName(QStringLiteral("Button1"));
    m_list = new QPushButton(QStringLiteral("Вывод списка"), this);
    m_list->setObjectName(QStringLiteral("Button2"));
    m_entries = new QLabel(QStringLiteral("0"), this);
    m_entries->setObjectName(QStringLiteral("Label1"));
    m_passes = new QLabel(QStringLiteral("0"), this);
    m_passes->setObjectName(QStringLiteral("Label2"));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0..1 with value 0 and an empty format shows an empty bar with no text until the
    // first progressChanged arrives.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setFormat(QString());

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    // Past 5000 paragraphs the memo drops its oldest lines, so a long run cannot grow it without
    // bound.
    m_memo->setMaximumBlockCount(5000);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setTabPosition(QTabWidget::South);
    // One fixed-pitch font is fetched once and shared by every grid, so hash columns line up.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int tab = 0; tab < kTabCount; ++tab) {
        // The tab index becomes its letter: tab 0 gives "A" and tab 2 gives "C", which yields the
        // caption "C" and the names "TabSheetC" and "GridC".
        const QString letter(QChar(u'A' + tab));
        auto* page = new QWidget(m_pages);
        page->setObjectName(QStringLiteral("TabSheet") + letter);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        // Only tabs below kGridTabCount get a model and a grid; later tabs stay blank pages.
        // Models are parented to the window rather than the page, so they live as long as the
        // window.
        if (tab < kGridTabCount) {
            auto* model = new LevelGridModel(tab, this);
            // Models are stored by tab index so showListing can reach each grid's model without
            // walking the tab pages.
            m_models[static_cast<size_t>(tab)] = model;
            auto* grid = new QTableView(page);
            grid->setObjectName(QStringLiteral("Grid") + letter);
            grid->setModel(model);
            grid->setFont(fixed);
            grid->setWordWrap(false);
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            grid->verticalHeader()->hide();
            grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            // Rows are pinned to the font height plus 4 pixels and never resize to their contents.
            grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
            grid->setColumnWidth(0, 70);
            grid->setColumnWidth(1, 240);
            grid->setColumnWidth(2, 240);
            grid->setColumnWidth(3, 300);
            pageLayout->addWidget(grid);
        }
        m_pages->addTab(page, letter);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_load);
    buttons->addWidget(m_sort);
    buttons->addWidget(m_list);
    buttons->addSpacing(16);
    buttons->addWidget(new QLabel(QStringLiteral("Записей:"), this));
    buttons->addWidget(m_entries);
    buttons->addSpacing(16);
    buttons->addWidget(new QLabel(QStringLiteral("Проходов:"), this));
    buttons->addWidget(m_passes);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_memo, 1);
    // Stretch factors 1 and 4 give the tabs four fifths of any spare height and the memo one
    // fifth.
    layout->addWidget(m_pages, 4);

    connect(m_load, &QPushButton::clicked, &m_controller, &TessaryController::LoadHashBase);
    connect(m_sort, &QPushButton::clicked, &m_controller, &TessaryController::SortEntries);
    connect(m_list, &QPushButton::clicked, &m_controller, &TessaryController::ListByLevel);
    // While the controller is busy, all three buttons are disabled, so a second load, sort or
    // listing cannot start over a running one.
    connect(&m_controller, &TessaryController::busyChanged, this, [this](bool busy) {
        m_load->setEnabled(!busy);
        m_sort->setEnabled(!busy);
        m_list->setEnabled(!busy);
    });
    connect(&m_controller, &TessaryController::progressChanged, this,
            [this](int value, int maximum, const QString& text) {
                m_progress->setRange(0, maximum);
                m_progress->setValue(value);
                // An empty text clears the caption; otherwise " %p%" is appended and Qt fills in
                // the percentage, so "Load" at value 25 of maximum 100 shows "Load 25%".
                m_progress->setFormat(text.isEmpty() ? QString() : text + QStringLiteral(" %p%"));
            });
    // The controller's caption replaces the title set at construction.
    connect(&m_controller, &TessaryController::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_controller, &TessaryController::entryCountChanged, this,
            [this](qint64 n) { m_entries->setText(QString::number(n)); });
    connect(&m_controller, &TessaryController::passesChanged, this,
            [this](qint64 n) { m_passes->setText(QString::number(n)); });
    connect(&m_controller, &TessaryController::memoLine, m_memo, &QPlainTextEdit::appendPlainText);
    connect(&m_controller, &TessaryController::listingChanged, this, &TessaryWindow::showListing);
}

// Reads the listing once and hands it to every model. A listing that tests false also passes a
// null base, so every grid gets the same cleared state.
void TessaryWindow::showListing()
{
    const auto listing = m_controller.listing();
    for (LevelGridModel* model : m_models)
        model->setListing(listing ? &m_controller.base() : nullptr, listing);
}

void TessaryWindow::closeEvent(QCloseEvent* event)
{
    // The window goes at once and never waits on the worker: a load stops after
    // its current file, a sort or listing is let finish, and the program ends when
    // the controller has waited for it.
    m_controller.cancel();
    event->accept();
}

}  // namespace tessary
