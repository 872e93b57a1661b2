// norvane-kbdemo: the knowledge-base tab alone in a window, started as the main window starts it.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "knowledge/knowledgebase.h"
#include "knowledge/ui/direditform.h"
#include "knowledge/ui/knowledgetab.h"
#include "knowledge/ui/selecho.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // An optional first argument becomes the working directory, so relative knowledge-base paths
    // resolve inside it.
    if (argc > 1)
        QDir::setCurrent(QString::fromLocal8Bit(argv[1]));

    knowledge::KnowledgeBase kb;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("NORVANE сервент-терминал"));
    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl2"));
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TS_MainBase"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tab = new knowledge_ui::KnowledgeTab(kb, sheet);
    layout->addWidget(tab);
    pages->addTab(sheet, QStringLiteral("F1 База знаний"));
    auto* log = new QPlainTextEdit;
    log->setObjectName(QStringLiteral("LogIBs"));
    pages->addTab(log, QStringLiteral("F7 Консоль"));
    window.setCentralWidget(pages);
    // Log lines from the tab are appended to the console page.
    QObject::connect(tab, &knowledge_ui::KnowledgeTab::logIB, log, &QPlainTextEdit::appendPlainText);

    auto* selEcho = new knowledge_ui::TSelEcho(kb, &window);
    auto* dirEdit = new knowledge_ui::TDirEditForm(kb, &window);
    tab->setEditWindows(selEcho, tab->editSel());
    QMenu* settings = window.menuBar()->addMenu(QStringLiteral("Настройки"));
    // Both dialogs run modally through exec from the settings menu.
    settings->addAction(QStringLiteral("Редактировать Классификатор"), dirEdit, [dirEdit] { dirEdit->exec(); });
    settings->addAction(QStringLiteral("Упаковать базу данных"), tab, [tab] { tab->packDatabase(); });
    settings->addAction(QStringLiteral("Выбрать категорию"), selEcho, [selEcho] { selEcho->exec(); });
    // The tab's frame toggle shows or hides the window's menu bar.
    QObject::connect(tab, &knowledge_ui::KnowledgeTab::frameToggled, &window,
                     [&window](bool down) { window.menuBar()->setVisible(down); });

    // The tables are opened before fillList runs, and the catalogue waits for a one-shot timer 500
    // ms after the window is shown.
    tab->fillTypeList();
    tab->setupGrids();
    tab->loadCategoryCaptions();
    tab->openTable();
    tab->fillList();
    tab->activateFirstPage();
    tab->setListProportions();
    window.resize(1280, 780);
    window.show();
    QTimer::singleShot(500, tab, [tab] { tab->loadCatalogue(); });
    const int rc = app.exec();
    // Tables are closed after the event loop returns, while kb and the window still exist.
    tab->closeTables();
    return rc;
}
