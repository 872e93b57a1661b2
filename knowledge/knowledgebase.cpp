// The state of the knowledge base.
#include "knowledge/knowledgebase.h"

#include "common/guard.h"
#include "common/paths.h"
#include "common/texts.h"
#include "knowledge/editsession.h"
#include "knowledge/searchtext.h"

namespace knowledge {

// Seeds m_random from the clock's milliseconds XORed with a system-generated number. The
// connections below route loaded documents, saved edits, catalogue changes and index progress back
// into this object.
KnowledgeBase::KnowledgeBase(const common::Clock& clock, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_random(static_cast<quint32>(clock.now().toMSecsSinceEpoch() ^ QRandomGenerator::system()->generate())),
      m_editor(std::make_unique<EditSession>(*this)),
      m_search(std::make_unique<KnowledgeSearch>())
{
    // Loading is asynchronous: requests made by openRecorded and showJournalRow come back here
    // through documentLoaded.
    connect(&m_loader, &DocumentLoader::loaded, this, common::guarded(this, &KnowledgeBase::documentLoaded));
    // The index follows every change of the infoblocks and of the section names.
    connect(m_editor.get(), &EditSession::saved, this,
            common::guarded([this](int recNo) { updateSearchIndex(recNo); }));
    // A catalogue change may rename sections, which changes what every infoblock's section text
    // holds for the index.
    connect(&m_catalogue, &EchoCatalogue::changed, this, common::guarded(this, &KnowledgeBase::catalogueChanged));
    connect(m_search.get(), &KnowledgeSearch::indexed, this, common::guarded([this] {
                // Fresh index results replace the list only while a search is active; the
                // section's list is left alone otherwise.
                if (isSearching())
                    showSearchResults();
            }));
    // A failing index is told in the search status and the tab's log, not in a box.
    connect(m_search.get(), &KnowledgeSearch::failed, this, common::guarded([this] {
                // A failure refreshes the results the same way, so searchStatus picks up the
                // index's error text.
                if (isSearching())
                    showSearchResults();
            }));
}

KnowledgeBase::~KnowledgeBase() = default;

QString KnowledgeBase::cataloguePath()
{
    // The file name sits in the base data folder.
    return common::dataPath(common::folders::Base + QStringLiteral("echocat.dat"));
}

// The catalogue's own load result is passed on unchanged.
CatalogueLoad KnowledgeBase::loadCatalogue() { return m_catalogue.load(cataloguePath()); }

// ---------------------------------------------------------------- table and list

void KnowledgeBase::openTable()
{
    // Opening hands every live record to the index, which re-reads only what changed since it last
    // saw it.
    m_table.openOrCreate();
    updateSearchIndex();
}

// The index is not touched; the updateSearchIndex overloads do nothing while the table is closed.
void KnowledgeBase::closeTable() { m_table.close(); }

void KnowledgeBase::fillList()
{
    // During a search the list holds results rather than the section, so filling it means querying
    // the index again.
    if (isSearching()) {
        showSearchResults();
        return;
    }
    // This comes before the address check, so an empty table keeps the old rows even when the
    // address has nothing after the scheme.
    if (m_table.recordCount() <= 0)
        return;
    // mid past the end yields an empty string, so an empty address or one shorter than the scheme
    // also empties the list.
    if (m_address.mid(kAddressScheme.size()).isEmpty()) {
        m_list.setRows({});
        return;
    }
    // The section's levels choose which records are listed.
    ListFill fill = m_table.list(m_levels);
    // Rows are set before any error is thrown, so whatever could be read still shows.
    m_list.setRows(std::move(fill.rows));
    // A torn table still lists what it holds; the fault is reported once the list shows it.
    if (!fill.error.isEmpty())
        throw dbf::ED(fill.error);
}

void KnowledgeBase::tableChanged(const QString& inib)
{
    // With no name known, a full hand-over lets the index compare its stamps and find the changes
    // itself.
    if (inib.isEmpty()) {
        updateSearchIndex();
    } else if (m_table.isOpen()) {
        // A received infoblock is mostly the last record; else it replaced its own.
        const int last = m_table.recordCount();
        std::vector<SearchSource> changed = searchSources(last, last);
        // The list is empty when the last record is deleted or could not be read.
        if (changed.empty() || changed.front().row.inib != inib) {
            const int recNo = m_table.findInib(inib);
            changed = searchSources(recNo, recNo);
        }
        // Nothing is removed: the index entry for this identifier is replaced.
        m_search->update(std::move(changed), {});
    }
    fillList();
}

void KnowledgeBase::deleteRecord(int recNo)
{
    // This must run before markDeleted, because searchSources skips deleted records and would then
    // return nothing.
    std::vector<SearchSource> gone = searchSources(recNo, recNo);
    m_table.markDeleted(recNo);
    if (!gone.empty()) {
        // Another live record with the same identifier keeps it in the index.
        const QString inib = gone.front().row.inib;
        // A positive result is taken as another record holding the identifier. Example: if records
        // 5 and 9 share one and 5 is deleted, record 9 is handed over again. With no other record,
        // the identifier leaves the index.
        const int other = m_table.findInib(inib);
        if (other > 0)
            m_search->update(searchSources(other, other), {});
        else
            m_search->update({}, {inib});
    }
    fillList();
}

void KnowledgeBase::packTable()
{
    m_table.pack();
    // A full hand-over rebuilds the rows from the packed table, so the index gets the record
    // numbers as they now stand.
    updateSearchIndex();
    fillList();
}

// ---------------------------------------------------------------- search

void KnowledgeBase::updateSearchIndex()
{
    if (m_table.isOpen())
        m_search->sync(searchSources(1, m_table.recordCount()));
}

void KnowledgeBase::updateSearchIndex(int recNo)
{
    if (!m_table.isOpen())
        return;
    // Record `recNo` alone; a deleted record yields nothing, and nothing is handed over for it.
    std::vector<SearchSource> changed = searchSources(recNo, recNo);
    m_search->update(std::move(changed), {});
}

std::vector<SearchSource> KnowledgeBase::searchSources(int first, int last)
{
    std::vector<SearchSource> sources;
    // std::max keeps the reserve at zero when last < first, e.g. searchSources(1, 0) on an empty
    // table.
    sources.reserve(static_cast<size_t>(std::max(0, last - first + 1)));
    const dbf::TDBF& t = m_table.dbf();
    try {
        m_table.dbf().ScanRange(first, last, [&](int recNo, const char* rec) {
            if (dbf::TDBF::IsDeletedRecord(rec))
                return;
            // The section text starts as the raw section path; catalogue names are appended to it
            // below.
            SearchSource s{m_table.rowOf(recNo, rec), t.FieldData(rec, fTags), t.FieldData(rec, fDir)};
            // Each pass drops the leftmost component. Example: "a.b.nrv" looks up "a.b.nrv", then
            // "b.nrv", then "nrv", then stops. This appends the names of the section and its
            // parents, deepest first.
            for (QString path = s.section; !path.isEmpty();) {
                const auto name = m_sectionNames.constFind(path);
                if (name != m_sectionNames.constEnd())
                    s.section += QLatin1Char(' ') + *name;
                const qsizetype dot = path.indexOf(QLatin1Char('.'));
                path = dot < 0 ? QString() : path.mid(dot + 1);
            }
            sources.push_back(std::move(s));
        });
    } catch (const dbf::ED&) {
        // A torn table: the records before the fault are searched; the list reports the fault.
    }
    return sources;
}

void KnowledgeBase::catalogueChanged()
{
    // Names the catalogue gives a section path, searched with the infoblocks of the section and
    // of the sections below it. Only a change of names is news to the index.
    QHash<QString, QString> names;
    // Entries with no l1 or no display name give no name. A later entry with the same section path
    // replaces an earlier one.
    for (const EchoRecord& r : m_catalogue.entries())
        if (!r.l1.isEmpty() && !r.displayName.isEmpty())
            names.insert(r.sectionPath(), r.displayName);
    // Unchanged names mean no re-index; otherwise every live record is handed over again, since
    // any section text may differ.
    if (names == m_sectionNames)
        return;
    m_sectionNames = std::move(names);
    updateSearchIndex();
}

void KnowledgeBase::search(const QString& query)
{
    // isSearching depends only on the terms. A query of blanks, or one without words, ends the
    // search here.
    m_searchQuery = query.trimmed();
    m_searchTerms = knowledge::searchTerms(m_searchQuery);
    if (m_searchTerms.isEmpty()) {
        endSearch();
        return;
    }
    showSearchResults();
}

void KnowledgeBase::showSearchResults()
{
    SearchResult found = m_search->find(m_searchQuery);
    // find never returns more rows than the limit. Example: 37 rows give "Найдено: 37", while
    // exactly 100 means more may exist and gives the "больше 100" text.
    const int n = static_cast<int>(found.rows.size());
    m_list.setSearching(true);
    m_list.setRows(std::move(found.rows));
    if (!found.error.isEmpty())
        m_searchStatus = QStringLiteral("Поиск: ") + found.error;
    else if (n < KnowledgeSearch::kDefaultLimit)
        m_searchStatus = QStringLiteral("Найдено: %1").arg(n);
    else
        m_searchStatus = QStringLiteral("Найдено больше %1, показаны лучшие").arg(n);
    // The building note is added only when there is no error; the error text already replaces the
    // count.
    if (m_search->busy() && found.error.isEmpty())
        m_searchStatus += QStringLiteral(" (индекс строится)");
    emit searchChanged();
}

void KnowledgeBase::endSearch()
{
    // The section's list is refilled only when a search was actually left.
    if (leaveSearch())
        fillList();
}

bool KnowledgeBase::leaveSearch()
{
    // The list's own flag counts too, so a list still showing results is restored even when no
    // terms remain.
    const bool was = isSearching() || m_list.isSearching();
    m_searchQuery.clear();
    m_searchTerms.clear();
    m_searchStatus.clear();
    // A search typed into the address bar gives the address back to the section.
    if (m_address.startsWith(QLatin1Char('?')))
        setAddress(sectionAddress(m_sectionPath));
    // The search fields and the address are cleared before this check. When no search was active,
    // the list is untouched and searchChanged is not emitted.
    if (!was)
        return false;
    m_list.setSearching(false);
    // The rows are emptied and not refilled here. endSearch and selectSection fill the list next,
    // while selectCategory leaves it empty.
    m_list.setRows({});
    emit searchChanged();
    return true;
}

void KnowledgeBase::setCompactView(bool compact, int rowsPerColumn)
{
    m_list.setCompact(compact, rowsPerColumn);
    fillList();
}

// ---------------------------------------------------------------- section and address

void KnowledgeBase::selectSection(const QString& path)
{
    leaveSearch();
    // The path is cut to kSectionPathCapacity before its levels are split, so the levels, the
    // address and the list all use the cut path.
    m_sectionPath = common::bounded(path, kSectionPathCapacity);
    m_levels = splitSection(m_sectionPath);
    setAddress(sectionAddress(m_sectionPath));
    fillList();
}

void KnowledgeBase::selectCategory(const QString& code)
{
    leaveSearch();
    // The category is a section of the catalogue: "it" stands for it.nrv.
    m_sectionPath = common::bounded(code == kRootSection ? code : code + QStringLiteral(".nrv"), kSectionPathCapacity);
    m_levels = splitSection(m_sectionPath);
    setAddress(sectionAddress(m_sectionPath));
}

void KnowledgeBase::setAddress(const QString& address)
{
    // Setting the same address again emits nothing.
    if (address == m_address)
        return;
    m_address = address;
    emit addressChanged(m_address);
}

// ---------------------------------------------------------------- viewing

void KnowledgeBase::openListed(const ListRow& row)
{
    // The longer kInibParseLimit form builds the address. The opened identifier keeps only
    // kInibLength characters.
    const QString inib = row.inib.left(kInibParseLimit);
    if (inib.isEmpty())
        return;
    // Going to the record makes it current, which is what propertiesRequested asks the panel to
    // show.
    m_table.goTo(row.recNo);
    m_openedRecNo = row.recNo;
    m_openedInib = inib.left(kInibLength);
    setAddress(infoblockAddress(inib, m_sectionPath));
    openAddress();
}

bool KnowledgeBase::openRecorded(const QString& inib)
{
    const QString file = resolveInfoblockFile(inib);
    // An identifier without a file adds no journal entry and requests no document.
    if (file.isEmpty())
        return false;
    m_journal.add(inib, m_clock.now());
    // The journal model is told its rows moved before the new position is announced.
    m_journalModel.rowsShifted();
    emit journalMoved(m_journal.position());
    m_loader.request(inib, file);
    return true;
}

void KnowledgeBase::openAddress()
{
    if (m_address.startsWith(QLatin1Char('?'))) {
        search(m_address.mid(1));
        return;
    }
    // The properties are requested even when no file was found for the identifier.
    openRecorded(inibOfAddress(m_address));
    emit propertiesRequested();
}

bool KnowledgeBase::openLink(const QString& link)
{
    // The editor's "Добавить ссылку" writes addresses; an address without "#" names its
    // infoblock by all that follows the scheme.
    QString l = link.left(kInibParseLimit);
    if (link.startsWith(kAddressScheme))
        l = link.contains(QLatin1Char('#')) ? inibOfAddress(link)
                                            : link.mid(kAddressScheme.size()).left(kInibParseLimit);
    // A "#" link is an anchor inside the shown document, so nothing is opened.
    if (l.startsWith(QLatin1Char('#')) || !openRecorded(l))
        return false;
    emit propertiesRequested();
    return true;
}

void KnowledgeBase::journalForward() { showJournalRow(m_journal.forward()); }

void KnowledgeBase::journalBack() { showJournalRow(m_journal.back()); }

void KnowledgeBase::showJournalRow(const QString& inib)
{
    // The position is announced even when the journal had no row to reach, which gives an empty
    // identifier.
    emit journalMoved(m_journal.position());
    if (inib.isEmpty())
        return;
    // The address follows the journal even when the file is missing and no document loads.
    setAddress(infoblockAddress(inib, m_sectionPath));
    const QString file = resolveInfoblockFile(inib);
    if (!file.isEmpty())
        m_loader.request(inib, file);
}

void KnowledgeBase::documentLoaded(const Document& document)
{
    // On a failed read, m_document and m_textLength keep the previous document.
    if (!document.error.isEmpty()) {
        common::reportError(QStringLiteral("Инфоблок не прочитан: ") + document.file + QStringLiteral(": ")
                            + document.error);
        return;
    }
    m_document = document;
    // Counted in QString characters (UTF-16 units) of the loaded text.
    m_textLength = static_cast<int>(document.text.size());
    emit documentArrived(m_document);
}

}  // namespace knowledge
