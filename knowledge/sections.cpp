// Section paths, infoblock identifiers and htap:// addresses.
#include "knowledge/sections.h"

#include <QFileInfo>
#include <QStringList>

#include "common/paths.h"
#include "common/texts.h"

namespace knowledge {

// For example, "a.b.c" splits into "a", "b", "c", "". Then used is 3, and the levels are c, b, a.
// "a..c" gives c, "", a, because an empty middle field still counts.
SectionLevels splitSection(const QString& path)
{
    // The path is read as the first four fields of path + "."; the last
    // non-empty one of them is level 1 and the others count leftwards from it.
    const QStringList parts = (path + QLatin1Char('.')).split(QLatin1Char('.'));
    std::array<QString, 4> fields;
    int used = 0;
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        // Only fields up to the last non-empty one count as used; trailing empty ones are left
        // out.
        fields[static_cast<size_t>(i)] = common::bounded(parts[i], kLevelCapacity);
        if (!fields[static_cast<size_t>(i)].isEmpty())
            used = i + 1;
    }
    SectionLevels levels;
    for (int level = 0; level < used; ++level)
        levels[static_cast<size_t>(level)] = fields[static_cast<size_t>(used - 1 - level)];
    return levels;
}

bool belongsTo(const SectionLevels& selected, QStringView path)
{
    // splitSection without building the levels: the first four dot-separated fields,
    // each cut to its capacity, counted from the last non-empty one.
    std::array<QStringView, 4> fields;
    int used = 0;
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype dot = path.indexOf(QLatin1Char('.'), start);
        const QStringView field = path.mid(start, dot < 0 ? -1 : dot - start).left(kLevelCapacity);
        fields[static_cast<size_t>(i)] = field;
        if (!field.isEmpty())
            used = i + 1;
        if (dot < 0)
            break;
        start = dot + 1;
    }
    // Levels beyond the used fields read as empty, as splitSection leaves them.
    const auto level = [&](int n) { return n < used ? fields[static_cast<size_t>(used - 1 - n)] : QStringView(); };
    const auto& s = selected;
    // A selection of "root" holds every path.
    if (s[0] == QLatin1String("root"))
        return true;
    // Levels are compared from level 1 up, and the comparison stops at the selection's first empty
    // level. For example, a selection c, b, "", "" holds "x.b.c" and also "y.b.c".
    for (int n = 0; n < 4; ++n) {
        if (s[static_cast<size_t>(n)] != level(n))
            return false;
        if (n < 3 && s[static_cast<size_t>(n + 1)].isEmpty())
            return true;
    }
    return true;
}

// The same rule, applied to paths already split.
bool belongsTo(const SectionLevels& s, const SectionLevels& r)
{
    if (s[0] == QLatin1String("root"))
        return true;
    if (s[0] != r[0])
        return false;
    if (s[1].isEmpty())
        return true;
    if (s[1] != r[1])
        return false;
    if (s[2].isEmpty())
        return true;
    if (s[2] != r[2])
        return false;
    if (s[3].isEmpty())
        return true;
    return s[3] == r[3];
}

QString makeInib(QRandomGenerator& random)
{
    QString inib;
    inib.reserve(kInibLength);
    // Each character is drawn uniformly from kInibAlphabet, since bounded() takes the alphabet
    // size as its limit.
    for (int i = 0; i < kInibLength; ++i)
        inib.append(
            kInibAlphabet.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(kInibAlphabet.size())))));
    return inib;
}

bool isSafeInib(const QString& inib)
{
    // The identifier becomes part of a file name in infoblockFile. Empty or overlong ones are
    // refused, as are ones with "..", slashes, backslashes or control characters.
    if (inib.isEmpty() || inib.size() > kInibParseLimit || inib.contains(QLatin1String("..")))
        return false;
    for (QChar c : inib) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString inibOfAddress(const QString& address)
{
    if (!address.startsWith(kAddressScheme))
        return {};
    // The search for '#' starts after the scheme. For example, scheme + "abc#1.2" gives "abc"; an
    // address without '#' gives nothing.
    const qsizetype hash = address.indexOf(QLatin1Char('#'), kAddressScheme.size());
    if (hash < 0)
        return {};
    return address.mid(kAddressScheme.size(), hash - kAddressScheme.size()).left(kInibParseLimit);
}

QString infoblockFile(const QString& inib)
{
    if (!isSafeInib(inib))
        return {};
    return common::dataPath(common::folders::P2P + inib + QStringLiteral(".iba"));
}

QString receivedInfoblockFile(const QString& inib)
{
    if (!isSafeInib(inib))
        return {};
    return common::dataPath(kReceivedFolder + inib + QStringLiteral(".iba"));
}

QString resolveInfoblockFile(const QString& inib)
{
    // The infoblock's own folder is tried first, then the received folder. A refused identifier
    // gives an empty name, which is skipped.
    for (const QString& file : {infoblockFile(inib), receivedInfoblockFile(inib)})
        if (!file.isEmpty() && QFileInfo(file).isFile())
            return file;
    return {};
}

QString sectionAddress(const QString& path) { return kAddressScheme + path; }

QString infoblockAddress(const QString& inib, const QString& sectionPath)
{
    return kAddressScheme + inib + QLatin1Char('#') + sectionPath;
}

QString sectionOfNodeText(const QString& text, bool isFirstNode, bool hasNode)
{
    // With no node, with the first node or with the root text itself, the section is root.
    // Otherwise it is the text after the first '#', or the whole text when there is none.
    if (!hasNode || isFirstNode || text == kRootSection)
        return kRootSection;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    return hash < 0 ? text : text.mid(hash + 1);
}

}  // namespace knowledge
