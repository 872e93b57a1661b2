// Searching a large knowledge base: 10,000 infoblocks of about 10 KB of HTML each. Building the
// index from nothing, catching up when nothing changed, the window thread's share of a
// hand-over, and queries as the user waits for them (percentiles over a mix of queries).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/texts.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/searchindex.h"

using namespace knowledge;

namespace {

constexpr int kInfoblocks = 10000;
constexpr int kDocumentBytes = 10 * 1024;

// Made-up Russian words from syllables, drawn with a Zipf-like skew: a few words are in almost
// every document, most in a handful, as in real text.
class Words
{
public:
    Words()
    {
        static const char* syllables[] = {"ка", "ро",  "ми", "на", "то", "ле",  "сту", "вер", "гра", "пол", "ён",
                                          "ше", "дым", "жи", "ба", "ус", "кри", "фо",  "ля",  "зе",  "при", "ско"};
        QRandomGenerator rnd(11);
        for (int i = 0; i < 20000; ++i) {
            QString w;
            const int n = 2 + static_cast<int>(rnd.bounded(3));
            for (int k = 0; k < n; ++k)
                w += QString::fromUtf8(syllables[rnd.bounded(static_cast<int>(std::size(syllables)))]);
            m_words << w;
        }
    }
    const QString& pick(QRandomGenerator& rnd) const
    {
        // Inverse of a power law over the ranks.
        const double u = rnd.generateDouble();
        const int rank =
            std::min(static_cast<int>(m_words.size()) - 1, static_cast<int>(std::pow(u, 3.0) * m_words.size()));
        return m_words[rank];
    }
    const QString& at(int rank) const { return m_words[rank]; }

private:
    QStringList m_words;
};

const Words& words()
{
    static const Words w;
    return w;
}

QString document(QRandomGenerator& rnd)
{
    QString html = QStringLiteral("<html><head><style>p { margin: 0 }</style></head><body>\n");
    while (html.size() < kDocumentBytes) {
        html += QStringLiteral("<p>");
        for (int i = 0; i < 40; ++i) {
            const QString& w = words().pick(rnd);
            if (i % 17 == 3)
                html += QStringLiteral("<b>") + w + QStringLiteral("</b> ");
            else
                html += w + QLatin1Char(' ');
        }
        html += QStringLiteral("&laquo;цитата&raquo;.</p>\n");
    }
    return html + QStringLiteral("</body></html>\n");
}

// The working folder with the table and the files, made once.
struct SearchBase
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    std::unique_ptr<KnowledgeBase> kb;

    SearchBase()
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("base/p2p"));
        kb = std::make_unique<KnowledgeBase>();
        kb->openTable();
        QRandomGenerator rnd(5);
        for (int i = 0; i < kInfoblocks; ++i) {
            InfoblockRecord r;
            r.id = QString::number(i);
            r.inib = makeInib(rnd);
            r.dir = QStringLiteral("s%1.news.nrv").arg(i % 40);
            r.name = words().pick(rnd) + QLatin1Char(' ') + words().pick(rnd);
            r.tags = words().pick(rnd);
            r.dateTimeCr = r.dateTimeUpd = QStringLiteral("45393.50000");
            kb->table().append(r);
            QFile f(QStringLiteral("base/p2p/") + r.inib + QStringLiteral(".iba"));
            if (f.open(QIODevice::WriteOnly))
                f.write(common::toCp1251(document(rnd)));
        }
        kb->updateSearchIndex();
        settle();
    }
    ~SearchBase() { QDir::setCurrent(previous); }

    void settle()
    {
        while (kb->searchIndex().busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(1);
        }
    }

    static qint64 indexBytes()
    {
        qint64 n = 0;
        for (const char* suffix : {"", "-wal"})
            n += QFileInfo(SearchIndex::defaultPath() + QLatin1String(suffix)).size();
        return n;
    }

    static SearchBase& get()
    {
        static SearchBase b;
        return b;
    }
};

// The whole index from nothing: every file read, stripped and indexed.
void BM_IndexBuild(benchmark::State& state)
{
    SearchBase& b = SearchBase::get();
    for (auto _ : state) {
        state.PauseTiming();
        b.kb.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(SearchIndex::defaultPath() + QLatin1String(suffix));
        b.kb = std::make_unique<KnowledgeBase>();
        state.ResumeTiming();
        b.kb->openTable();
        b.settle();
    }
    state.counters["infoblocks"] = kInfoblocks;
    state.counters["index_MB"] = static_cast<double>(SearchBase::indexBytes()) / (1 << 20);
    state.counters["text_MB"] = static_cast<double>(kInfoblocks) * kDocumentBytes / (1 << 20);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kSecond)->Iterations(1);

// A hand-over that finds nothing changed: the table scanned on the window's thread, every
// file's size and time compared on the index thread.
void BM_SyncUnchanged(benchmark::State& state)
{
    SearchBase& b = SearchBase::get();
    for (auto _ : state) {
        b.kb->updateSearchIndex();
        b.settle();
    }
}
BENCHMARK(BM_SyncUnchanged)->Unit(benchmark::kMillisecond);

// The window thread's share of a hand-over (what tableChanged adds to the window's work).
void BM_HandOverOnWindowThread(benchmark::State& state)
{
    SearchBase& b = SearchBase::get();
    for (auto _ : state) {
        b.kb->updateSearchIndex();
        state.PauseTiming();
        b.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandOverOnWindowThread)->Unit(benchmark::kMillisecond);

// Queries as typed, each answered into the infoblock list: a word in nearly every document,
// words in a few, a two-word query, a short prefix, a word in none. Percentiles over all.
void BM_QueryPercentiles(benchmark::State& state)
{
    SearchBase& b = SearchBase::get();
    QStringList queries;
    for (int rank : {0, 1, 5, 50, 500, 5000, 19000})
        queries << words().at(rank);
    queries << words().at(3) + QLatin1Char(' ') + words().at(400) << words().at(2).left(3) << QStringLiteral("цитата")
            << QStringLiteral("несуществующее");
    std::vector<double> ms;
    for (auto _ : state) {
        for (const QString& q : queries) {
            QElapsedTimer t;
            t.start();
            b.kb->search(q);
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(b.kb->list().rows().size());
        }
    }
    std::sort(ms.begin(), ms.end());
    const auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))]; };
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["queries"] = static_cast<double>(ms.size());
}
BENCHMARK(BM_QueryPercentiles)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
