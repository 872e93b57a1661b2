// Search over the knowledge base: keeps the index in step with the infoblocks off the
// window's thread and answers queries from it on the window's thread.
#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "knowledge/infoblocktable.h"
#include "knowledge/searchindex.h"

namespace knowledge {

// A live infoblock as the index is to know it.
struct SearchSource
{
    ListRow row;
    QString tags;
    QString section;  // the section path and the names the catalogue gives it and its parents
};

struct SearchResult
{
    std::vector<ListRow> rows;  // best first, each with its fragment
    QString error;  // why the index could not answer
};

class KnowledgeSearch : public QObject
{
    Q_OBJECT
public:
    // Bytes of an infoblock's file the index reads; the rest of a longer file is not searched.
    static constexpr qint64 kIndexedBytes = 1 << 20;
    static constexpr int kDefaultLimit = 100;

    explicit KnowledgeSearch(QString indexPath = SearchIndex::defaultPath(), QObject* parent = nullptr);
    ~KnowledgeSearch() override;

    // All live infoblocks, handed over when any may have changed (at start, after a pack, when
    // section names change). The index reads again the files of those that changed since it
    // last saw them and drops those that are gone; indexed() follows. Results name only the
    // infoblocks handed over, at once.
    void sync(std::vector<SearchSource> sources);
    // Some infoblocks changed or came, and some identifiers are no longer live: the index
    // takes in these alone.
    void update(std::vector<SearchSource> changed, const QStringList& removed);
    // Builds the index anew from what was handed over.
    void rebuild();
    // Infoblocks holding every word of the query, best first.
    SearchResult find(const QString& query, int limit = kDefaultLimit);
    // The index is catching up with a hand-over.
    bool busy() const { return m_busy; }
    // Why the index cannot be used, empty while it can.
    QString problem() const { return m_problem; }

signals:
    // The index holds what the last hand-over named.
    void indexed();
    // The index could not be opened or written; the text says why.
    void failed(const QString& why);

private:
    struct Job
    {
        std::vector<SearchSource> sources;
        QStringList removed;
        bool full = false;  // the sources are all live infoblocks
        bool rebuild = false;
        quint64 serial = 0;  // counts the jobs handed to the index thread
    };
    void enqueue(Job job);
    void drain();  // on the index thread
    bool runJob(const Job& job);  // on the index thread; false when a newer full job cut it short
    // On the window's thread: the index thread is through with job `done`.
    void finished(const QString& problem, bool needsRebuild, quint64 done);

    QString m_path;
    QThread m_thread;
    QObject* m_worker = nullptr;  // lives on m_thread
    std::unique_ptr<SearchIndex> m_writer;  // used on m_thread only
    std::unique_ptr<SearchIndex> m_reader;  // used on the window's thread only
    int m_readerGeneration = -1;
    std::atomic<int> m_generation{0};  // raised each time the writer starts the file anew
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_newer{false};  // a full job waits: the running one may stop early
    QMutex m_lock;
    std::deque<Job> m_jobs;  // guarded by m_lock
    QHash<QString, SearchSource> m_sources;  // inib -> what was handed over, window's thread
    quint64 m_enqueued = 0;  // the serial of the last job handed over
    bool m_rebuildWanted = false;  // a job failed that only a full rebuild mends
    bool m_busy = false;
    QString m_problem;
};

}  // namespace knowledge
