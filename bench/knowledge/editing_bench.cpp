// How long saving an infoblock takes in a large base (the record, the file replaced whole and the
// list filled again), and building the publish bytes of a big one.
#include <QDir>
#include <benchmark/benchmark.h>

#include "bench/knowledge/benchbase.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"

using namespace knowledge;

namespace {

// An HTML text of about `bytes` bytes.
QString document(int bytes)
{
    QString text = QStringLiteral("<html><body>\n");
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("<p>Абзац %1 с <b>выделенным</b> словом.</p>\n").arg(i);
    return text + QStringLiteral("</body></html>\n");
}

// The edit session on the listed row `index`, with its text in the box.
EditSession& editing(KnowledgeBase& kb, size_t index)
{
    QDir().mkpath(QStringLiteral("base/p2p"));
    EditSession& s = kb.editor();
    const ListRow row = kb.list().rows().at(index);
    s.startEdit(row);
    s.continueEditing();
    Document d;
    d.inib = row.inib;
    s.documentTaken(d);
    return s;
}

InfoblockProperties fields()
{
    InfoblockProperties p;
    p.dir = QStringLiteral("s7.news.nrv");
    p.name = QStringLiteral("Исправленный инфоблок");
    p.copyright = QStringLiteral("no copyright");
    return p;
}

// "Сохранить" on an infoblock of the selected section: one record rewritten, a 20 KB file
// replaced, the section's list (a fortieth of the table) filled again.
void BM_SaveEdited(benchmark::State& state)
{
    KnowledgeBase& kb = BenchBase::of(static_cast<int>(state.range(0))).kb;
    kb.selectSection(QStringLiteral("s7.news.nrv"));
    EditSession& s = editing(kb, kb.list().rows().size() / 2);
    const QString text = document(20 * 1024);
    for (auto _ : state)
        s.save(text, fields());
    s.leave();
}
BENCHMARK(BM_SaveEdited)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// "Опубликовать" on a 1 MB infoblock: saved, read back and put behind its header.
void BM_PublishBytes(benchmark::State& state)
{
    KnowledgeBase& kb = BenchBase::of(1000).kb;
    kb.selectSection(QStringLiteral("s7.news.nrv"));
    EditSession& s = editing(kb, 0);
    const QString text = document(1024 * 1024);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray message = s.publish(text, fields());
        bytes += message.size();
        benchmark::DoNotOptimize(message.data());
    }
    state.SetBytesProcessed(bytes);
    s.leave();
}
BENCHMARK(BM_PublishBytes)->Unit(benchmark::kMillisecond);

}  // namespace
