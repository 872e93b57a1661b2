// The FTS5 index of the knowledge base through Qt SQL.
#include "knowledge/searchindex.h"

#include <QAtomicInteger>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "common/errors.h"
#include "common/paths.h"
#include "knowledge/searchtext.h"

namespace knowledge {

namespace {

// Raised whenever what the index stores changes shape; an index of another layout is built again.
const QString kLayout = QStringLiteral("2");
const QString kDriver = QStringLiteral("QSQLITE");

// QSqlDatabase keeps connections in a process-wide table by name, so each open needs a name of its
// own. The atomic counter keeps names distinct even when several threads open indexes at once: the
// first name ends in 0, the next in 1.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("norvane-search-%1").arg(serial.fetchAndAddRelaxed(1));
}

}  // namespace

// The prepared queries of one connection. prepare() leaves a query alone when it already holds the
// same SQL, so each is compiled once per open and reused by later put and remove calls.
struct SearchIndex::Statements
{
    explicit Statements(const QSqlDatabase& db)
        : find(db), insertDoc(db), updateDoc(db), dropWords(db), addWords(db), dropDoc(db)
    { }
    QSqlQuery find, insertDoc, updateDoc, dropWords, addWords, dropDoc;
};

QString SearchIndex::defaultPath() { return common::dataPath(QStringLiteral("base/baseib.search")); }

SearchIndex::SearchIndex(QString path, Mode mode) : m_path(std::move(path)), m_mode(mode) { }

SearchIndex::~SearchIndex() { close(); }

bool SearchIndex::isOpen() const { return m_st != nullptr; }

void SearchIndex::close()
{
    // The queries go first: Qt's removeDatabase warns about, and cuts off, queries still using the
    // connection.
    m_st.reset();
    if (m_connection.isEmpty())
        return;
    {
        // Kept in its own scope so that this handle is gone before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

// Records the message before closing; close() does not clear m_error, so error() still reports it
// afterwards.
QString SearchIndex::fail(const QString& what)
{
    m_error = what;
    close();
    return m_error;
}

void SearchIndex::removeFiles()
{
    // The write-ahead log, its shared memory and the rollback journal go too, so a new file does
    // not pick up a stale log.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(m_path + QLatin1String(suffix));
}

// Any earlier connection is closed first, so open can be called again on the same object.
bool SearchIndex::open(bool rebuild)
{
    close();
    m_error.clear();
    m_startedEmpty = false;
    if (!QSqlDatabase::isDriverAvailable(kDriver)) {
        fail(QStringLiteral("нет драйвера SQLite для Qt (пакет libqt6sql6-sqlite)"));
        return false;
    }
    // A reader never creates or deletes anything. A missing file gives false with error() empty; a
    // bad file gives false with the message set by the failing step.
    if (m_mode == Mode::Reader)
        return QFile::exists(m_path) && openFile() && checkLayout();
    if (rebuild)
        removeFiles();
    // A failing openFile or checkLayout has already gone through fail(), which closed the
    // connection, before the rebuild below starts.
    if (!rebuild && QFile::exists(m_path) && openFile() && checkLayout())
        return true;
    // Missing, unreadable or of another layout: a cache, so it is simply made anew.
    close();
    // With the old files gone, SQLite creates an empty database for createLayout to fill.
    removeFiles();
    m_startedEmpty = true;
    return openFile() && createLayout();
}

bool SearchIndex::openFile()
{
    // Every open takes a new name, since the previous one was removed in close().
    m_connection = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, m_connection);
    db.setDatabaseName(m_path);
    // A reader never writes, but opens read-write: a read-only connection cannot always
    // join a write-ahead log the writer has closed.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString why = db.lastError().text();
        // The handle is dropped before fail() closes and removes the connection.
        db = QSqlDatabase();
        fail(why);
        return false;
    }
    if (m_mode == Mode::Writer) {
        // One writer, readers beside it: the write-ahead log lets them read while it writes.
        QString why;
        {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
                || !q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
                why = q.lastError().text();
        }
        if (!why.isNull()) {
            db = QSqlDatabase();
            fail(why);
            return false;
        }
    }
    // Results are not checked; these settings only tune speed. A negative cache_size is in KiB, so
    // -32768 is 32 MiB, and the mmap size is 256 MiB.
    if (m_mode == Mode::Reader) {
        // Queries of common words walk long lists: keep them in memory between queries, and
        // read the file through the page cache's own mapping rather than copies of it.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA cache_size = -32768"));
        q.exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
    }
    // isOpen() tests m_st, so the index counts as open only once every step above has passed.
    m_st = std::make_unique<Statements>(db);
    return true;
}

bool SearchIndex::checkLayout()
{
    QString why;
    {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        // The index is good only if the layout value equals kLayout and both the docs and words
        // tables can be read. A writer keeps the SQL error, although open() rebuilds in that case
        // anyway.
        if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'layout'")) || !q.next()
            || q.value(0).toString() != kLayout || !q.exec(QStringLiteral("SELECT count(*) FROM docs"))
            || !q.exec(QStringLiteral("SELECT rowid FROM words LIMIT 1")))
            why = m_mode == Mode::Reader ? QStringLiteral("индекс поиска не готов") : q.lastError().text();
    }
    if (why.isNull())
        return true;
    fail(why);
    return false;
}

// All statements run in one transaction, so a half-built layout is rolled back and never
// committed.
bool SearchIndex::createLayout()
{
    const QString statements[] = {
        QStringLiteral("CREATE TABLE docs(id INTEGER PRIMARY KEY, inib TEXT NOT NULL UNIQUE, stamp TEXT NOT NULL)"),
        QStringLiteral("CREATE VIRTUAL TABLE words USING fts5(name, tags, section, body, "
                       "tokenize = 'unicode61 remove_diacritics 0', prefix = '3')"),
        // Names weigh most, then tags, sections and the text.
        QStringLiteral("INSERT INTO words(words, rank) VALUES('rank', 'bm25(10.0, 5.0, 3.0, 1.0)')"),
        QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)"),
        QStringLiteral("INSERT INTO meta VALUES('layout', '%1')").arg(kLayout),
    };
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.transaction())
            why = db.lastError().text();
        QSqlQuery q(db);
        for (const QString& s : statements) {
            // After the first error, the remaining statements are skipped.
            if (!why.isNull())
                break;
            if (!q.exec(s)) {
                why = q.lastError().text();
                // An error naming fts5 is given a prefix saying that this SQLite has no FTS5.
                if (why.contains(QLatin1String("fts5")))
                    why = QStringLiteral("SQLite без полнотекстового поиска FTS5: ") + why;
            }
        }
        if (why.isNull() && !db.commit())
            why = db.lastError().text();
        if (!why.isNull())
            db.rollback();
    }
    if (why.isNull())
        return true;
    fail(why);
    return false;
}

// Turns a failed execution into common::Error. This is how the transactional calls report SQLite
// failures.
static void run(QSqlQuery& q)
{
    if (!q.exec())
        throw common::Error(QStringLiteral("индекс поиска: ") + q.lastError().text());
}

static void prepare(QSqlQuery& q, const QString& sql)
{
    // For example, a second put finds that s.find already holds its SELECT and only binds the new
    // values.
    if (q.lastQuery() != sql && !q.prepare(sql))
        throw common::Error(QStringLiteral("индекс поиска: ") + q.lastError().text());
}

// Throws on a closed index rather than starting a transaction on a connection that is not there.
void SearchIndex::begin()
{
    if (!isOpen())
        throw common::Error(QStringLiteral("индекс поиска не открыт"));
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        throw common::Error(QStringLiteral("индекс поиска: ") + db.lastError().text());
}

void SearchIndex::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.commit())
        throw common::Error(QStringLiteral("индекс поиска: ") + db.lastError().text());
}

// Errors are ignored and nothing is called when closed, which is why it never throws.
void SearchIndex::rollback()
{
    if (isOpen())
        QSqlDatabase::database(m_connection, false).rollback();
}

QHash<QString, QString> SearchIndex::stamps()
{
    QHash<QString, QString> out;
    if (!isOpen())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Forward-only: Qt then does not cache the rows for scrolling back.
    q.setForwardOnly(true);
    prepare(q, QStringLiteral("SELECT inib, stamp FROM docs"));
    run(q);
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

void SearchIndex::put(const IndexedInfoblock& ib)
{
    // Requires an open index, because m_st is used without a check.
    Statements& s = *m_st;
    prepare(s.find, QStringLiteral("SELECT id FROM docs WHERE inib = ?"));
    s.find.addBindValue(ib.inib);
    run(s.find);
    qint64 id = 0;
    // A known identifier keeps its docs id. Its words row is deleted and inserted again under the
    // same rowid, and only its stamp is updated in docs.
    if (s.find.next()) {
        id = s.find.value(0).toLongLong();
        // Ends the SELECT so it holds no open result while the other statements run.
        s.find.finish();
        prepare(s.dropWords, QStringLiteral("DELETE FROM words WHERE rowid = ?"));
        s.dropWords.addBindValue(id);
        run(s.dropWords);
        prepare(s.updateDoc, QStringLiteral("UPDATE docs SET stamp = ? WHERE id = ?"));
        s.updateDoc.addBindValue(ib.stamp);
        s.updateDoc.addBindValue(id);
        run(s.updateDoc);
    } else {
        s.find.finish();
        prepare(s.insertDoc, QStringLiteral("INSERT INTO docs(inib, stamp) VALUES(?, ?)"));
        s.insertDoc.addBindValue(ib.inib);
        s.insertDoc.addBindValue(ib.stamp);
        run(s.insertDoc);
        // The new docs id becomes the words rowid below. Both branches keep words.rowid equal to
        // docs.id, which query() joins on.
        id = s.insertDoc.lastInsertId().toLongLong();
    }
    prepare(s.addWords, QStringLiteral("INSERT INTO words(rowid, name, tags, section, body) VALUES(?, ?, ?, ?, ?)"));
    s.addWords.addBindValue(id);
    s.addWords.addBindValue(ib.name);
    s.addWords.addBindValue(ib.tags);
    s.addWords.addBindValue(ib.section);
    s.addWords.addBindValue(ib.body);
    run(s.addWords);
}

void SearchIndex::remove(const QString& inib)
{
    Statements& s = *m_st;
    // The words row goes first because it is found through docs.id, which no longer exists once
    // the docs row is deleted.
    prepare(s.dropDoc, QStringLiteral("DELETE FROM words WHERE rowid = (SELECT id FROM docs WHERE inib = ?)"));
    s.dropDoc.addBindValue(inib);
    run(s.dropDoc);
    // Unlike put, this runs a fresh query each call, not a kept statement.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    prepare(q, QStringLiteral("DELETE FROM docs WHERE inib = ?"));
    q.addBindValue(inib);
    run(q);
}

std::vector<IndexHit> SearchIndex::query(const QStringList& terms, int limit)
{
    std::vector<IndexHit> hits;
    const QString match = indexQuery(terms);
    // No terms give an empty match string, and with it no hits; a limit of zero or less gives none
    // either.
    if (match.isEmpty() || !isOpen() || limit <= 0)
        return hits;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // The ranking first, reading no text; the texts of the hits alone then give their
    // fragments. Asking FTS5 for snippets instead reads every hit's text through the
    // tokenizer again, several times slower.
    std::vector<qint64> ranked;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // rank applies the bm25 weights set in createLayout. FTS5 orders it ascending, so the best
        // match comes first.
        prepare(q, QStringLiteral("SELECT rowid FROM words WHERE words MATCH ? ORDER BY rank LIMIT ?"));
        q.addBindValue(match);
        q.addBindValue(limit);
        run(q);
        while (q.next())
            ranked.push_back(q.value(0).toLongLong());
    }
    // Built from the same terms, so it marks in the text the words the index matched.
    const QRegularExpression pattern = matchPattern(terms);
    // A match is mostly near the start: the first few thousand characters are read, and the
    // whole text only when they hold none.
    constexpr int kHead = 4000;
    QSqlQuery head(db), whole(db);
    head.setForwardOnly(true);
    whole.setForwardOnly(true);
    prepare(head,
            QStringLiteral("SELECT d.inib, substr(w.body, 1, %1) FROM docs d, words w "
                           "WHERE d.id = ? AND w.rowid = d.id")
                .arg(kHead));
    prepare(whole, QStringLiteral("SELECT body FROM words WHERE rowid = ?"));
    // Goes through the ids in rank order, so hits keep the ranking.
    for (qint64 id : ranked) {
        head.addBindValue(id);
        run(head);
        // An id without a docs row is skipped.
        if (!head.next())
            continue;
        const QString inib = head.value(0).toString();
        QString text = head.value(1).toString();
        // Frees head so it can be bound again for the next id.
        head.finish();
        // The whole body is read only when the head was cut and holds no match. A 10000-character
        // body matching only at 6000 is read again in full. A 3000-character body without a match
        // is not, because its head is already all of it, and its fragment is then its beginning.
        if (text.size() >= kHead && !pattern.match(text).hasMatch()) {
            whole.addBindValue(id);
            run(whole);
            if (whole.next())
                text = whole.value(0).toString();
            whole.finish();
        }
        hits.push_back(IndexHit{inib, fragmentAround(text, pattern)});
    }
    return hits;
}

}  // namespace knowledge
