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

// Commits come every 256 written infoblocks. Example: 600 changed ones commit after 256, after 512
// and at the end, so a later failure rolls back only the open batch.
constexpr int kBatch = 256;  // infoblocks a transaction writes

// Name, tags, section text, update field, file size and file time, joined by a separator. Any
// difference makes runJob read the infoblock again.
QString stampOf(const SearchSource& s, const QFileInfo& file)
{
    const QChar sep(0x1F);
    return s.row.name + sep + s.tags + sep + s.section + sep + s.row.updated + sep + QString::number(file.size()) + sep
        + QString::number(file.lastModified().toMSecsSinceEpoch());
}

}  // namespace

// The worker has no parent so it can move to m_thread. The thread itself starts on the first
// enqueue.
KnowledgeSearch::KnowledgeSearch(QString indexPath, QObject* parent)
    : QObject(parent), m_path(std::move(indexPath)), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("KnowledgeSearch"));
    m_worker->moveToThread(&m_thread);
}

KnowledgeSearch::~KnowledgeSearch()
{
    // Setting the flag first makes drain stop before its next job and a full runJob stop before
    // its next source.
    m_stop.store(true);
    if (m_thread.isRunning()) {
        // The writer's connection belongs to the index thread and closes there.
        QMetaObject::invokeMethod(
            m_worker, [this] { m_writer.reset(); }, Qt::QueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // The worker is deleted only after wait, when its thread no longer runs.
    delete m_worker;
    m_reader.reset();
}

void KnowledgeSearch::sync(std::vector<SearchSource> sources)
{
    m_sources.clear();
    m_sources.reserve(static_cast<qsizetype>(sources.size()));
    // The first source per identifier wins, matching runJob, which also skips repeats through
    // `live`.
    for (const SearchSource& s : sources)
        if (!s.row.inib.isEmpty() && !m_sources.contains(s.row.inib))
            m_sources.insert(s.row.inib, s);
    enqueue(Job{std::move(sources), {}, true, false});
}

void KnowledgeSearch::update(std::vector<SearchSource> changed, const QStringList& removed)
{
    // Removals come before insertions, so an identifier both removed and changed stays with its
    // new data.
    for (const QString& inib : removed)
        m_sources.remove(inib);
    for (const SearchSource& s : changed)
        if (!s.row.inib.isEmpty())
            m_sources.insert(s.row.inib, s);
    enqueue(Job{std::move(changed), removed, false, false});
}

void KnowledgeSearch::rebuild()
{
    std::vector<SearchSource> all;
    all.reserve(static_cast<size_t>(m_sources.size()));
    // Only one source per identifier remains, as held on the window's thread.
    for (const SearchSource& s : std::as_const(m_sources))
        all.push_back(s);
    enqueue(Job{std::move(all), {}, true, true});
}

void KnowledgeSearch::enqueue(Job job)
{
    // Serials rise by one per job; finished compares them against m_enqueued.
    job.serial = ++m_enqueued;
    {
        QMutexLocker lock(&m_lock);
        if (job.full) {
            // A full job makes every earlier one needless; a rebuild asked for still happens.
            for (const Job& j : m_jobs)
                job.rebuild = job.rebuild || j.rebuild;
            m_jobs.clear();
            // A full job already running sees this and stops early; the queued full job then
            // covers everything.
            m_newer.store(true);
        }
        m_jobs.push_back(std::move(job));
    }
    // busy stays true until finished sees the last serial with no rebuild pending.
    m_busy = true;
    if (!m_thread.isRunning())
        m_thread.start();
    // One drain is posted per job; a drain that finds the queue already emptied returns with done
    // == 0.
    QMetaObject::invokeMethod(
        m_worker, [this] { drain(); }, Qt::QueuedConnection);
}

void KnowledgeSearch::drain()
{
    QString problem;
    bool needsRebuild = false;
    quint64 done = 0;
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_lock);
            if (m_jobs.empty() || m_stop.load())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // done keeps the serial of the last job taken, which finished compares with
            // m_enqueued.
            done = job.serial;
            // Cleared under the lock as a full job starts, so only a full job queued after this
            // one can stop it.
            if (job.full)
                m_newer.store(false);
        }
        // Only the last job's problem is reported, while needsRebuild gathers over all jobs.
        problem.clear();
        try {
            // A false return (cut short by a newer full job) is not a failure, since that job
            // follows in the queue.
            runJob(job);
        } catch (const common::Error& e) {
            // The rollback drops only the uncommitted batch.
            if (m_writer)
                m_writer->rollback();
            if (!job.full) {
                // Only the window's thread knows every infoblock: it asks for the rebuild.
                needsRebuild = true;
                problem = e.text();
                continue;
            }
            // A cache that fails is made anew once from the infoblocks.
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
    if (done == 0)
        return;  // an earlier call took the jobs this one was posted for
    // finished runs on the window's thread, where m_sources and m_enqueued live.
    QMetaObject::invokeMethod(
        this, [this, problem, needsRebuild, done] { finished(problem, needsRebuild, done); }, Qt::QueuedConnection);
}

bool KnowledgeSearch::runJob(const Job& job)
{
    // Created lazily so the writer's connection is made on the index thread.
    if (!m_writer)
        m_writer = std::make_unique<SearchIndex>(m_path, SearchIndex::Mode::Writer);
    if (job.rebuild || !m_writer->isOpen()) {
        if (!m_writer->open(job.rebuild))
            throw common::Error(QStringLiteral("индекс поиска не открыт: ") + m_writer->error());
        // A raised generation makes find open a new reader instead of keeping one on the old file.
        if (m_writer->startedEmpty())
            m_generation.fetch_add(1);
    }
    SearchIndex& index = *m_writer;
    // Only what the job names is looked at unless it names everything.
    QHash<QString, QString> stamps;
    // Partial jobs leave the stamps empty, so every source they name is written.
    if (job.full)
        stamps = index.stamps();
    QSet<QString> live;
    live.reserve(static_cast<qsizetype>(job.sources.size()));
    index.begin();
    for (const QString& inib : job.removed)
        index.remove(inib);
    int written = 0;
    for (const SearchSource& s : job.sources) {
        if (job.full && (m_stop.load() || m_newer.load())) {
            // A newer hand-over follows; what is written so far is kept.
            index.commit();
            // Returning here skips the removal of vanished identifiers below; the newer full job
            // does that.
            return false;
        }
        const QString& inib = s.row.inib;
        if (inib.isEmpty() || live.contains(inib))
            continue;
        live.insert(inib);
        // A missing file still gets an entry, without a body.
        const QString file = resolveInfoblockFile(inib);
        const QFileInfo info(file);
        const QString stamp = stampOf(s, info);
        const auto was = stamps.constFind(inib);
        if (was != stamps.constEnd() && *was == stamp)
            continue;
        IndexedInfoblock ib{inib, foldYo(s.row.name), foldYo(s.tags), foldYo(s.section), {}, stamp};
        if (!file.isEmpty()) {
            // At most kIndexedBytes (1 MiB) of the file is read, and its HTML reduced to text.
            const common::DocumentPrefix d = common::readDocumentPrefix(file, kIndexedBytes);
            ib.body = foldYo(plainTextOfHtml(d.text));
        }
        index.put(ib);
        if (++written % kBatch == 0) {
            index.commit();
            index.begin();
        }
    }
    // Stored identifiers this full job did not name are no longer live and are dropped.
    if (job.full)
        for (auto it = stamps.cbegin(); it != stamps.cend(); ++it)
            if (!live.contains(it.key()))
                index.remove(it.key());
    index.commit();
    return true;
}

void KnowledgeSearch::finished(const QString& problem, bool needsRebuild, quint64 done)
{
    m_rebuildWanted = m_rebuildWanted || needsRebuild;
    // Example: with jobs 3 and 4 handed over, a drain ending at 3 changes nothing but the rebuild
    // wish; only done == 4 goes on.
    if (done != m_enqueued)
        return;  // a later job is still to come or still running
    if (m_rebuildWanted) {
        m_rebuildWanted = false;
        // The rebuild is a new job, so busy stays true and no signal is emitted yet.
        rebuild();
        return;
    }
    m_busy = false;
    const bool news = problem != m_problem;
    m_problem = problem;
    // indexed is emitted after every successful catch-up; failed only when the text differs from
    // the last problem.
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
    // The reader is reopened when it is missing, was closed, or the writer has started the file
    // anew since it opened.
    if (!m_reader || !m_reader->isOpen() || generation != m_readerGeneration) {
        m_reader = std::make_unique<SearchIndex>(m_path, SearchIndex::Mode::Reader);
        if (!m_reader->open()) {
            // While a hand-over is running, a missing file is reported as being built rather than
            // with the reader's error.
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
        // The rebuild starts from m_sources, which the window's thread holds.
        rebuild();
        return result;
    }
    // Hits of identifiers no longer handed over are skipped. Rows come from the latest hand-over
    // and only the fragment from the index. Example: limit 100 asks for 132 hits, so 32 dropped
    // hits still leave 100 rows.
    for (IndexHit& h : hits) {
        const auto it = m_sources.constFind(h.inib);
        if (it == m_sources.constEnd())
            continue;
        ListRow row = it->row;
        row.fragment = std::move(h.fragment);
        result.rows.push_back(std::move(row));
        if (static_cast<int>(result.rows.size()) >= limit)
            break;
    }
    return result;
}

}  // namespace knowledge
