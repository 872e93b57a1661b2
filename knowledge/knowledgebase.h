// The state of the knowledge base: the infoblock table, the catalogue, the journal and the viewer state.
#pragma once

#include <QObject>
#include <QRandomGenerator>
#include <QStringList>

#include "common/clock.h"
#include "knowledge/echocatalogue.h"
#include "knowledge/infoblocktable.h"
#include "knowledge/journal.h"
#include "knowledge/rating.h"
#include "knowledge/sections.h"

namespace knowledge {

// What opening an address or a link found.
struct OpenResult
{
    QString inib;  // the parsed identifier (may be unsafe or empty)
    QString file;  // "base/p2p/" + INIB + ".iba" when the identifier is safe
    bool exists = false;
    QString text;  // the document, decoded from Windows-1251, when it exists
    QString error;  // a read failure of an existing file
};

class KnowledgeBase : public QObject
{
    Q_OBJECT
public:
    explicit KnowledgeBase(const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);

    InfoblockTable& table() { return m_table; }
    EchoCatalogue& catalogue() { return m_catalogue; }
    const EchoCatalogue& catalogue() const { return m_catalogue; }
    Journal& journal() { return m_journal; }
    RatingTable& rating() { return m_rating; }
    QRandomGenerator& random() { return m_random; }
    const common::Clock& clock() const { return m_clock; }

    // "base/echocat.dat"
    static QString cataloguePath();
    // Loads the catalogue; catalogueLoaded() follows when the trees are to be rebuilt.
    CatalogueLoad loadCatalogue();

    // Viewer state.
    QString currentSectionPath() const { return m_sectionPath; }
    const SectionLevels& selectedLevels() const { return m_levels; }
    // Sets CurrentSectionPath (cut to 128 characters) and the selected levels.
    void selectSection(const QString& path);
    int openedRecNo = 0;
    QString openedInib;
    int textLength = 0;

    // Finds and reads the infoblock an address names; adds a journal entry when it exists.
    OpenResult openAddress(const QString& address);
    // A link clicked in a document: "#..." stays in the document (an empty result);
    // an identifier opens its file when it exists, with a journal entry.
    OpenResult openLink(const QString& link);
    // Journal back and forward: the infoblock of the row reached, without a journal entry.
    OpenResult journalForward();
    OpenResult journalBack();

    static OpenResult readInfoblock(const QString& inib);

signals:
    void catalogueLoaded();

private:
    // Reads the infoblock and, when it was read, adds its journal entry.
    OpenResult openRecorded(const QString& inib);

    const common::Clock& m_clock;
    InfoblockTable m_table;
    EchoCatalogue m_catalogue;
    Journal m_journal;
    RatingTable m_rating;
    QRandomGenerator m_random;
    QString m_sectionPath = kRootSection;
    SectionLevels m_levels = splitSection(kRootSection);
};

}  // namespace knowledge
