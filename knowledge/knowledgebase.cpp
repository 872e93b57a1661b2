// The state of the knowledge base.
#include "knowledge/knowledgebase.h"

#include <QFile>

#include "common/paths.h"
#include "common/texts.h"

namespace knowledge {

KnowledgeBase::KnowledgeBase(const common::Clock& clock, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_random(static_cast<quint32>(clock.now().toMSecsSinceEpoch() ^ QRandomGenerator::system()->generate()))
{ }

QString KnowledgeBase::cataloguePath()
{
    return common::dataPath(common::folders::Base + QStringLiteral("echocat.dat"));
}

CatalogueLoad KnowledgeBase::loadCatalogue()
{
    const CatalogueLoad r = m_catalogue.load(cataloguePath());
    if (r.fileFound && r.error.isEmpty())
        emit catalogueLoaded();
    return r;
}

void KnowledgeBase::selectSection(const QString& path)
{
    m_sectionPath = common::bounded(path, kSectionPathCapacity);
    m_levels = splitSection(m_sectionPath);
}

OpenResult KnowledgeBase::readInfoblock(const QString& inib)
{
    OpenResult r;
    r.inib = inib;
    r.file = infoblockFile(inib);
    if (r.file.isEmpty())
        return r;
    QFile f(r.file);
    if (!f.exists())
        return r;
    r.exists = true;
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    r.text = common::fromCp1251(f.readAll());
    return r;
}

OpenResult KnowledgeBase::openRecorded(const QString& inib)
{
    OpenResult r = readInfoblock(inib);
    if (r.exists && r.error.isEmpty())
        m_journal.add(r.inib, m_clock.now());
    return r;
}

OpenResult KnowledgeBase::openAddress(const QString& address) { return openRecorded(inibOfAddress(address)); }

OpenResult KnowledgeBase::openLink(const QString& link)
{
    const QString l = link.left(kInibParseLimit);
    if (l.startsWith(QLatin1Char('#')))
        return {};
    return openRecorded(l);
}

OpenResult KnowledgeBase::journalForward() { return readInfoblock(m_journal.forward()); }

OpenResult KnowledgeBase::journalBack() { return readInfoblock(m_journal.back()); }

}  // namespace knowledge
