// The search index of the knowledge base: an SQLite full-text table (FTS5) beside the table
// of infoblocks. It is a cache: whatever is wrong with it is mended by building it again
// from the infoblocks, which stay the only record of what the base holds.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace knowledge {

// What the index keeps of one infoblock, folded as foldYo does. `stamp` tells whether the
// infoblock changed since it was indexed.
struct IndexedInfoblock
{
    QString inib, name, tags, section, body, stamp;
};

struct IndexHit
{
    QString inib;
    QString fragment;  // the words around the best match; the matches between \x02 and \x03
};

// One connection to the index file. It belongs to the thread that opened it.
class SearchIndex
{
public:
    enum class Mode {
        Writer,  // creates the file and makes it anew when it is not a good index
        Reader,  // opens a good index and never changes it
    };

    static QString defaultPath();  // "base/baseib.search"

    explicit SearchIndex(QString path = defaultPath(), Mode mode = Mode::Writer);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Opens the index. A writer makes a missing file, one that is not an SQLite database or
    // one of another layout anew (and `rebuild` forces that); a reader fails on them. False,
    // with error(), when there is no index to be had: no SQLite driver, no FTS5, no disk.
    bool open(bool rebuild = false);
    void close();
    bool isOpen() const;
    QString error() const { return m_error; }
    // The last open started an empty index.
    bool startedEmpty() const { return m_startedEmpty; }

    // Changes go in transactions; each call below throws common::Error when SQLite fails.
    void begin();
    void commit();
    void rollback();  // never throws
    // Identifier -> stamp of everything indexed.
    QHash<QString, QString> stamps();
    // Adds the infoblock or replaces what was indexed under its identifier.
    void put(const IndexedInfoblock& ib);
    void remove(const QString& inib);
    // Infoblocks holding every term (as searchTerms gives them), best first: a match in the
    // name counts most, then the tags, the section and the text.
    std::vector<IndexHit> query(const QStringList& terms, int limit);

private:
    struct Statements;
    bool openFile();
    bool checkLayout();
    bool createLayout();
    void removeFiles();
    QString fail(const QString& what);

    QString m_path;
    Mode m_mode;
    QString m_connection;
    QString m_error;
    bool m_startedEmpty = false;
    std::unique_ptr<Statements> m_st;
};

}  // namespace knowledge
