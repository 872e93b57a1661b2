// Keeping the search index in step and querying it.
#include "knowledge/knowledgesearch.h"

#include <QFileInfo>
#include <QSet>

#include "common/documentprefix.h"
#include "common/errors.h"
#include "knowledge/searchtext.h"
#include "knowledge/sections.h"

namespace knowledge {

namespace {

constexpr int kBatch = 256;  // infoblocks a transaction writes

QString stampOf(const SearchSource& s, const QFileInfo& file)
{
    const QChar sep(0x1F);
    return s.row.name + sep + s.tags + sep + s.section + sep + s.updated + sep + QString::number(file.size()) + sep
        + QString::number(file.lastModified().toMSecsSinceEpoch());
}

}  // namespace

KnowledgeSearch::KnowledgeSearch(QString indexPath, QObject* parent)
    : QObject(parent), m_path(std::move(indexPath)), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("KnowledgeSearch"));
    m_worker->moveToThread(&m_thread);
}

KnowledgeSearch::~KnowledgeSearch()
{
    m_stop.store(true);
    if (m_thread.isRunning()) {
        // The writer's connection belongs to the index thread and closes there.
        QMetaObject::invokeMethod(
            m_worker, [this] { m_writer.reset(); }, Qt::QueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_worker;
    m_reader.reset();
}

void KnowledgeSearch::sync(std::vector<SearchSource> sources) { handOver(std::move(sources), false); }

void KnowledgeSearch::rebuild()
{
    std::vector<SearchSource> sources = m_last;
    handOver(std::move(sources), true);
}

void KnowledgeSearch::handOver(std::vector<SearchSource> sources, bool rebuild)
{
    QHash<QString, ListRow> rows;
    rows.reserve(static_cast<qsizetype>(sources.size()));
    for (const SearchSource& s : sources)
        if (!s.row.inib.isEmpty() && !rows.contains(s.row.inib))
            rows.insert(s.row.inib, s.row);
    m_rows = std::move(rows);
    m_last = sources;
    {
        QMutexLocker lock(&m_lock);
        // A rebuild asked for and not yet begun still happens.
        rebuild = rebuild || (m_next && m_next->rebuild);
        m_next = Job{std::move(sources), rebuild};
    }
    m_newer.store(true);
    m_busy = true;
    if (!m_thread.isRunning())
        m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [this] { drain(); }, Qt::QueuedConnection);
}

void KnowledgeSearch::drain()
{
    QString problem;
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_lock);
            if (!m_next || m_stop.load())
                break;
            job = std::move(*m_next);
            m_next.reset();
            m_newer.store(false);
        }
        problem.clear();
        try {
            runJob(job);
        } catch (const common::Error&) {
            // A cache that fails is made anew once from the infoblocks.
            if (m_writer)
                m_writer->rollback();
            job.rebuild = true;
            try {
                runJob(job);
            } catch (const common::Error& again) {
                if (m_writer)
                    m_writer->rollback();
                problem = again.text();
            }
        }
    }
    QMetaObject::invokeMethod(
        this, [this, problem] { finished(problem); }, Qt::QueuedConnection);
}

bool KnowledgeSearch::runJob(const Job& job)
{
    if (!m_writer)
        m_writer = std::make_unique<SearchIndex>(m_path, SearchIndex::Mode::Writer);
    if (job.rebuild || !m_writer->isOpen()) {
        if (!m_writer->open(job.rebuild))
            throw common::Error(QStringLiteral("индекс поиска не открыт: ") + m_writer->error());
        if (m_writer->startedEmpty())
            m_generation.fetch_add(1);
    }
    SearchIndex& index = *m_writer;
    QHash<QString, QString> stamps = index.stamps();
    QSet<QString> live;
    live.reserve(static_cast<qsizetype>(job.sources.size()));
    index.begin();
    int written = 0;
    for (const SearchSource& s : job.sources) {
        if (m_stop.load() || m_newer.load()) {
            // A newer hand-over follows; what is written so far is kept.
            index.commit();
            return false;
        }
        const QString& inib = s.row.inib;
        if (inib.isEmpty() || live.contains(inib))
            continue;
        live.insert(inib);
        const QString file = resolveInfoblockFile(inib);
        const QFileInfo info(file);
        const QString stamp = stampOf(s, info);
        const auto was = stamps.constFind(inib);
        if (was != stamps.constEnd() && *was == stamp)
            continue;
        IndexedInfoblock ib{inib, foldYo(s.row.name), foldYo(s.tags), foldYo(s.section), {}, stamp};
        if (!file.isEmpty()) {
            const common::DocumentPrefix d = common::readDocumentPrefix(file, kIndexedBytes);
            ib.body = foldYo(plainTextOfHtml(d.text));
        }
        index.put(ib);
        if (++written % kBatch == 0) {
            index.commit();
            index.begin();
        }
    }
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it)
        if (!live.contains(it.key()))
            index.remove(it.key());
    index.commit();
    return true;
}

void KnowledgeSearch::finished(const QString& problem)
{
    {
        QMutexLocker lock(&m_lock);
        if (m_next)
            return;  // a newer hand-over is on its way
    }
    m_busy = false;
    const bool news = problem != m_problem;
    m_problem = problem;
    if (problem.isEmpty())
        emit indexed();
    else if (news)
        emit failed(problem);  // told once, however often it fails the same way
}

SearchResult KnowledgeSearch::find(const QString& query, int limit)
{
    SearchResult result;
    const QStringList terms = searchTerms(query);
    if (terms.isEmpty())
        return result;
    const int generation = m_generation.load();
    if (!m_reader || !m_reader->isOpen() || generation != m_readerGeneration) {
        m_reader = std::make_unique<SearchIndex>(m_path, SearchIndex::Mode::Reader);
        if (!m_reader->open()) {
            result.error = m_busy ? QStringLiteral("индекс поиска строится") : m_reader->error();
            m_reader.reset();
            return result;
        }
        m_readerGeneration = generation;
    }
    std::vector<IndexHit> hits;
    try {
        // Ask for more than shown: hits of infoblocks gone since the index saw them are dropped.
        hits = m_reader->query(terms, limit + 32);
    } catch (const common::Error& e) {
        // A broken file: read it no more, and have the writer build it anew.
        m_reader.reset();
        result.error = e.text();
        rebuild();
        return result;
    }
    for (IndexHit& h : hits) {
        const auto it = m_rows.constFind(h.inib);
        if (it == m_rows.constEnd())
            continue;
        ListRow row = *it;
        row.fragment = std::move(h.fragment);
        result.rows.push_back(std::move(row));
        if (static_cast<int>(result.rows.size()) >= limit)
            break;
    }
    return result;
}

}  // namespace knowledge
