// The state of the knowledge base.
#include "knowledge/knowledgebase.h"

#include "common/guard.h"
#include "common/paths.h"
#include "common/texts.h"
#include "knowledge/editsession.h"

namespace knowledge {

KnowledgeBase::KnowledgeBase(const common::Clock& clock, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_random(static_cast<quint32>(clock.now().toMSecsSinceEpoch() ^ QRandomGenerator::system()->generate())),
      m_editor(std::make_unique<EditSession>(*this))
{
    connect(&m_loader, &DocumentLoader::loaded, this, common::guarded(this, &KnowledgeBase::documentLoaded));
}

KnowledgeBase::~KnowledgeBase() = default;

QString KnowledgeBase::cataloguePath()
{
    return common::dataPath(common::folders::Base + QStringLiteral("echocat.dat"));
}

CatalogueLoad KnowledgeBase::loadCatalogue() { return m_catalogue.load(cataloguePath()); }

// ---------------------------------------------------------------- table and list

void KnowledgeBase::openTable() { m_table.openOrCreate(); }

void KnowledgeBase::closeTable() { m_table.close(); }

void KnowledgeBase::fillList()
{
    if (m_table.recordCount() <= 0)
        return;
    if (m_address.mid(kAddressScheme.size()).isEmpty()) {
        m_list.setRows({});
        return;
    }
    ListFill fill = m_table.list(m_levels);
    m_list.setRows(std::move(fill.rows));
    // A torn table still lists what it holds; the fault is reported once the list shows it.
    if (!fill.error.isEmpty())
        throw dbf::ED(fill.error);
}

void KnowledgeBase::tableChanged() { fillList(); }

void KnowledgeBase::deleteRecord(int recNo)
{
    m_table.markDeleted(recNo);
    fillList();
}

void KnowledgeBase::packTable()
{
    m_table.pack();
    fillList();
}

void KnowledgeBase::setCompactView(bool compact, int rowsPerColumn)
{
    m_list.setCompact(compact, rowsPerColumn);
    fillList();
}

// ---------------------------------------------------------------- section and address

void KnowledgeBase::selectSection(const QString& path)
{
    m_sectionPath = common::bounded(path, kSectionPathCapacity);
    m_levels = splitSection(m_sectionPath);
    setAddress(sectionAddress(m_sectionPath));
    fillList();
}

void KnowledgeBase::selectCategory(const QString& code)
{
    // The category is a section of the catalogue: "it" stands for it.nrv.
    m_sectionPath = common::bounded(code == kRootSection ? code : code + QStringLiteral(".nrv"), kSectionPathCapacity);
    m_levels = splitSection(m_sectionPath);
    setAddress(sectionAddress(m_sectionPath));
}

void KnowledgeBase::setAddress(const QString& address)
{
    if (address == m_address)
        return;
    m_address = address;
    emit addressChanged(m_address);
}

// ---------------------------------------------------------------- viewing

void KnowledgeBase::openListed(const ListRow& row)
{
    const QString inib = row.inib.left(kInibParseLimit);
    if (inib.isEmpty())
        return;
    m_table.goTo(row.recNo);
    m_openedRecNo = row.recNo;
    m_openedInib = inib.left(kInibLength);
    setAddress(infoblockAddress(inib, m_sectionPath));
    openAddress();
}

bool KnowledgeBase::openRecorded(const QString& inib)
{
    const QString file = resolveInfoblockFile(inib);
    if (file.isEmpty())
        return false;
    m_journal.add(inib, m_clock.now());
    m_journalModel.rowsShifted();
    emit journalMoved(m_journal.position());
    m_loader.request(inib, file);
    return true;
}

void KnowledgeBase::openAddress()
{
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
    if (l.startsWith(QLatin1Char('#')) || !openRecorded(l))
        return false;
    emit propertiesRequested();
    return true;
}

void KnowledgeBase::journalForward() { showJournalRow(m_journal.forward()); }

void KnowledgeBase::journalBack() { showJournalRow(m_journal.back()); }

void KnowledgeBase::showJournalRow(const QString& inib)
{
    emit journalMoved(m_journal.position());
    if (inib.isEmpty())
        return;
    setAddress(infoblockAddress(inib, m_sectionPath));
    const QString file = resolveInfoblockFile(inib);
    if (!file.isEmpty())
        m_loader.request(inib, file);
}

void KnowledgeBase::documentLoaded(const Document& document)
{
    if (!document.error.isEmpty()) {
        common::reportError(QStringLiteral("Инфоблок не прочитан: ") + document.file + QStringLiteral(": ")
                            + document.error);
        return;
    }
    m_document = document;
    m_textLength = static_cast<int>(document.text.size());
    emit documentArrived(m_document);
}

}  // namespace knowledge
