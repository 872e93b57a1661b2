// Searching the knowledge base: the words a document offers, the index kept in step with the
// infoblocks through saves, transfers and deletions, and the index as a cache that is built
// again whenever it is missing, broken or stale.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/texts.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/searchindex.h"
#include "knowledge/searchtext.h"
#include "tests/knowledge/knowledge_test_util.h"
#include "tests/support/workdir.h"

using namespace knowledge;

namespace {

// ---------------------------------------------------------------- texts

TEST(SearchText, PlainTextDropsMarkupAndDecodesReferences)
{
    const struct
    {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>Один <b>два</b></p><p>три</p>", "Один два три"},
        {"Ура<br>ль", "Ура ль"},  // a tag between letters parts the words
        {"&laquo;Урал&raquo; &amp; &#1046;&#x416; &nbsp;x&unknown; &", "«Урал» & ЖЖ x&unknown; &"},
        {"a<!-- скрыто <b> -->b", "ab"},
        {"<script>var секрет = 1;</script>до<style>p { цвет: red }</style>после", "до после"},
        {"<SCRIPT type=x>a</SCRIPT>b", "b"},
        {"пере\xc2\xadнос", "перенос"},  // a soft hyphen joins the word
        {"  много \n\t пробелов  ", "много пробелов"},
        {"<p unclosed", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainTextOfHtml(qs(c.html)), qs(c.text)) << c.html;
}

TEST(SearchText, TermsAreFoldedWordsAndTheQueryWantsThemAll)
{
    EXPECT_EQ(searchTerms(qs("  Ёлка, ЁЖ-и  <b> ёлка ")), (QStringList{qs("елка"), qs("еж"), qs("и"), qs("b")}));
    EXPECT_EQ(searchTerms(qs("\"*()^:-")), QStringList());
    EXPECT_EQ(indexQuery({qs("город"), qs("и")}), qs("\"город\"* AND \"и\""));
    EXPECT_EQ(indexQuery({}), QString());
}

TEST(SearchText, TheMatchPatternMarksWholeWordsAsTheIndexFindsThem)
{
    const QRegularExpression re = matchPattern(searchTerms(qs("ёлка и Город")));
    QStringList found;
    auto it = re.globalMatch(qs("Ёлка и елками; ёлки, ГОРОДА, пригород, и; иней"));
    while (it.hasNext())
        found << it.next().captured();
    EXPECT_EQ(found, (QStringList{qs("Ёлка"), qs("и"), qs("елками"), qs("ГОРОДА"), qs("и")}));
    EXPECT_FALSE(matchPattern({}).isValid() && !matchPattern({}).pattern().isEmpty());
}

TEST(SearchText, TheFragmentIsCutAtWordsAroundTheFirstMatch)
{
    const QRegularExpression re = matchPattern(searchTerms(qs("маяк")));
    const QString longText =
        QStringList(40, qs("слово")).join(u' ') + qs(" стоит маяк на мысе ") + QStringList(40, qs("далее")).join(u' ');
    const QString f = fragmentAround(longText, re, 60);
    EXPECT_TRUE(f.startsWith(QChar(0x2026)) && f.endsWith(QChar(0x2026))) << f.toStdString();
    EXPECT_TRUE(f.contains(qs("стоит \x02маяк\x03 на мысе"))) << f.toStdString();
    // Whole words at both cuts.
    EXPECT_TRUE(f.startsWith(qs("…слово ")) && f.endsWith(qs(" далее…"))) << f.toStdString();
    EXPECT_LE(f.size(), 70);
    EXPECT_EQ(fragmentAround(qs("Маяки у моря"), re), qs("\x02Маяки\x03 у моря"));
    // Words found in the name only: the text's beginning, unmarked.
    EXPECT_EQ(fragmentAround(qs("Начало текста без него"), re, 12), qs("Начало…"));
    EXPECT_EQ(fragmentAround(QString(), re), QString());
}

// ---------------------------------------------------------------- the base and its index

class SearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wd.makeDirs({QStringLiteral("base/p2p"), QStringLiteral("baseib")});
        start();
    }

    void start()
    {
        kb = std::make_unique<KnowledgeBase>(clock);
        kb->openTable();
        kb->selectSection(qs("nrv"));
    }

    // A record and its file; `folder` "baseib/" for one received from the network.
    int add(const char* inib, const char* name, const char* html, const char* tags = "", const char* dir = "news.nrv",
            const char* folder = "base/p2p/")
    {
        InfoblockRecord r;
        r.id = QStringLiteral("1");
        r.inib = qs(inib);
        r.dir = qs(dir);
        r.name = qs(name);
        r.tags = qs(tags);
        r.dateTimeCr = r.dateTimeUpd = QStringLiteral("45000.25000");
        wd.writeFile(qs(folder) + qs(inib) + QStringLiteral(".iba"), common::toCp1251(qs(html)));
        return kb->table().append(r);
    }

    // Hands the table to the index and waits until it has taken it in.
    void index()
    {
        kb->updateSearchIndex();
        settle();
    }
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->searchIndex().busy(); }, 60000));
        ASSERT_EQ(kb->searchIndex().problem(), QString());
    }

    // The identifiers the query lists, best first.
    QStringList found(const char* query)
    {
        kb->search(qs(query));
        QStringList inibs;
        for (const ListRow& r : kb->list().rows())
            inibs << r.inib;
        return inibs;
    }

    QByteArray tableBytes() const { return wd.readFile(QStringLiteral("base/baseib.dbf")); }

    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0))};
    std::unique_ptr<KnowledgeBase> kb;
};

TEST_F(SearchTest, WordsMatchInAnyCaseWithYoAsYeButNeverInTheMarkup)
{
    add("i1", "Ёлочные игрушки", "<p>Стеклянные <b>ШАРЫ</b> и гирлянды</p>");
    add("i2", "Уральский хребет", "<p class=\"bold\">Горы <i>Урала</i> &laquo;Каменный пояс&raquo;</p>",
        "горы, география");
    add("i3", "Hello World", "<h1>Mixed CASE latin</h1><script>var ёлка;</script>");
    index();
    const struct
    {
        const char* query;
        QStringList inibs;
    } cases[] = {
        {"ёлочные", {qs("i1")}},
        {"ЕЛОЧНЫЕ", {qs("i1")}},
        {"шары", {qs("i1")}},
        {"Шар", {qs("i1")}},  // the start of a word finds the word
        {"урал", {qs("i2")}},
        {"каменный пояс", {qs("i2")}},
        {"пояс каменный", {qs("i2")}},
        {"каменный шары", {}},  // every word must be there
        {"горы", {qs("i2")}},
        {"география", {qs("i2")}},  // tags
        {"news", {qs("i1"), qs("i2"), qs("i3")}},  // the section
        {"mixed case", {qs("i3")}},
        {"HELLO", {qs("i3")}},
        {"<b>", {}},
        {"bold", {}},  // an attribute is no text
        {"class", {}},
        {"i", {}},  // the tag name <i>, never a word of these documents
        {"laquo", {}},
        {"елка", {}},  // inside a script
    };
    for (const auto& c : cases) {
        QStringList inibs = found(c.query);
        inibs.sort();  // the order is the next test's
        EXPECT_EQ(inibs, c.inibs) << c.query;
    }
}

TEST_F(SearchTest, ResultsComeBestFirstWithTheirFragment)
{
    add("body", "Заметки", "<p>Здесь мимоходом упомянут вулкан среди прочего текста.</p>");
    add("name", "Вулкан Ключевская сопка", "<p>Высочайший действующий вулкан Евразии.</p>");
    add("tags", "Камчатка", "<p>Полуостров.</p>", "вулкан");
    index();
    EXPECT_EQ(found("вулкан"), (QStringList{qs("name"), qs("tags"), qs("body")}));
    EXPECT_TRUE(kb->isSearching());
    EXPECT_EQ(kb->searchStatus(), qs("Найдено: 3"));
    const ListRow& body = kb->list().rows()[2];
    EXPECT_TRUE(body.fragment.contains(qs("\x02вулкан\x03"))) << body.fragment.toStdString();
    // The list shows the fragment in its last column, without the marks.
    const QModelIndex last = kb->list().index(2, InfoblockListModel::kColumns - 1);
    EXPECT_TRUE(last.data().toString().contains(qs("упомянут вулкан среди")));
    // The tooltip shows the match in bold.
    EXPECT_TRUE(last.data(Qt::ToolTipRole).toString().contains(qs("упомянут <b>вулкан</b> среди")));
    EXPECT_EQ(kb->list().headerData(InfoblockListModel::kColumns - 1, Qt::Horizontal).toString(), qs("Найдено"));

    // Choosing a section ends the search and lists the section again.
    kb->selectSection(qs("nrv"));
    EXPECT_FALSE(kb->isSearching());
    EXPECT_EQ(kb->list().rows().size(), 3u);
    EXPECT_EQ(kb->list().headerData(InfoblockListModel::kColumns - 1, Qt::Horizontal).toString(), qs("Размер"));
    // So does a query without words; "?" in the address bar searches.
    kb->setAddress(qs("?сопка"));
    kb->openAddress();
    EXPECT_EQ(kb->list().rows().size(), 1u);
    kb->search(qs("  \"*"));
    EXPECT_FALSE(kb->isSearching());
    EXPECT_EQ(kb->address(), qs("htap://nrv"));
    EXPECT_EQ(kb->list().rows().size(), 3u);
}

TEST_F(SearchTest, AMatchDeepInALongTextGetsItsFragmentToo)
{
    const std::string filler = QStringList(2000, qs("вода")).join(u' ').toStdString();
    add("deep", "Длинный", ("<p>" + filler + " на дне лежит жемчуг, и только</p>").c_str());
    index();
    ASSERT_EQ(found("жемчуг"), QStringList{qs("deep")});
    EXPECT_TRUE(kb->list().rows()[0].fragment.contains(qs("лежит \x02жемчуг\x03, и только")))
        << kb->list().rows()[0].fragment.toStdString();
}

TEST_F(SearchTest, SavedReceivedAndDeletedInfoblocksShowInTheResults)
{
    add("old", "Старый", "<p>Прежний текст про маяк</p>");
    index();
    ASSERT_EQ(found("маяк"), QStringList{qs("old")});

    // Received: a transfer appends a record and the window tells the base which one.
    const int received = add("recv", "Маяк на мысе", "<p>Пришёл по сети</p>", "", "news.nrv", "baseib/");
    kb->tableChanged(qs("recv"));
    settle();
    EXPECT_EQ(found("маяк"), (QStringList{qs("recv"), qs("old")}));
    // A new version of a received infoblock replaces its record, wherever it stands.
    add("later", "Другой", "<p>Ещё один</p>", "", "news.nrv", "baseib/");
    kb->tableChanged(qs("later"));
    InfoblockRecord r;
    r.inib = qs("recv");
    r.dir = qs("news.nrv");
    r.name = qs("Маяк на мысе, версия 2");
    r.dateTimeCr = QStringLiteral("45000.25000");
    r.dateTimeUpd = QStringLiteral("45001.25000");
    kb->table().replace(received, r);
    wd.writeFile(QStringLiteral("baseib/recv.iba"), common::toCp1251(qs("<p>Пришёл по сети снова, с прожектором</p>")));
    kb->tableChanged(qs("recv"));
    settle();
    EXPECT_EQ(found("прожектор"), QStringList{qs("recv")});
    EXPECT_EQ(found("версия"), QStringList{qs("recv")});
    EXPECT_EQ(found("ещё"), QStringList{qs("later")});
    // A change the window could not name: every infoblock is looked at.
    wd.writeFile(QStringLiteral("baseib/later.iba"), common::toCp1251(qs("<p>Тихо заменён</p>")));
    kb->tableChanged();
    settle();
    EXPECT_EQ(found("тихо"), QStringList{qs("later")});

    // Saved: an edit of the old one changes its words; the new words find it, the old ones no more.
    kb->search(QString());
    const ListRow* row = nullptr;
    for (const ListRow& r : kb->list().rows())
        if (r.inib == qs("old"))
            row = &r;
    ASSERT_NE(row, nullptr);
    EditSession& session = kb->editor();
    ASSERT_TRUE(session.startEdit(*row));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->documentPending(); }, 30000));
    session.documentTaken(kb->document());
    session.continueEditing();
    InfoblockProperties p;
    p.dir = qs("news.nrv");
    p.name = qs("Старый");
    p.type = 4;
    p.copyright = qs("no copyright");
    p.access = qs("full access");
    session.save(qs("<p>Новый текст про ветряк</p>"), p);
    settle();
    EXPECT_EQ(found("маяк"), QStringList{qs("recv")});
    EXPECT_EQ(found("ветряк"), QStringList{qs("old")});

    // Deleted: gone from the results at once, while the index has yet to drop it.
    kb->deleteRecord(received);
    EXPECT_EQ(found("маяк"), QStringList());
    settle();
    EXPECT_EQ(found("маяк"), QStringList());
    EXPECT_EQ(found("сети"), QStringList());
}

TEST_F(SearchTest, TheIndexCatchesUpWithChangesMadeWhileTheProgramWasClosed)
{
    add("a", "Первый", "<p>слово альфа</p>");
    add("b", "Второй", "<p>слово бета</p>");
    index();
    ASSERT_EQ(found("слово").size(), 2);
    kb.reset();
    // Meanwhile a file changed and a record was deleted.
    wd.writeFile(QStringLiteral("base/p2p/a.iba"), common::toCp1251(qs("<p>слово гамма, и подлиннее</p>")));
    start();
    kb->deleteRecord(2);
    settle();
    EXPECT_EQ(found("гамма"), QStringList{qs("a")});
    EXPECT_EQ(found("альфа"), QStringList());
    EXPECT_EQ(found("бета"), QStringList());
}

TEST_F(SearchTest, AMissingBrokenOrForeignIndexIsBuiltAgainAndNothingElseChanges)
{
    add("a", "Первый", "<p>слово альфа</p>");
    add("b", "Второй", "<p>слово бета</p>");
    index();
    const QString path = SearchIndex::defaultPath();
    ASSERT_TRUE(QFile::exists(path));
    const struct
    {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"missing", [&] { QFile::remove(path); }},
        {"not a database", [&] { wd.writeFile(path, QByteArray(8192, 'x')); }},
        {"another layout",
         [&] {
             SearchIndex other(path);
             ASSERT_TRUE(other.open());
             other.close();
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             // The layout mark written by this version, put out of step.
             const qsizetype at = bytes.indexOf("layout");
             ASSERT_GE(at, 0);
             bytes[at] = 'L';
             f.seek(0);
             f.write(bytes);
         }},
        {"a torn file",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() / 2));
         }},
    };
    const QByteArray table = tableBytes();
    const QByteArray fileA = wd.readFile(QStringLiteral("base/p2p/a.iba"));
    for (const auto& c : cases) {
        kb.reset();
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        c.spoil();
        start();
        settle();
        EXPECT_EQ(found("слово").size(), 2) << c.what;
        EXPECT_EQ(found("бета"), QStringList{qs("b")}) << c.what;
        EXPECT_EQ(tableBytes(), table) << c.what;
        EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/a.iba")), fileA) << c.what;
    }
}

TEST_F(SearchTest, AnIndexBrokenWhileInUseIsBuiltAgainFromTheInfoblocks)
{
    add("a", "Первый", "<p>слово альфа</p>");
    index();
    ASSERT_EQ(found("альфа"), QStringList{qs("a")});
    // Another program overwrites the file under the open connections.
    QFile f(SearchIndex::defaultPath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(QByteArray(static_cast<int>(f.size()), '\0'));
    f.close();
    add("b", "Второй", "<p>слово бета</p>");
    kb->tableChanged();
    settle();
    // Whatever a query met on the way, the rebuilt index answers in full.
    found("слово");
    settle();
    EXPECT_EQ(found("слово").size(), 2);
    EXPECT_EQ(found("альфа"), QStringList{qs("a")});
}

}  // namespace
