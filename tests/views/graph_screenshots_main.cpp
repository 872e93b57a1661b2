// Takes the screenshots of the knowledge base's graph and the contacts tab's pyramid: the main
// window in a prepared working folder, driven as a user drives it.
//   graph_screenshots WORKDIR OUTDIR      (under Xvfb)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "app/mainform.h"
#include "knowledge/ui/knowledgetab.h"
#include "tests/support/screenshots.h"
#include "views/basegraph.h"
#include "views/ui/graphview.h"

namespace {

QPoint nodePoint(const views::BaseGraph& graph, int index) { return QPoint(graph.node(index).X, graph.node(index).Y); }

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::optional<QString> outDir =
        testsupport::startScreenshots(argc, argv, 2, 2, "graph_screenshots WORKDIR OUTDIR");
    if (!outDir)
        return 2;
    const QString out = *outDir;
    app::TMainForm::Options options;
    options.trayAllowed = false;
    app::TMainForm main(options);
    main.resize(1280, 800);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;

    // F1: the graph page; one click zooms in to 1.0, a drag moves a category.
    QTabWidget* pages = main.knowledgeTab()->pageControl1();
    pages->setCurrentWidget(main.graphView());
    views_ui::GraphView* view = main.graphView();
    views::BaseGraph& graph = main.graph();
    QTest::qWait(200);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(60, 60));
    if (!QTest::qWaitFor([&] { return !graph.zooming(); }, 5000))
        return 1;
    view->DrawGraphBackground();
    const QPoint from = nodePoint(graph, 3);
    const QPoint to = from + QPoint(60, 40);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 10; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from + (to - from) * i / 10), view->mapToGlobal(QPointF(from)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    if (!testsupport::saveShot(main, out + QStringLiteral("/knowledge-graph.png")))
        return 1;

    // F2: the pyramid, then the grids alone with "Схема" up.
    main.PageControl2->setCurrentIndex(1);
    QTest::qWait(200);
    main.findChild<QAbstractButton*>(QStringLiteral("SpeedButtonPyramid"))->click();
    if (!testsupport::saveShot(main, out + QStringLiteral("/contacts-pyramid.png")))
        return 1;
    main.findChild<QAbstractButton*>(QStringLiteral("SpeedButtonScheme"))->click();
    if (!testsupport::saveShot(main, out + QStringLiteral("/contacts-scheme-up.png")))
        return 1;
    main.close();
    return 0;
}
