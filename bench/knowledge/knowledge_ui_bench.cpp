// What the window waits for: showing a big infoblock (read off its thread, then laid out), and the
// infoblock list's view over a base of a hundred thousand records.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "bench/knowledge/benchbase.h"
#include "common/documentprefix.h"
#include "common/texts.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/documentpanel.h"
#include "knowledge/ui/knowledgetab.h"

using namespace knowledge;

namespace {

// A working folder with one infoblock of `megabytes` MB of ordinary article markup.
struct BigDocument
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    explicit BigDocument(int megabytes)
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("base/p2p"));
        QFile f(QStringLiteral("base/p2p/big0000001.iba"));
        f.open(QIODevice::WriteOnly);
        f.write(common::toCp1251(QStringLiteral("<html><body><h1>Большой документ</h1>\r\n")));
        const QByteArray paragraph = common::toCp1251(
            QStringLiteral("<p>Абзац статьи с <b>выделенным</b> словом, <a href=\"nrvstart01\">ссылкой</a> и "
                           "обычным текстом, какого в инфоблоках больше всего.</p>\r\n"));
        for (qint64 n = 0; n < qint64(megabytes) << 20; n += paragraph.size())
            f.write(paragraph);
        f.write("</body></html>\r\n");
    }
    ~BigDocument() { QDir::setCurrent(previous); }
};

// From the click to the document on screen: the read and cut on the loader's thread, then the
// editor box and the viewer filled on the window's thread.
void BM_OpenBigDocument(benchmark::State& state)
{
    BigDocument doc(static_cast<int>(state.range(0)));
    KnowledgeBase kb;
    knowledge_ui::DocumentPanel panel(kb);
    panel.resize(900, 700);
    panel.show();
    QObject::connect(&kb, &KnowledgeBase::documentArrived, &panel, &knowledge_ui::DocumentPanel::showDocument);
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&kb, &KnowledgeBase::documentArrived, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        kb.openLink(QStringLiteral("big0000001"));
        loop.exec();
    }
    state.counters["shown_chars"] = kb.textLength();
}
BENCHMARK(BM_OpenBigDocument)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part the window's thread does: the editor box and the viewer take the cut document.
void BM_ShowCutDocument(benchmark::State& state)
{
    BigDocument doc(static_cast<int>(state.range(0)));
    const common::DocumentPrefix prefix = common::readDocumentPrefix(QStringLiteral("base/p2p/big0000001.iba"));
    Document d{QStringLiteral("big0000001"),
               QStringLiteral("base/p2p/big0000001.iba"),
               prefix.text,
               prefix.totalBytes,
               prefix.shownBytes,
               prefix.cut,
               {}};
    KnowledgeBase kb;
    knowledge_ui::DocumentPanel panel(kb);
    panel.resize(900, 700);
    panel.show();
    for (auto _ : state) {
        panel.showDocument(d);
        QApplication::processEvents();  // the first paint
    }
}
BENCHMARK(BM_ShowCutDocument)->Arg(40)->Unit(benchmark::kMillisecond);

// The reader's part alone: a bounded prefix of a 40 MB file, cut and decoded.
void BM_ReadDocumentPrefix(benchmark::State& state)
{
    BigDocument doc(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(common::readDocumentPrefix(QStringLiteral("base/p2p/big0000001.iba")));
}
BENCHMARK(BM_ReadDocumentPrefix)->Arg(40)->Unit(benchmark::kMillisecond);

// The list view over nine tenths of a 100,000-record base, filled again when a section is selected.
void BM_ListViewFill(benchmark::State& state)
{
    KnowledgeBase& kb = BenchBase::of(static_cast<int>(state.range(0))).kb;
    knowledge_ui::KnowledgeTab tab(kb);
    tab.resize(1300, 850);
    tab.show();
    for (auto _ : state) {
        kb.selectSection(QStringLiteral("nrv"));
        QApplication::processEvents();
        kb.selectSection(QStringLiteral("s7.news.nrv"));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ListViewFill)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
