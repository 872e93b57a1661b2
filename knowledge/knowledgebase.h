// The state of the knowledge base: the infoblock table and its list, the catalogue, the journal,
// the rating, the selected section, the address and the document being viewed.
#pragma once

#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>

#include "common/clock.h"
#include "knowledge/documentloader.h"
#include "knowledge/echocatalogue.h"
#include "knowledge/infoblocklist.h"
#include "knowledge/infoblocktable.h"
#include "knowledge/journal.h"
#include "knowledge/journalmodel.h"
#include "knowledge/knowledgesearch.h"
#include "knowledge/ratingmodel.h"
#include "knowledge/sections.h"

namespace knowledge {

class EditSession;

class KnowledgeBase : public QObject
{
    Q_OBJECT
public:
    explicit KnowledgeBase(const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);
    ~KnowledgeBase() override;

    InfoblockTable& table() { return m_table; }
    EchoCatalogue& catalogue() { return m_catalogue; }
    const EchoCatalogue& catalogue() const { return m_catalogue; }
    const Journal& journal() const { return m_journal; }
    JournalModel& journalModel() { return m_journalModel; }
    RatingModel& rating() { return m_rating; }
    InfoblockListModel& list() { return m_list; }
    QRandomGenerator& random() { return m_random; }
    // Creating, editing, saving and publishing infoblocks.
    EditSession& editor() { return *m_editor; }
    KnowledgeSearch& searchIndex() { return *m_search; }
    const common::Clock& clock() const { return m_clock; }

    // ---- the catalogue

    // "base/echocat.dat"
    static QString cataloguePath();
    // Loads the catalogue; the trees follow through catalogue().changed(). A read failure is
    // returned in the result and leaves the catalogue and the trees as they were.
    CatalogueLoad loadCatalogue();

    // ---- the infoblock table and its list

    // Opens base/baseib.dbf, creating it when it is missing; throws dbf::ED.
    void openTable();
    void closeTable();
    // Fills the list with the selected section's live records, in record order. An empty
    // table leaves the list as it was; an address with nothing after "htap://" empties it.
    // The table stays on its current record. Throws dbf::ED.
    void fillList();
    // The table changed under the list: a record appended (a received infoblock) or replaced
    // by someone else; `inib` names it when that is known. The list follows; rows that stay
    // where they were keep their selection. The search index takes in the named infoblock,
    // or looks at all of them.
    void tableChanged(const QString& inib = {});
    // Marks the record deleted and fills the list again; the infoblock's file stays and a
    // pack removes the record for good. Throws dbf::ED.
    void deleteRecord(int recNo);
    // Removes the deleted records and fills the list again; throws dbf::ED.
    void packTable();
    bool compactView() const { return m_list.isCompact(); }
    // Switches the list between its normal and its compact view and fills it again.
    void setCompactView(bool compact, int rowsPerColumn);

    // ---- search

    // Lists the infoblocks that hold every word of the query, best first, in place of the
    // section's; a query without words ends the search. Infoblocks saved, received or
    // deleted later show in the results as the index takes them in.
    void search(const QString& query);
    // Back to the selected section's list.
    void endSearch();
    bool isSearching() const { return !m_searchTerms.isEmpty(); }
    QString searchQuery() const { return m_searchQuery; }
    const QStringList& searchTerms() const { return m_searchTerms; }
    // "Найдено: N", or why the index could not answer; empty when not searching.
    QString searchStatus() const { return m_searchStatus; }
    // Hands all live infoblocks to the search index, which takes in what changed.
    void updateSearchIndex();
    // Hands record `recNo` alone to the search index.
    void updateSearchIndex(int recNo);

    // ---- the selected section and the address

    // CurrentSectionPath: "nrv" until a section is selected.
    QString currentSectionPath() const { return m_sectionPath; }
    const SectionLevels& selectedLevels() const { return m_levels; }
    // A section chosen in the catalogue: CurrentSectionPath (cut to 128 characters), its
    // levels and the address; then the list is filled. Throws dbf::ED.
    void selectSection(const QString& path);
    // A category button: its section ("nrv" for all, else code + ".nrv") and address; the
    // list stays as it is until it is next filled.
    void selectCategory(const QString& code);
    // The address bar's text, also while the user types it.
    QString address() const { return m_address; }
    void setAddress(const QString& address);

    // ---- viewing

    // OpenedRecNo and OpenedInib: the infoblock last opened from the list.
    int openedRecNo() const { return m_openedRecNo; }
    QString openedInib() const { return m_openedInib; }
    // TextLength: characters of the document last shown.
    int textLength() const { return m_textLength; }
    // The document last shown; `cut` tells that it is not the whole file.
    const Document& document() const { return m_document; }
    // A document is being read and will arrive with documentArrived().
    bool documentPending() const { return m_loader.pending(); }
    // The record the table stands on: what the property panel shows.
    InfoblockRecord currentRecord() const { return m_table.current(); }

    // Opens a row of the list: goes to its record, remembers it as the opened infoblock and
    // opens its address. A row without an identifier opens nothing. Throws dbf::ED.
    void openListed(const ListRow& row);
    // Opens the infoblock the address names: when its file exists, a journal entry and the
    // document; then the properties of the current record. An address beginning with "?"
    // searches for what follows.
    void openAddress();
    // A link in a document: an identifier or an "htap://" address. "#..." stays in the
    // document and an identifier without a file opens nothing (both false); otherwise its
    // infoblock opens with a journal entry.
    bool openLink(const QString& link);
    // Back and forward in the journal: the address and the document of the row reached,
    // without a journal entry.
    void journalForward();
    void journalBack();

signals:
    void addressChanged(const QString& address);
    // The property panel is to show the current record.
    void propertiesRequested();
    // The document an opening asked for has been read; a failed read is reported instead.
    void documentArrived(const knowledge::Document& document);
    // JournalPos (1..50) after the journal moved or gained an entry.
    void journalMoved(int position);
    // A search began, ended or has new results.
    void searchChanged();

private:
    // A journal entry and the document, when the identifier's file exists.
    bool openRecorded(const QString& inib);
    void showJournalRow(const QString& inib);
    void documentLoaded(const Document& document);
    void showSearchResults();
    // What the search index is to know of records first..last (the live ones).
    std::vector<SearchSource> searchSources(int first, int last);
    void catalogueChanged();
    // Clears the search and its results; true when there was one.
    bool leaveSearch();

    const common::Clock& m_clock;
    InfoblockTable m_table;
    InfoblockListModel m_list;
    EchoCatalogue m_catalogue;
    Journal m_journal;
    JournalModel m_journalModel{m_journal};
    RatingModel m_rating;
    QRandomGenerator m_random;
    DocumentLoader m_loader;
    Document m_document;
    QString m_sectionPath = kRootSection;
    SectionLevels m_levels = splitSection(kRootSection);
    QString m_address;
    int m_openedRecNo = 0;
    QString m_openedInib;
    int m_textLength = 0;
    std::unique_ptr<EditSession> m_editor;
    std::unique_ptr<KnowledgeSearch> m_search;
    QString m_searchQuery;
    QStringList m_searchTerms;
    QString m_searchStatus;
    QHash<QString, QString> m_sectionNames;  // section path -> its name in the catalogue
};

}  // namespace knowledge
