// Section paths, infoblock identifiers and htap:// addresses.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <array>

namespace knowledge {

// Four levels of a section path, numbered from the right: levels[0] is level 1
// (the root, "nrv"), levels[3] is level 4. Missing levels are empty.
using SectionLevels = std::array<QString, 4>;

constexpr int kLevelCapacity = 128;
constexpr int kSectionPathCapacity = 128;  // CurrentSectionPath
constexpr int kInibLength = 10;
constexpr int kInibParseLimit = 20;

inline const QString kRootSection = QStringLiteral("nrv");
inline const QString kAddressScheme = QStringLiteral("htap://");
// Where the network code stores received infoblocks, as the program joins the literal.
inline const QString kReceivedFolder = QStringLiteral("baseib\\");
inline const QString kInibAlphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");

// Splits "x.news.nrv" into {nrv, news, x, ""}; components past the fourth are ignored.
SectionLevels splitSection(const QString& path);

// The five-level belonging rule of the list filter (exact, case-sensitive).
bool belongsTo(const SectionLevels& selected, const SectionLevels& record);
// The same for a record's section path, split as splitSection does.
bool belongsTo(const SectionLevels& selected, QStringView recordPath);

// Ten characters drawn uniformly from [0-9a-z].
QString makeInib(QRandomGenerator& random);

// True when the text may name an infoblock file: 1..20 characters with no "/", "\\",
// ".." and no control character. Anything else never reaches a file path.
bool isSafeInib(const QString& inib);

// The identifier of an "htap://" + INIB + "#" + section address, or empty.
// Only the first 20 characters before the "#" count.
QString inibOfAddress(const QString& address);

// "base/p2p/" + INIB + ".iba", where the terminal keeps its own infoblocks; empty for an
// identifier that is not safe.
QString infoblockFile(const QString& inib);
// "baseib/" + INIB + ".iba", where infoblocks received from the network are stored; empty
// for an identifier that is not safe.
QString receivedInfoblockFile(const QString& inib);
// The file an identifier opens: its own file when there is one, else the received one;
// empty when neither exists or the identifier is not safe.
QString resolveInfoblockFile(const QString& inib);

QString sectionAddress(const QString& path);
QString infoblockAddress(const QString& inib, const QString& sectionPath);

// Section path behind a catalogue node text ("Новости #news.nrv" -> "news.nrv").
// The first node, a missing node and the text "nrv" all mean the root.
QString sectionOfNodeText(const QString& text, bool isFirstNode, bool hasNode = true);

}  // namespace knowledge
