// The knowledge base a new user starts with, built from readable sources in the repository.
#pragma once

#include <QString>
#include <vector>

#include "knowledge/echocatalogue.h"
#include "knowledge/infoblocktable.h"

namespace knowledge {

// One starter infoblock as listed in the record list, with its HTML (UTF-8 in the source).
struct StarterInfoblock
{
    InfoblockRecord record;
    QString html;
};

// Reads the indented catalogue text: two spaces of indent per level, then the
// section code and its display name; "#" starts a comment line.
// Throws common::Error with the line number on a malformed line.
std::vector<EchoRecord> parseCatalogueText(const QString& text);

// Reads the record list: "INIB | type | section | yyyy-mm-dd hh:mm | title | tags" per line,
// and each INIB's HTML from `htmlFolder`/<INIB>.html. Throws common::Error.
std::vector<StarterInfoblock> parseInfoblockList(const QString& text, const QString& htmlFolder);

// Writes base/echocat.dat, base/baseib.dbf and base/p2p/<INIB>.iba below `outRoot`
// from the sources in `sourceFolder` (catalogue.txt, infoblocks.txt, infoblocks/).
// Returns the number of infoblocks written; throws common::Error or dbf::ED.
int buildStarterBase(const QString& sourceFolder, const QString& outRoot);

}  // namespace knowledge
