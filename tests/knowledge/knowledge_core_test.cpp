// The knowledge base without widgets: section belonging, addresses, journal, catalogue, table, starter base.
#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/errors.h"
#include "common/guard.h"
#include "common/texts.h"
#include "knowledge/echocatalogue.h"
#include "knowledge/infoblocktable.h"
#include "knowledge/journal.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/sections.h"
#include "knowledge/starterbase.h"
#include "tests/knowledge/knowledge_test_util.h"
#include "tests/support/workdir.h"

using namespace knowledge;

namespace {

// Builds a catalogue entry with up to three section levels and a display name. It copies l1 into
// l1Copy because the record layout stores a second copy of L1, and it sets priority 1. Every other
// number keeps its default.
EchoRecord echo(const char* l1, const char* l2 = "", const char* l3 = "", const char* name = "")
{
    EchoRecord r;
    r.l1 = qs(l1);
    r.l2 = qs(l2);
    r.l3 = qs(l3);
    r.l1Copy = r.l1;
    r.displayName = qs(name);
    r.priority = 1;
    return r;
}

// Builds the form fields for a new or overwritten entry from the three levels only. The numbers,
// name and priority keep their defaults, so each test sets just what it checks.
EchoFields fields(const char* l1, const char* l2 = "", const char* l3 = "")
{
    EchoFields f;
    f.l1 = qs(l1);
    f.l2 = qs(l2);
    f.l3 = qs(l3);
    return f;
}

// Turns each entry into its dotted level path without the root. L3, then L2, then L1 are joined,
// so echo("news", "world", "europe") reads "europe.world.news". A blank record gives an empty
// string. Tests compare the catalogue order through this list.
QStringList l1s(const EchoCatalogue& c)
{
    QStringList out;
    for (const EchoRecord& r : c.entries())
        out << (r.l3.isEmpty() ? (r.l2.isEmpty() ? r.l1 : r.l2 + QLatin1Char('.') + r.l1)
                               : r.l3 + QLatin1Char('.') + r.l2 + QLatin1Char('.') + r.l1);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- sections and addresses

TEST(Sections, SplitNumbersLevelsFromTheRight)
{
    // Levels are numbered from the right end of the dotted path. Index 0 is the last component,
    // the root.
    const SectionLevels l = splitSection(qs("a.b.news.nrv"));
    EXPECT_EQ(l[0], qs("nrv"));
    EXPECT_EQ(l[1], qs("news"));
    EXPECT_EQ(l[2], qs("b"));
    EXPECT_EQ(l[3], qs("a"));
    // A single component fills level 0 only, and levels 1 to 3 stay empty.
    const SectionLevels root = splitSection(qs("nrv"));
    EXPECT_EQ(root[0], qs("nrv"));
    EXPECT_TRUE(root[1].isEmpty() && root[2].isEmpty() && root[3].isEmpty());
    // Components past the fourth are ignored: the fourth becomes level 1.
    EXPECT_EQ(splitSection(qs("a.b.c.d.nrv"))[0], qs("d"));
    // A 300-character component with no dots comes back as level 0 cut to 128 characters.
    EXPECT_EQ(splitSection(QString(qsizetype(300), QLatin1Char('x')))[0].size(), 128);
}

// Each case gives a selected section, a record's section and whether the record is listed under
// the selection. Levels are compared from the right and case-sensitively. A record filed deeper
// than the selection still belongs, as "a.b.news.nrv" does under "news.nrv". A differing level at
// any depth the selection names excludes the record.
TEST(Sections, BelongingTable)
{
    struct Case
    {
        const char* selected;
        const char* record;
        bool belongs;
    } cases[] = {
        {"nrv", "nrv", true},
        {"nrv", "news.nrv", true},
        {"nrv", "news", false},  // level 1 of "news" is news
        {"news.nrv", "a.b.news.nrv", true},
        {"news.nrv", "news.nrv", true},
        {"news.nrv", "sci.nrv", false},
        {"news.nrv", "nrv", false},
        {"world.news.nrv", "europe.world.news.nrv", true},
        {"world.news.nrv", "asia.news.nrv", false},
        {"europe.world.news.nrv", "europe.world.news.nrv", true},
        {"europe.world.news.nrv", "asia.world.news.nrv", false},
        {"x.europe.world.news", "x.europe.world.news", true},
        {"x.europe.world.news", "y.europe.world.news", false},
        {"News.nrv", "news.nrv", false},  // exact, case-sensitive
        {"root", "anything.at.all", true},
    };
    // The streamed pair names the failing case in the report, since one loop checks the whole
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(belongsTo(splitSection(qs(c.selected)), splitSection(qs(c.record))), c.belongs)
            << c.selected << " / " << c.record;
}

// Each case pairs an address with the identifier that inibOfAddress must take from it. An empty
// identifier means the text is not an infoblock address.
TEST(Addresses, ParsingCases)
{
    struct Case
    {
        const char* address;
        const char* inib;
    } cases[] = {
        {"htap://abc123xyz0#news.nrv", "abc123xyz0"},
        {"htap://abc123xyz0", ""},  // no "#"
        {"htap://nrv", ""},  // a section address
        {"http://abc123xyz0#news.nrv", ""},  // another scheme
        {"HTAP://abc123xyz0#news.nrv", ""},  // the scheme is exact
        {"htap://#nrv", ""},  // empty identifier
        {"htap://abc#def#ghi", "abc"},  // the first "#" ends it
        {"htap://0123456789abcdefghijKLMN#x", "0123456789abcdefghij"},  // 20 characters count
        {"htap:/", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inibOfAddress(qs(c.address)), qs(c.inib)) << c.address;
    // Section addresses carry only the dotted path. Infoblock addresses put the identifier before
    // "#" and the section after it, which is the form inibOfAddress reads back.
    EXPECT_EQ(sectionAddress(qs("news.nrv")), qs("htap://news.nrv"));
    EXPECT_EQ(infoblockAddress(qs("k3j5x0aa11"), qs("news.nrv")), qs("htap://k3j5x0aa11#news.nrv"));
}

TEST(Addresses, IdentifierRules)
{
    // Any text of up to 20 characters names an infoblock; nothing that could leave the
    // folder or confuse a file name ever becomes a path.
    struct Case
    {
        QString inib;
        bool safe;
    } cases[] = {
        {qs("abc123xyz0"), true},
        {qs("ABC"), true},
        {qs("abc def"), true},
        {qs("abc.iba"), true},
        {qs("Привет"), true},
        {qs(".hidden"), true},
        {QString(20, QLatin1Char('x')), true},
        {QString(), false},
        {QString(21, QLatin1Char('x')), false},
        {qs(".."), false},
        {qs("../secret"), false},
        {qs("a..b"), false},
        {qs("a/b"), false},
        {qs("/etc"), false},
        {qs("a\\b"), false},
        {qs("ab\tc"), false},
        {qs("ab\nc"), false},
        {QString(QChar(0)) + qs("abc"), false},
        {qs("abc") + QChar(0x7f), false},
        {qs("abc") + QChar(0x85), false},
    };
    // Each identifier is checked against all three functions, so a path is built exactly when
    // isSafeInib accepts the identifier.
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeInib(c.inib), c.safe) << c.inib.toStdString();
        EXPECT_EQ(infoblockFile(c.inib).isEmpty(), !c.safe) << c.inib.toStdString();
        EXPECT_EQ(receivedInfoblockFile(c.inib).isEmpty(), !c.safe) << c.inib.toStdString();
    }
    // Own infoblocks live under base/p2p and received ones under baseib, both with the .iba
    // extension.
    EXPECT_EQ(infoblockFile(qs("abc123xyz0")), qs("base/p2p/abc123xyz0.iba"));
    EXPECT_EQ(receivedInfoblockFile(qs("abc123xyz0")), qs("baseib/abc123xyz0.iba"));

    // An address smuggling a path never opens anything, even when the target exists.
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("base/secret.iba"), "x");
    // The slash and backslash forms both yield an identifier that isSafeInib refuses, so
    // resolution returns an empty path before any file is looked at.
    EXPECT_TRUE(resolveInfoblockFile(inibOfAddress(qs("htap://../secret#nrv"))).isEmpty());
    EXPECT_TRUE(resolveInfoblockFile(inibOfAddress(qs("htap://..\\secret#nrv"))).isEmpty());
}

// The same identifier exists in both folders here, so the lookup order decides which file is
// returned.
TEST(Addresses, AnIdentifierResolvesToItsOwnFileFirstThenToTheReceivedOne)
{
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("base/p2p/both000001.iba"), "own");
    wd.writeFile(QStringLiteral("baseib/both000001.iba"), "received");
    wd.writeFile(QStringLiteral("baseib/recv000001.iba"), "received");
    wd.makeDirs({QStringLiteral("base/p2p/folder0001.iba")});
    EXPECT_EQ(resolveInfoblockFile(qs("both000001")), qs("base/p2p/both000001.iba"));
    EXPECT_EQ(resolveInfoblockFile(qs("recv000001")), qs("baseib/recv000001.iba"));
    EXPECT_TRUE(resolveInfoblockFile(qs("none000001")).isEmpty());
    // A folder named like an infoblock file is passed over, and the empty result means nothing was
    // found.
    EXPECT_TRUE(resolveInfoblockFile(qs("folder0001")).isEmpty());  // a folder is no document
}

// The seeded generator makes the run repeatable. For seed 42, 200 identifiers are all 10
// characters long, all safe and all different.
TEST(Sections, NewIdentifiersAreTenCharactersOfTheAlphabet)
{
    QRandomGenerator rnd(42);
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = makeInib(rnd);
        ASSERT_EQ(id.size(), 10);
        ASSERT_TRUE(isSafeInib(id)) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

// The section path is the text after "#" in a tree node's label. A text without "#" is returned
// whole. A true second argument marks the first node and always gives the root "nrv".
TEST(Sections, NodeTextGivesTheSectionPath)
{
    EXPECT_EQ(sectionOfNodeText(qs("Новости #news.nrv"), false), qs("news.nrv"));
    EXPECT_EQ(sectionOfNodeText(qs("#nrv"), true), qs("nrv"));
    EXPECT_EQ(sectionOfNodeText(qs("Что угодно #x.nrv"), true), qs("nrv"));  // the first node is the root
    EXPECT_EQ(sectionOfNodeText(qs("nrv"), false), qs("nrv"));
    EXPECT_EQ(sectionOfNodeText(qs("plain"), false), qs("plain"));
    // With an empty text and the third argument false, the result is the root path "nrv".
    EXPECT_EQ(sectionOfNodeText(QString(), false, false), qs("nrv"));
}

// ---------------------------------------------------------------- journal

TEST(Journal, FiftyOneOpeningsDropTheOldestAndBoundsHold)
{
    // The journal keeps 50 rows, newest in row 1. The 51st add pushes the oldest out of row 50.
    // back moves toward row 1 and forward toward row 50, and each stops at its end while still
    // returning that row's identifier.
    Journal j;
    const QDateTime t(QDate(2024, 5, 1), QTime(10, 0));
    for (int i = 1; i <= 51; ++i)
        j.add(QStringLiteral("ib%1").arg(i, 8, 10, QLatin1Char('0')), t.addSecs(i));
    EXPECT_EQ(j.row(1).inib, qs("ib00000051"));
    EXPECT_EQ(j.row(50).inib, qs("ib00000002"));  // ib00000001 has gone
    // The "***" marker sits on the row at the current position, which add sets to 1.
    EXPECT_EQ(j.row(1).marker, qs("***"));
    EXPECT_FALSE(j.row(1).openedAt.isEmpty());
    EXPECT_EQ(j.position(), 1);
    EXPECT_EQ(j.back(), qs("ib00000051"));
    EXPECT_EQ(j.position(), 1);
    for (int i = 0; i < 60; ++i)
        j.forward();
    EXPECT_EQ(j.position(), 50);
    EXPECT_EQ(j.forward(), qs("ib00000002"));
    EXPECT_EQ(j.position(), 50);
    EXPECT_TRUE(j.row(0).isEmpty());
    EXPECT_TRUE(j.row(51).isEmpty());
}

// forward moves to row 2 even though that row is empty, and returns an empty identifier. back then
// returns to row 1.
TEST(Journal, ForwardIntoEmptyRowsGivesNothing)
{
    Journal j;
    j.add(qs("a1"), QDateTime::currentDateTime());
    EXPECT_EQ(j.forward(), QString());
    EXPECT_EQ(j.position(), 2);
    EXPECT_EQ(j.back(), qs("a1"));
}

// ---------------------------------------------------------------- catalogue

TEST(Catalogue, RecordLayoutRoundTrip)
{
    // Fixes the byte layout of one catalogue record. Bytes 0 and 1 hold word0 low byte first. Each
    // text is a length byte followed by its characters: L1 at 5, L2 at 38 and L3 at 71, giving 33
    // bytes per level. The L1 copy is at 104, the display name at 185 with 128 characters, then
    // access at 314 and priority at 315.
    EchoRecord r = echo("news", "world", "europe", "Европа");
    r.word0 = 0x1234;
    r.n1 = 10;
    r.n2 = 1;
    r.n3 = 255;
    r.access = 3;
    r.priority = 7;
    // The buffer is filled with 0x55 so that bytes toBytes leaves untouched differ from zeros it
    // writes.
    QByteArray bytes(EchoRecord::kSize, '\x55');
    r.toBytes(bytes.data());
    // 0x1234 is stored little-endian, so 0x34 comes first and 0x12 second.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x34);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x12);
    // 255 is the value given to n3, the only field set to 255.
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 255);
    EXPECT_EQ(bytes[5], 4);  // length of "news"
    EXPECT_EQ(bytes.mid(6, 4), QByteArray("news"));
    EXPECT_EQ(bytes[38], 5);  // "world"
    EXPECT_EQ(bytes[71], 6);  // "europe"
    EXPECT_EQ(bytes[104], 4);  // copy of L1
    // "Европа" takes six bytes in Windows-1251, one per letter, and "Е" is 0xC5 there.
    EXPECT_EQ(bytes[185], 6);  // display name, Windows-1251 bytes
    EXPECT_EQ(static_cast<uint8_t>(bytes[186]), 0xC5);  // "Е"
    EXPECT_EQ(bytes[314], 3);
    EXPECT_EQ(bytes[315], 7);
    EXPECT_EQ(EchoRecord::fromBytes(bytes.constData()), r);
    // n1, n2 and n3 print as two-digit uppercase hexadecimal joined by "/": 10, 1 and 255 become
    // "0A/01/FF".
    EXPECT_EQ(EchoCatalogue::numbersText(r), qs("0A/01/FF"));
    // A node's text is the display name, a space, "#" and the full path ending in the root "nrv",
    // with levels running L3, L2, L1.
    EXPECT_EQ(r.nodeText(), qs("Европа #europe.world.news.nrv"));
}

// buildTree always puts the root node "#nrv" first. Each entry with only L1 opens a top-level
// node, each L2 entry hangs under the latest L1 node of its group, and each L3 entry hangs under
// the latest L2 node.
TEST(Catalogue, TreeFromCatalogueOrder)
{
    EchoCatalogue c;
    c.setEntries({echo("news", "", "", "Новости"), echo("news", "world", "", "Мир"),
                  echo("news", "world", "europe", "Европа"), echo("sci", "", "", "Наука"),
                  echo("sci", "math", "", "Математика")});
    // Five entries give three top-level nodes: the root, news and sci. The two deeper news entries
    // nest under news.
    const auto tree = c.buildTree();
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].text, qs("#nrv"));
    EXPECT_TRUE(tree[0].children.empty());
    EXPECT_EQ(tree[1].text, qs("Новости #news.nrv"));
    ASSERT_EQ(tree[1].children.size(), 1u);
    EXPECT_TRUE(tree[1].children[0].text.endsWith(qs("#world.news.nrv")));
    ASSERT_EQ(tree[1].children[0].children.size(), 1u);
    EXPECT_TRUE(tree[1].children[0].children[0].text.endsWith(qs("#europe.world.news.nrv")));
    EXPECT_EQ(tree[2].children[0].path, qs("math.sci.nrv"));
}

// Entries whose parent level has no entry earlier in the list are attached below the root.
TEST(Catalogue, OrphansHangBelowTheRootAndBlankSlotsAreSkipped)
{
    EchoCatalogue c;
    // The list starts with a level-2 news entry and has no level-1 news entry. The algebra entry
    // has no math entry. The last slot is a default, blank record.
    c.setEntries({echo("news", "world", "", "Мир"), echo("news", "world", "europe", "Европа"), echo("sci"),
                  echo("sci", "math", "algebra"), EchoRecord{}});
    const auto tree = c.buildTree();
    ASSERT_EQ(tree.size(), 2u);  // root and sci; the blank slot makes no node
    // A level-3 entry with no level-2 entry in its own group goes below the root, not into the old group.
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].path, qs("world.news.nrv"));
    EXPECT_EQ(tree[0].children[0].children[0].path, qs("europe.world.news.nrv"));
    // algebra.math.sci also lands below the root rather than under the sci node, since no math.sci
    // entry precedes it.
    EXPECT_EQ(tree[0].children[1].path, qs("algebra.math.sci.nrv"));
    EXPECT_TRUE(tree[1].children.empty());
}

// Loading from a device reads as many whole records as the bytes hold. Bytes left over are
// counted, not parsed.
TEST(Catalogue, LoadReadsWholeRecordsAndReportsTheRest)
{
    EchoCatalogue src;
    src.setEntries({echo("news"), echo("news", "world"), echo("sci")});
    QByteArray bytes = src.toBytes();
    // Sixteen bytes are fewer than one record, so they form an incomplete tail.
    bytes.append("tail-of-a-record", 16);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    EchoCatalogue c;
    const CatalogueLoad r = c.load(buf);
    EXPECT_TRUE(r.fileFound);
    EXPECT_EQ(r.records, 3);
    EXPECT_EQ(r.ignoredBytes, 16);
    // lastEchoIndex is the index of the last loaded entry: three records give 2.
    EXPECT_EQ(c.lastEchoIndex(), 2);
    EXPECT_EQ(c.entry(1).l2, qs("world"));
}

// Loading a missing file reports fileFound false and sets the last index to 1. The entries already
// held stay as they were, as entry 1 still being "b" shows.
TEST(Catalogue, MissingFileSetsLastIndexToOne)
{
    testsupport::WorkDir wd;
    EchoCatalogue c;
    c.setEntries({echo("a"), echo("b"), echo("c"), echo("d")});
    const CatalogueLoad r = c.load(QStringLiteral("base/echocat.dat"));
    EXPECT_FALSE(r.fileFound);
    EXPECT_EQ(c.lastEchoIndex(), 1);
    EXPECT_EQ(c.entry(1).l1, qs("b"));
}

TEST(Catalogue, BoundedTextsWithLyingLengthBytes)
{
    QByteArray bytes(EchoRecord::kSize, 'A');
    // With every byte set to 'A', every length byte reads 65, and byte 5 is raised to 200. Reading
    // must cut each text to its own field width instead of running into the next field.
    bytes[5] = char(200);  // a length above the 32 characters of L1
    const EchoRecord r = EchoRecord::fromBytes(bytes.constData());
    EXPECT_LE(r.l1.size(), 32);
    EXPECT_LE(r.displayName.size(), 128);
}

// The level-2 name "world" repeats under three L1 groups. Sorting must still finish and order by
// L1 first, with the blank entry and "zzz" behind it left alone.
TEST(Catalogue, SortTerminatesWithRepeatedLevelTwoNames)
{
    EchoCatalogue c;
    c.setEntries({echo("sci", "", ""), echo("sci", "world", ""), echo("news", "world", "europe"), echo("news", ""),
                  echo("news", "world"), echo("art", "world"), echo("art"), EchoRecord{}, echo("zzz")});
    // Expected order: art with its child, then news with its children, then sci with its child.
    // The blank slot and "zzz" behind it do not move.
    c.sort();
    EXPECT_EQ(l1s(c),
              (QStringList{qs("art"), qs("world.art"), qs("news"), qs("world.news"), qs("europe.world.news"), qs("sci"),
                           qs("world.sci"), QString(), qs("zzz")}));
    // The pass stops before a blank L1, so the entry behind it stays where it was.
}

TEST(Catalogue, SortGivesWhatRepeatedAdjacentSwapsGive)
{
    // The reference: passes of adjacent swaps that stop before an entry with an empty L1.
    const auto reference = [](std::vector<EchoRecord> e) {
        // Orders by L1, then by L2, then by L3, each compared with compareNames. Only a strict
        // "greater" causes a swap, so entries with equal keys keep their order.
        const auto greater = [](const EchoRecord& a, const EchoRecord& b) {
            int c = compareNames(a.l1, b.l1);
            if (c == 0)
                c = compareNames(a.l2, b.l2);
            if (c == 0)
                c = compareNames(a.l3, b.l3);
            return c > 0;
        };
        // Passes repeat until one makes no swap. Each pass ends where the next entry has an empty
        // L1, so that entry and all entries after it never move.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (size_t i = 0; i + 1 < e.size() && !e[i + 1].l1.isEmpty(); ++i)
                if (greater(e[i], e[i + 1])) {
                    std::swap(e[i], e[i + 1]);
                    swapped = true;
                }
        }
        return e;
    };
    // Seed 5 makes the 200 rounds repeatable. Each round has 3 to 32 entries drawn from a small
    // name set that includes both cases of one Cyrillic word.
    QRandomGenerator rnd(5);
    const QStringList names = {QString(), qs("a"), qs("ab"), qs("b"), qs("мир"), qs("Мир"), qs("z")};
    for (int round = 0; round < 200; ++round) {
        std::vector<EchoRecord> e;
        const int n = 3 + static_cast<int>(rnd.bounded(30));
        for (int i = 0; i < n; ++i) {
            EchoRecord r;
            // About one entry in twelve gets an empty L1, which ends the sort passes there.
            // Otherwise L1 comes from names[1..6], which are never empty.
            r.l1 = rnd.bounded(12) == 0 ? QString() : names[1 + static_cast<int>(rnd.bounded(6))];
            r.l2 = names[static_cast<int>(rnd.bounded(7))];
            r.l3 = names[static_cast<int>(rnd.bounded(7))];
            // Since equal keys stay distinguishable by this index, the comparison with the
            // reference also checks that sorting is stable.
            r.displayName = QString::number(i);  // tells equal keys apart
            e.push_back(r);
        }
        EchoCatalogue c;
        c.setEntries(e);
        c.sort();
        ASSERT_EQ(c.entries(), reference(e)) << "round " << round;
    }
}

// compareNames works on the Windows-1251 bytes as unsigned values. A shorter prefix sorts first,
// and equal names compare as 0.
TEST(Catalogue, SortComparesWindows1251BytesUnsigned)
{
    EXPECT_LT(compareNames(qs("abc"), qs("abd")), 0);
    EXPECT_LT(compareNames(qs("ab"), qs("abc")), 0);
    EXPECT_LT(compareNames(qs("z"), qs("а")), 0);  // Cyrillic bytes are above 0x7F
    EXPECT_EQ(compareNames(qs("мир"), qs("мир")), 0);
}

// insert places an entry after the last one of its L1 group at the matching depth and returns its
// index. Start: 0 nrv, 1 news, 2 world, 3 europe, 4 sport, 5 sci. asia goes after europe at 4.
// tech goes right after the news entry at 2. games has no group, so cinema goes after entry 0.
TEST(Catalogue, InsertFollowsTheCatalogueOrder)
{
    EchoCatalogue c;
    c.setEntries({echo("nrv"), echo("news"), echo("news", "world"), echo("news", "world", "europe"),
                  echo("news", "sport"), echo("sci")});
    EXPECT_EQ(c.insert(fields("news", "world", "asia")), 4);  // after the last world entry
    EXPECT_EQ(c.insert(fields("news", "tech")), 2);  // after the level-1 entry news
    EXPECT_EQ(c.insert(fields("games", "cinema")), 1);  // no such L1: after entry 0
    // Nine entries after three inserts give a last index of 8.
    EXPECT_EQ(c.lastEchoIndex(), 8);
    EXPECT_EQ(l1s(c),
              (QStringList{qs("nrv"), qs("cinema.games"), qs("news"), qs("tech.news"), qs("world.news"),
                           qs("europe.world.news"), qs("asia.world.news"), qs("sport.news"), qs("sci")}));
}

// recordFromFields reads n1 to n3 as decimal text, where a non-number gives 0. It cuts the display
// name to 128 characters and each level to 32, lowers priority 99 to 10, and leaves word0 at 0.
TEST(Catalogue, FieldsAreCheckedAndCut)
{
    EchoFields f = fields("news");
    f.n1 = qs("12");
    f.n2 = qs("abc");  // not a number: 0
    f.n3 = qs("255");
    f.displayName = QString(200, QLatin1Char('x'));
    f.l2 = QString(40, QLatin1Char('y'));
    f.priority = 99;
    const EchoRecord r = EchoCatalogue::recordFromFields(f);
    EXPECT_EQ(r.n1, 12);
    EXPECT_EQ(r.n2, 0);
    EXPECT_EQ(r.n3, 255);
    EXPECT_EQ(r.displayName.size(), 128);
    EXPECT_EQ(r.l2.size(), 32);
    EXPECT_EQ(r.priority, 10);
    EXPECT_EQ(r.word0, 0);
    // A number out of range is refused with the field and the value.
    for (const char* bad : {"256", "-1"}) {
        // 256 lies just above the byte range and -1 just below it.
        f.n1 = qs(bad);
        // try and catch rather than EXPECT_THROW, so that the message text can be compared. The
        // message names the field N1 and the refused value.
        try {
            EchoCatalogue::recordFromFields(f);
            ADD_FAILURE() << bad;
        } catch (const common::RangeError& e) {
            EXPECT_EQ(e.text(), qs("N1: число ") + qs(bad) + qs(" вне диапазона 0..255"));
        }
    }
}

// With the catalogue already holding kMaxEntries entries, insert throws a RangeError and the count
// stays the same.
TEST(Catalogue, InsertBeyondTheLastIndexIsRefused)
{
    EchoCatalogue c;
    c.setEntries(std::vector<EchoRecord>(EchoCatalogue::kMaxEntries, echo("x")));
    EXPECT_THROW(c.insert(fields("x")), common::RangeError);
    EXPECT_EQ(c.count(), EchoCatalogue::kMaxEntries);
}

// remove shifts the later entries down and returns false for an index outside the list. Repeated
// removals stop shrinking the list at a last index of 2.
TEST(Catalogue, DeleteNeverBringsTheLastIndexBelowTwo)
{
    EchoCatalogue c;
    c.setEntries({echo("a"), echo("b"), echo("c"), echo("d"), echo("e")});
    // Removing index 1 drops "b" and closes the gap.
    EXPECT_TRUE(c.remove(1));
    EXPECT_EQ(l1s(c), (QStringList{qs("a"), qs("c"), qs("d"), qs("e")}));
    for (int i = 0; i < 5; ++i)
        c.remove(0);
    // Five more removals at index 0 would empty the list, yet the last index stays at 2.
    EXPECT_EQ(c.lastEchoIndex(), 2);
    EXPECT_FALSE(c.remove(7));
    EXPECT_FALSE(c.remove(-1));
    EXPECT_EQ(c.lastEchoIndex(), 2);
}

// Each successful change emits changed once: setEntries, insert, overwrite, remove and sort give
// five. Refused changes and loads that read nothing emit none.
TEST(Catalogue, EveryChangeIsAnnounced)
{
    testsupport::WorkDir wd;
    EchoCatalogue c;
    QSignalSpy changed(&c, &EchoCatalogue::changed);
    c.setEntries({echo("news"), echo("sci")});
    c.insert(fields("news", "world"));
    c.overwrite(0, fields("art"));
    c.remove(1);
    c.sort();
    EXPECT_EQ(changed.count(), 5);
    // Refused changes and loads that read nothing announce nothing.
    EXPECT_FALSE(c.remove(9));
    EXPECT_FALSE(c.overwrite(9, fields("x")));
    EchoFields bad = fields("x");
    bad.n2 = qs("999");
    EXPECT_THROW(c.insert(bad), common::RangeError);
    // The work folder has no base/echocat.dat yet, so this load finds nothing and must not
    // announce a change.
    c.load(QStringLiteral("base/echocat.dat"));
    EXPECT_EQ(changed.count(), 5);
    // A folder at the file's path exists but cannot be read as a file, so load returns error text
    // instead of records.
    wd.makeDirs({QStringLiteral("base/echocat.dat")});  // there, but unreadable
    EXPECT_FALSE(c.load(QStringLiteral("base/echocat.dat")).error.isEmpty());
    EXPECT_EQ(changed.count(), 5);
    // A save that fails names the file.
    try {
        // Saving onto that folder must fail with a common::Error whose text contains the path.
        c.save(QStringLiteral("base/echocat.dat"));
        ADD_FAILURE() << "saved over a folder";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().contains(qs("base/echocat.dat"))) << e.text().toStdString();
    }
}

// save writes every entry up to the last index, 316 bytes each, so three entries give 948 bytes.
// Loading the file yields equal entries again.
TEST(Catalogue, SaveWritesEntriesUpToTheLastIndex)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    EchoCatalogue c;
    c.setEntries({echo("news", "", "", "Новости"), echo("news", "world"), echo("sci")});
    // The path is given with a backslash. The later read at base/echocat.dat only finds the file
    // if save turns the backslash into a folder separator.
    c.save(QStringLiteral("base\\echocat.dat"));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/echocat.dat")).size(), 3 * 316);
    EchoCatalogue back;
    EXPECT_EQ(back.load(QStringLiteral("base/echocat.dat")).records, 3);
    EXPECT_EQ(back.entries(), c.entries());
}

// ---------------------------------------------------------------- infoblock table

namespace {

// Builds a table row with identifier, section and name. The type is "2", and both timestamps are
// stored as day-number texts with five decimals.
InfoblockRecord record(const char* inib, const char* dir, const char* name)
{
    InfoblockRecord r;
    r.inib = qs(inib);
    r.dir = qs(dir);
    r.name = qs(name);
    r.typeIB = qs("2");
    r.dateTimeCr = qs("45393.50000");
    r.dateTimeUpd = qs("45394.25000");
    return r;
}

// Collects the identifiers of the listed rows in list order, for comparison with expected lists.
QStringList inibs(const ListFill& f)
{
    QStringList out;
    for (const ListRow& r : f.rows)
        out << r.inib;
    return out;
}

}  // namespace

// openOrCreate creates base/baseib.dbf with 16 fields, a 545-byte header and 682-byte records. The
// empty file is 546 bytes, one more than the header.
TEST(InfoblockTable, CreatedWithSixteenFields)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    InfoblockTable t;
    t.openOrCreate();
    EXPECT_TRUE(t.isOpen());
    EXPECT_EQ(t.dbf().FieldCount(), 16);
    EXPECT_EQ(t.dbf().HeaderLength(), 545);
    EXPECT_EQ(t.dbf().RecordLength(), 682);
    // dBase field names hold at most ten characters, so the update-time field is stored as
    // "DATETIMEUP".
    EXPECT_EQ(t.dbf().FieldName(fDateTimeUpd), qs("DATETIMEUP"));
    t.close();
    EXPECT_EQ(wd.readFile(QStringLiteral("base/baseib.dbf")).size(), 546);
    // The second call opens the file it created earlier, which is why the record count reads 0
    // instead of failing.
    t.openOrCreate();  // now it exists and is opened, not replaced
    EXPECT_EQ(t.recordCount(), 0);
}

TEST(InfoblockTable, AFileThatIsNoInfoblockTableIsRefusedAtOpening)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    {
        // A valid dBase table with other fields. It is closed at the end of the block, so its
        // bytes are complete before they are read back.
        dbf::TDBF other;
        other.SetTableName(QStringLiteral("base/other.dbf"));
        other.AddFieldDefs(QStringLiteral("ID"), dbf::ftNumeric, 4, 0);
        other.AddFieldDefs(QStringLiteral("NAME"), dbf::ftCharacter, 20, 0);
        other.CreateTable();
        other.Append();
        other.Close();
    }
    const QByteArray otherTable = wd.readFile(QStringLiteral("base/other.dbf"));
    const QByteArray garbage("not a table at all");
    // A foreign table, arbitrary bytes and an empty file must each be refused at opening.
    for (const QByteArray& bytes : {otherTable, garbage, QByteArray()}) {
        wd.writeFile(QStringLiteral("base/baseib.dbf"), bytes);
        InfoblockTable t;
        EXPECT_THROW(t.openOrCreate(), common::Error) << bytes.size();
        EXPECT_FALSE(t.isOpen());
        // After a refused opening, listing, reading the current record, marking and packing must
        // all be harmless on the closed table. They return empty or false results.
        EXPECT_FALSE(t.list(splitSection(qs("nrv"))).hasRecords);
        EXPECT_EQ(t.current().inib, QString());
        EXPECT_FALSE(t.markDeleted(1));
        t.pack();
    }
}

// list keeps only records whose section belongs to the selection and leaves deleted records out. A
// record filed as "news", without the root, appears under neither "nrv" nor "news.nrv".
TEST(InfoblockTable, ListFiltersBySectionAndNeverShowsDeleted)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    InfoblockTable t;
    t.openOrCreate();
    EXPECT_FALSE(t.list(splitSection(qs("nrv"))).hasRecords);  // an empty table: the grid stays
    t.append(record("aaaaaaaaa1", "nrv", "Корень"));
    t.append(record("aaaaaaaaa2", "news.nrv", "Новость"));
    t.append(record("aaaaaaaaa3", "news", "Без корня"));
    t.append(record("aaaaaaaaa4", "a.b.news.nrv", "Глубоко"));
    t.append(record("aaaaaaaaa5", "sci.nrv", "Наука"));
    t.append(record("aaaaaaaaa6", "world.news.nrv", "Последняя"));

    EXPECT_EQ(inibs(t.list(splitSection(qs("nrv")))),
              (QStringList{qs("aaaaaaaaa1"), qs("aaaaaaaaa2"), qs("aaaaaaaaa4"), qs("aaaaaaaaa5"), qs("aaaaaaaaa6")}));
    EXPECT_EQ(inibs(t.list(splitSection(qs("news.nrv")))),
              (QStringList{qs("aaaaaaaaa2"), qs("aaaaaaaaa4"), qs("aaaaaaaaa6")}));  // the last record too

    // Record numbers start at 1. Marking 4 and 6 hides the deep news record and the last record.
    ASSERT_TRUE(t.markDeleted(4));
    ASSERT_TRUE(t.markDeleted(6));
    EXPECT_EQ(inibs(t.list(splitSection(qs("news.nrv")))), QStringList{qs("aaaaaaaaa2")});
    const ListFill f = t.list(splitSection(qs("nrv")));
    ASSERT_EQ(f.rows.size(), 3u);
    // After the deletions the second listed row is record 2. Each row carries its record number,
    // name and a formatted creation date.
    EXPECT_EQ(f.rows[1].recNo, 2);
    EXPECT_EQ(f.rows[1].name, qs("Новость"));
    EXPECT_FALSE(f.rows[1].created.isEmpty());
    // Record 0 and numbers past the end are refused with false.
    EXPECT_FALSE(t.markDeleted(0));
    EXPECT_FALSE(t.markDeleted(99));
}

TEST(InfoblockTable, ATornTableListsTheRecordsItHoldsAndSaysWhereItBreaks)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    {
        InfoblockTable t;
        t.openOrCreate();
        for (const char* id : {"aaaaaaaaa1", "aaaaaaaaa2", "aaaaaaaaa3"})
            t.append(record(id, "nrv", "Запись"));
        t.close();
    }
    // Cut the file inside the third record, as a crash during a copy would.
    QFile f(InfoblockTable::defaultPath());
    // Taking 400 bytes off the end cuts into the third 682-byte record, so only the first two are
    // complete.
    ASSERT_TRUE(f.resize(f.size() - 400));

    InfoblockTable t;
    t.openOrCreate();
    const ListFill fill = t.list(splitSection(qs("nrv")));
    // Listing reads the complete records and reports in its error text where reading broke, naming
    // the third record.
    EXPECT_EQ(inibs(fill), (QStringList{qs("aaaaaaaaa1"), qs("aaaaaaaaa2")}));
    EXPECT_TRUE(fill.error.contains(qs("Запись 3"))) << fill.error.toStdString();
}

TEST(InfoblockTable, DeleteAfterPackUsesTheCurrentRecordNumber)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    InfoblockTable t;
    t.openOrCreate();
    for (const char* id : {"bbbbbbbbb1", "bbbbbbbbb2", "bbbbbbbbb3"}) {
        InfoblockRecord r = record(id, "nrv", id);
        // The stored ID equals the record number at the time of appending: 1, 2 and 3.
        r.id = QString::number(t.recordCount() + 1);
        t.append(r);
    }
    t.markDeleted(1);
    t.pack();
    EXPECT_EQ(t.recordCount(), 2);
    ListFill f = t.list(splitSection(qs("nrv")));
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.rows[0].inib, qs("bbbbbbbbb2"));
    // Packing removed record 1, so bbbbbbbbb2 is now record 1 while its stored ID still says 2.
    EXPECT_EQ(f.rows[0].id, qs("2"));  // the stored ID is outdated
    EXPECT_EQ(f.rows[0].recNo, 1);
    // Deleting by the listed record number, not by the stored ID, removes the intended record.
    t.markDeleted(f.rows[0].recNo);
    EXPECT_EQ(inibs(t.list(splitSection(qs("nrv")))), QStringList{qs("bbbbbbbbb3")});
}

TEST(InfoblockTable, DatesAndTimeTexts)
{
    // timeText writes a day number with five decimals, rounding 45638.520833 to "45638.52083".
    EXPECT_EQ(InfoblockTable::timeText(45638.520833), qs("45638.52083"));
    // dateText accepts a comma or a dot as the decimal mark. Empty text and text that is not a
    // number both give an empty result.
    EXPECT_EQ(InfoblockTable::dateText(qs("45393,5")), InfoblockTable::dateText(qs("45393.5")));
    EXPECT_TRUE(InfoblockTable::dateText(qs("45393.5")).contains(qs("24")));
    EXPECT_TRUE(InfoblockTable::dateText(qs("")).isEmpty());
    EXPECT_TRUE(InfoblockTable::dateText(qs("junk")).isEmpty());
}

// ---------------------------------------------------------------- knowledge base state

namespace {

// Documents arrive from the reader's thread; waits until the last one asked for is there.
void settle(const KnowledgeBase& kb)
{
    // qWaitFor keeps processing events until the predicate holds or 30 seconds pass, so queued
    // arrivals from the reader's thread are delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kb.documentPending(); }, 30000));
}

// Records every document the knowledge base announces, in arrival order, so tests can count
// arrivals and read the latest one.
struct Arrivals
{
    explicit Arrivals(KnowledgeBase& kb)
    {
        // The connection has no context object and the lambda appends to this object's list. The
        // Arrivals object is declared after the knowledge base in each test.
        QObject::connect(&kb, &KnowledgeBase::documentArrived, [this](const Document& d) { docs << d; });
    }
    QList<Document> docs;
};

}  // namespace

TEST(KnowledgeBase, OpeningAddressesAndLinks)
{
    testsupport::WorkDir wd;
    // The file is stored in Windows-1251 with CRLF. The expected text shows it arrives decoded,
    // with CRLF turned into LF.
    wd.writeFile(QStringLiteral("base/p2p/abc123xyz0.iba"), "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>\r\n");  // "Привет"
    wd.writeFile(QStringLiteral("base/p2p/k3j5x0aa11.iba"), "<p>k3</p>\r\n");
    // A fixed clock makes the journal timestamp independent of when the test runs.
    common::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    KnowledgeBase kb(clock);
    Arrivals arrived(kb);
    QSignalSpy properties(&kb, &KnowledgeBase::propertiesRequested);

    // Opening an infoblock address starts an asynchronous read, adds a journal row for the
    // identifier and emits one propertiesRequested.
    kb.setAddress(qs("htap://abc123xyz0#news.nrv"));
    kb.openAddress();
    EXPECT_TRUE(kb.documentPending());
    settle(kb);
    ASSERT_EQ(arrived.docs.size(), 1);
    EXPECT_EQ(arrived.docs[0].text, qs("<p>Привет</p>\n"));
    EXPECT_EQ(kb.textLength(), arrived.docs[0].text.size());
    EXPECT_EQ(kb.journal().row(1).inib, qs("abc123xyz0"));
    EXPECT_EQ(properties.count(), 1);

    // An address without "#" starts no read and adds no journal row, yet it still emits
    // propertiesRequested, bringing the count to 2.
    kb.setAddress(qs("htap://abc123xyz0"));  // no "#": nothing opens, no entry, but the properties
    kb.openAddress();
    EXPECT_FALSE(kb.documentPending());
    EXPECT_EQ(kb.journal().row(2).inib, QString());
    EXPECT_EQ(properties.count(), 2);

    // A link starting with "#" stays inside the page and opens nothing. An identifier with no file
    // returns false and leaves the journal unchanged.
    EXPECT_FALSE(kb.openLink(qs("#top")));
    EXPECT_TRUE(kb.openLink(qs("k3j5x0aa11")));
    EXPECT_EQ(kb.journal().row(1).inib, qs("k3j5x0aa11"));
    EXPECT_FALSE(kb.openLink(qs("nofile0000")));
    EXPECT_EQ(kb.journal().row(1).inib, qs("k3j5x0aa11"));
    settle(kb);
    EXPECT_EQ(arrived.docs.last().inib, qs("k3j5x0aa11"));

    // Back and forward read the journal rows without adding entries.
    kb.journalForward();
    // Moving forward reopens the older row's identifier. The address gets the root section "nrv"
    // instead of the "news.nrv" it was first opened with.
    EXPECT_EQ(kb.address(), qs("htap://abc123xyz0#nrv"));
    settle(kb);
    EXPECT_EQ(arrived.docs.last().inib, qs("abc123xyz0"));
    kb.journalBack();
    settle(kb);
    EXPECT_EQ(arrived.docs.last().inib, qs("k3j5x0aa11"));
    EXPECT_EQ(kb.journal().row(3).inib, QString());

    // A 200-character section is cut to 128 characters, the same limit splitSection applies.
    kb.selectSection(QString(200, QLatin1Char('s')));
    EXPECT_EQ(kb.currentSectionPath().size(), 128);
}

TEST(KnowledgeBase, ANewerRequestSupersedesAnOlderOneStillBeingRead)
{
    testsupport::WorkDir wd;
    // 3 << 20 is 3,145,728 bytes. The test expects only the small document to arrive, so the
    // result of the earlier read is dropped.
    wd.writeFile(QStringLiteral("base/p2p/big0000001.iba"), QByteArray(3 << 20, 'b'));
    wd.writeFile(QStringLiteral("base/p2p/small00001.iba"), "<p>small</p>");
    KnowledgeBase kb;
    Arrivals arrived(kb);
    EXPECT_TRUE(kb.openLink(qs("big0000001")));
    EXPECT_TRUE(kb.openLink(qs("small00001")));
    settle(kb);
    ASSERT_EQ(arrived.docs.size(), 1);
    EXPECT_EQ(arrived.docs[0].inib, qs("small00001"));
    EXPECT_EQ(kb.document().text, qs("<p>small</p>"));
}

// request takes an identifier and a file path. A missing file and a folder are both delivered
// through loaded with error text and no document text.
TEST(DocumentLoader, AFileThatCannotBeReadIsHandedOverWithItsError)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base/p2p/folder0001.iba")});
    DocumentLoader loader;
    QList<Document> docs;
    QObject::connect(&loader, &DocumentLoader::loaded, [&](const Document& d) { docs << d; });
    for (const char* file : {"base/p2p/gone000001.iba", "base/p2p/folder0001.iba"}) {
        // Each request is awaited separately, so docs.last() belongs to the file just requested.
        loader.request(qs("x"), qs(file));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.pending(); }, 30000));
        ASSERT_FALSE(docs.isEmpty());
        EXPECT_FALSE(docs.last().error.isEmpty()) << file;
        EXPECT_TRUE(docs.last().text.isEmpty());
    }
}

TEST(KnowledgeBase, ACategorySetsTheSectionAndTheAddressButKeepsTheList)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    KnowledgeBase kb;
    kb.openTable();
    kb.table().append(record("aaaaaaaaa1", "it.nrv", "ИТ"));
    kb.table().append(record("aaaaaaaaa2", "news.nrv", "Новость"));
    kb.selectSection(qs("nrv"));
    ASSERT_EQ(kb.list().rowCount(), 2);
    kb.selectCategory(qs("news"));
    EXPECT_EQ(kb.address(), qs("htap://news.nrv"));
    EXPECT_EQ(kb.currentSectionPath(), qs("news.nrv"));
    EXPECT_EQ(kb.list().rowCount(), 2);  // not refilled here
    kb.fillList();  // the next fill follows the category
    ASSERT_EQ(kb.list().rowCount(), 1);
    EXPECT_EQ(kb.list().rows()[0].inib, qs("aaaaaaaaa2"));
    kb.selectCategory(qs("nrv"));
    EXPECT_EQ(kb.address(), qs("htap://nrv"));
    kb.fillList();
    EXPECT_EQ(kb.list().rowCount(), 2);
}

TEST(InfoblockList, ModelInBothViewsThroughRefillDeleteAndAppend)
{
    testsupport::WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    KnowledgeBase kb;
    InfoblockListModel& model = kb.list();
    // The tester checks the model's invariants on every change below and fails the run at once on
    // a breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    kb.openTable();
    // Records with i not divisible by 3 (1, 2, 4, 5, 7 and 8) go to news.nrv. Records 3, 6 and 9
    // go to sci.nrv.
    for (int i = 1; i <= 9; ++i)
        kb.table().append(record(qPrintable(QStringLiteral("inib%1").arg(i, 6, 10, QLatin1Char('0'))),
                                 i % 3 ? "news.nrv" : "sci.nrv", qPrintable(QStringLiteral("Имя %1").arg(i))));
    EXPECT_EQ(model.rowCount(), 0);  // no address yet: nothing listed
    // Selecting a section fills the list: six news records across seven columns.
    kb.selectSection(qs("news.nrv"));
    ASSERT_EQ(model.rowCount(), 6);
    ASSERT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), qs("Название ИнфоБлока"));
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), qs("Размер"));
    EXPECT_EQ(model.index(1, 0).data().toString(), qs("Имя 2"));
    EXPECT_EQ(model.index(1, 1).data().toString(), qs("inib000002"));
    EXPECT_EQ(model.index(1, 2).data().toString(), InfoblockTable::dateText(qs("45393.50000")));
    // Row 1 is the second record. Column 5 gives 2, and RecNoRole gives its record number 2.
    EXPECT_EQ(model.index(1, 5).data().toInt(), 2);
    EXPECT_EQ(model.index(1, 3).data(InfoblockListModel::RecNoRole).toInt(), 2);

    // Deleting fills the list again without the record.
    kb.deleteRecord(4);
    // Deleting record 4 leaves 1, 2, 5, 7 and 8, so record 5 moves to row 2.
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(model.indexOfRecord(4).isValid());
    EXPECT_EQ(model.indexOfRecord(5).row(), 2);

    // A record appended by someone else arrives as an inserted row; the others stay in place.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    kb.table().append(record("inib000010", "world.news.nrv", "Принято"));
    // tableChanged compares the table with the listed rows. A new matching record becomes one
    // rowsInserted at the end, without a reset.
    kb.tableChanged();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.index(5, 1).data().toString(), qs("inib000010"));
    // A record replaced in place changes its row only.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Record 2 is renamed directly in the table. The change must come back as one dataChanged
    // limited to its row, row 1.
    kb.table().goTo(2);
    kb.table().dbf().SetFieldData(fName, qs("Новое имя"));
    kb.table().dbf().Post();
    kb.tableChanged();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(reset.count(), 0);

    // The compact view: names down three rows, then on in the next column; at least six columns.
    kb.setCompactView(true, 3);
    // Six names three to a column need two columns, but the compact view keeps at least six.
    // Column 0 holds records 1, 2 and 5, and column 1 holds 7, 8 and 10.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), qs("Инфоблок"));
    EXPECT_EQ(model.index(0, 1).data().toString(), qs("Имя 7"));
    EXPECT_EQ(model.index(2, 1).data(InfoblockListModel::InibRole).toString(), qs("inib000010"));
    // Cells past the last name hold no row, so rowAt returns nullptr.
    EXPECT_EQ(model.rowAt(model.index(0, 2)), nullptr);
    EXPECT_EQ(model.indexOfRecord(10), model.index(2, 1));
    // One name per column gives six columns for six names, which meets the minimum exactly.
    kb.setCompactView(true, 1);  // more names than six columns hold get more columns
    EXPECT_EQ(model.columnCount(), 6);
    kb.selectSection(qs("nrv"));
    // Under the root, records 1 to 10 without the deleted record 4 give nine names and nine
    // columns.
    EXPECT_EQ(model.columnCount(), 9);
    kb.deleteRecord(1);
    EXPECT_EQ(model.columnCount(), 8);
    // Packing keeps the eight names but renumbers them 1 to 8, so the last column now carries
    // record number 8.
    kb.packTable();
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.index(0, 7).data(InfoblockListModel::RecNoRole).toInt(), 8);  // numbers after the pack
    kb.setCompactView(false, 1);
    // The full view returns to one row per record and seven columns.
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.columnCount(), 7);

    // An empty table leaves the list as it was; an address without a path empties it.
    kb.setAddress(qs("htap://"));
    kb.fillList();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(Models, JournalAndRatingGridsShowTheirState)
{
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("base/p2p/jjjjjjjjj1.iba"), "<p>j</p>");
    KnowledgeBase kb;
    QAbstractItemModelTester journalTester(&kb.journalModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester ratingTester(&kb.rating(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy moved(&kb, &KnowledgeBase::journalMoved);
    // The journal model always shows 50 rows, filled or not.
    EXPECT_EQ(kb.journalModel().rowCount(), 50);
    EXPECT_EQ(kb.journalModel().headerData(2, Qt::Horizontal).toString(), qs("Время открытия"));
    kb.openLink(qs("jjjjjjjjj1"));
    EXPECT_EQ(kb.journalModel().index(0, 0).data().toString(), qs("jjjjjjjjj1"));
    EXPECT_EQ(kb.journalModel().index(0, 1).data().toString(), qs("***"));
    kb.journalForward();
    // Opening the link and moving forward give two journalMoved signals, the last one carrying
    // position 2.
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.last()[0].toInt(), 2);
    settle(kb);

    RatingModel& rating = kb.rating();
    // Two clicks on one cell and one on another. count takes the column first, so cell (row 3,
    // column 2) is count(2, 3).
    rating.click(rating.index(3, 2));
    rating.click(rating.index(3, 2));
    rating.click(rating.index(0, 0));
    EXPECT_EQ(rating.table().count(2, 3), 2);
    EXPECT_EQ(rating.index(3, 2).data(RatingModel::GreyRole).toInt(), 0);
    // Grey is 255 minus the rounded share of the highest count. The cell clicked twice gives 0
    // (black), an unclicked cell gives 255, and one click of two gives 255 - round(127.5) = 127.
    EXPECT_EQ(rating.index(0, 0).data(RatingModel::GreyRole).toInt(), 127);  // 255 - round(127.5), halves to even
    EXPECT_EQ(rating.index(5, 4).data(RatingModel::GreyRole).toInt(), 255);
    EXPECT_EQ(rating.headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), qs("актуально"));
}

// ---------------------------------------------------------------- starter base

TEST(StarterBase, BuildsTableCatalogueAndFilesFromTheSources)
{
    testsupport::WorkDir wd;
    // Builds the table, the catalogue and the infoblock files from the source folder into the work
    // folder, and returns the number of infoblocks.
    const int n = buildStarterBase(testsupport::sourcePath(QStringLiteral("data/knowledge")), wd.path());
    ASSERT_GE(n, 5);

    EchoCatalogue cat;
    const CatalogueLoad load = cat.load(QStringLiteral("base/echocat.dat"));
    EXPECT_EQ(load.ignoredBytes, 0);
    const auto tree = cat.buildTree();
    QStringList top;
    for (const auto& node : tree)
        top << node.path;
    for (const char* code : {"it", "news", "politic", "sci", "social", "art", "games", "misc"})
        EXPECT_TRUE(top.contains(qs(code) + qs(".nrv"))) << code;
    // Index 0 is the root node, which has no children of its own. Every other top-level section
    // must have subsections.
    for (size_t i = 1; i < tree.size(); ++i)
        EXPECT_FALSE(tree[i].children.empty()) << tree[i].path.toStdString();

    InfoblockTable t;
    t.openOrCreate();
    EXPECT_EQ(t.recordCount(), n);
    const ListFill all = t.list(splitSection(qs("nrv")));
    ASSERT_EQ(static_cast<int>(all.rows.size()), n);
    QStringList sectionPaths;
    // std::function lets the lambda call itself to walk every depth of the tree.
    std::function<void(const std::vector<CatalogueNode>&)> collect = [&](const std::vector<CatalogueNode>& nodes) {
        for (const auto& node : nodes) {
            sectionPaths << node.path;
            collect(node.children);
        }
    };
    collect(tree);
    // Each listed record is checked against its table row, its file and the links inside that
    // file.
    for (const ListRow& row : all.rows) {
        t.goTo(row.recNo);
        const InfoblockRecord rec = t.current();
        EXPECT_TRUE(sectionPaths.contains(rec.dir)) << rec.dir.toStdString();  // filed in a real section
        // In the starter base, each stored ID equals its record number.
        EXPECT_EQ(rec.id.toInt(), row.recNo);
        const QString path = resolveInfoblockFile(row.inib);
        ASSERT_FALSE(path.isEmpty()) << row.inib.toStdString();
        const QByteArray bytes = wd.readFile(path);
        // Files are written with CRLF line ends, matching the files the knowledge base reads.
        EXPECT_TRUE(bytes.contains("\r\n"));
        // Windows-1251 on disk: the title reads back from the file's bytes.
        const QString text = common::fromCp1251(bytes);
        EXPECT_TRUE(text.contains(rec.name)) << rec.name.toStdString();
        // Every link to another infoblock names one that exists.
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#][^\"]*)\""));
        // The pattern takes href values whose first character is neither a quote nor "#", so
        // in-page anchors are skipped. Image links are skipped below.
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.endsWith(QLatin1String(".png")))
                continue;
            EXPECT_FALSE(resolveInfoblockFile(target).isEmpty()) << target.toStdString();
        }
    }
}

TEST(StarterBase, MalformedSourcesAreRefusedWithTheLine)
{
    // Each catalogue line is a code and a name, indented two spaces per level. An odd indent, an
    // indented first line and a line without a name are each refused.
    EXPECT_THROW(parseCatalogueText(qs("it ИТ\n   odd Нечётный отступ\n")), common::Error);
    EXPECT_THROW(parseCatalogueText(qs("  orphan Без родителя\n")), common::Error);
    EXPECT_THROW(parseCatalogueText(qs("it\n")), common::Error);
    // An identifier containing "/" is refused, since it could not become a safe file name.
    EXPECT_THROW(parseInfoblockList(qs("BAD/ID | 2 | nrv | 2024-01-01 10:00 | x | y\n"), QString()), common::Error);
    const auto recs =
        parseCatalogueText(qs("# comment\nit ИТ\n  soft Программы\n    linux Linux\n  net Сети\nnews Новости\n"));
    ASSERT_EQ(recs.size(), 5u);
    // linux sits under soft, which sits under it, so its path runs up to the root.
    EXPECT_EQ(recs[2].sectionPath(), qs("linux.soft.it.nrv"));
    // net is the second child of the first top-level entry, so its numbers read 1, 2 and 0. news,
    // the second top-level entry, gets n1 = 2.
    EXPECT_EQ(EchoCatalogue::numbersText(recs[3]), qs("01/02/00"));
    EXPECT_EQ(recs[4].n1, 2);
}
