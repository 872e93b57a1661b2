// The editing session without widgets: its states, saving into the table and the file as one, the
// publish bytes, and a receiving terminal taking what was published.
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/errors.h"
#include "common/guard.h"
#include "common/texts.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"
#include "tests/knowledge/knowledge_test_util.h"
#include "tests/support/workdir.h"

using namespace knowledge;

namespace {

// 1 June 2024 12:00 is day serial 45444.5.
const QDateTime kNoon(QDate(2024, 6, 1), QTime(12, 0));

// Runs f and returns the text of the first std::exception it throws, or an empty string when
// nothing is thrown, so tests can match on error wording.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return common::errorText(e);
    }
    return {};
}

// A KnowledgeBase over an empty working folder with the fixed noon clock, showing section nrv. The
// session is the base's own editor, and typed stands in for whether the user has typed since the
// last document.
class EditSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wd.makeDirs({QStringLiteral("base/p2p"), QStringLiteral("baseib")});
        kb.openTable();
        kb.selectSection(qs("nrv"));
        // What the tab does with every document that arrives.
        QObject::connect(&kb, &KnowledgeBase::documentArrived, [this](const Document& d) {
            if (session().takesDocument(d, typed))
                session().documentTaken(d);
        });
    }

    EditSession& session() { return kb.editor(); }

    // A record and its file, as an earlier save or a transfer left them.
    int existing(const char* inib, const char* name, const QByteArray& file, const char* folder = "base/p2p/")
    {
        InfoblockRecord r;
        r.id = QStringLiteral("1");
        r.inib = qs(inib);
        r.typeIB = QStringLiteral("2");
        r.dir = qs("news.nrv");
        r.name = qs(name);
        r.copyright = qs("(c) автор");
        r.dateTimeCr = QStringLiteral("45000.25000");
        r.dateTimeUpd = QStringLiteral("45001.25000");
        r.version = QStringLiteral("3");
        r.url = qs("http://example.org");
        r.tags = qs("теги");
        r.access = qs("full access");
        r.marks = qs("m1");
        r.hash = qs("h1");
        const int recNo = kb.table().append(r);
        wd.writeFile(qs(folder) + qs(inib) + QStringLiteral(".iba"), file);
        kb.fillList();
        return recNo;
    }

    const ListRow& row(const char* inib)
    {
        for (const ListRow& r : kb.list().rows())
            if (r.inib == qs(inib))
                return r;
        // A static blank row keeps the returned reference valid when nothing matches; ADD_FAILURE
        // fails the test but lets it run on.
        static const ListRow none;
        ADD_FAILURE() << "no row " << inib;
        return none;
    }

    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !kb.documentPending(); }, 30000));
    }

    // Edit button, the row's document, "Продолжить редактирование".
    void edit(const char* inib)
    {
        // startEdit asks the question and requests the row's document; waiting for it before
        // continuing makes the editor text the row's own.
        ASSERT_TRUE(session().startEdit(row(inib)));
        settle();
        session().continueEditing();
        ASSERT_EQ(session().state(), EditState::Editing);
    }

    InfoblockRecord record(int recNo)
    {
        kb.table().goTo(recNo);
        return kb.table().current();
    }

    InfoblockProperties fields(const char* name, const QString& dir = qs("news.nrv"))
    {
        InfoblockProperties p;
        p.dir = dir;
        p.name = qs(name);
        // Type 4 and non-empty tags, so tests can tell a local save, which writes the type but
        // leaves tags alone, from a publish, which carries them.
        p.type = 4;
        p.copyright = qs("no copyright");
        p.tags = qs("первый, второй");
        p.access = qs("full access");
        return p;
    }

    testsupport::WorkDir wd;
    common::FixedClock clock{kNoon};
    KnowledgeBase kb{clock};
    bool typed = false;
};

}  // namespace

// ---------------------------------------------------------------- texts

TEST(EditSessionTexts, PublishHeaderCarriesTheFieldsInPublishOrder)
{
    EditedInfoblock e;
    e.EditId = 12;
    e.EditInib = qs("k3j5x0aa11");
    e.EditType = 4;
    e.EditDir = qs("news.nrv");
    e.EditName = qs("Имя");
    e.EditCopyright = qs("no copyright");
    e.EditCreated = 45444.5;
    e.EditUpdated = 45445.25;
    e.EditTags = qs("a, b");
    e.EditAccess = qs("full access");
    // No type or version; marks and hash at the end; the empty URL leaves "##".
    EXPECT_EQ(EditSession::publishHeader(e, 345),
              qs("infoblock#12#k3j5x0aa11#345#1#1#news.nrv#Имя#no copyright#45444.50000#45445.25000##a, "
                 "b#full access#none#none#"));

    // A "#" inside a text would shift the fields after it; a record number the ID field cannot
    // hold is left out as it is in the table.
    e.EditName = qs("C# и #");
    e.EditId = 10000;
    // ID 10000 would need five characters, so the ID piece comes out empty; each "#" in the name
    // becomes "?", which keeps the count at 17 pieces.
    const QStringList pieces = EditSession::publishHeader(e, 0).split(QLatin1Char('#'));
    ASSERT_EQ(pieces.size(), 17);  // 16 "#" and nothing after the last
    EXPECT_EQ(pieces[1], QString());
    EXPECT_EQ(pieces[7], qs("C? и ?"));
}

TEST(EditSessionTexts, FileBytesAreWindows1251LinesEndingInCrLf)
{
    const struct
    {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"", ""},
        {"<p>a</p>", "<p>a</p>\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"\n", "\r\n"},
        {"Ж", "\xC6\r\n"},
    };
    // LF and CRLF both become CRLF, a missing final line end is added, an empty text stays empty,
    // and each character is one Windows-1251 byte.
    for (const auto& c : cases)
        EXPECT_EQ(EditSession::fileBytes(qs(c.text)), c.bytes) << c.text;
    EXPECT_EQ(EditSession::panelTime(kNoon), qs("01.06.24-12:00"));
    // Accepts a comma as the decimal mark and leading blanks; text that is no number reads as 0.
    EXPECT_EQ(EditSession::storedSerial(qs(" 45000,25000")), 45000.25);
    EXPECT_EQ(EditSession::storedSerial(qs("x")), 0.0);
}

// ---------------------------------------------------------------- saving

TEST_F(EditSessionTest, ANewInfoblockSavedTwiceIsOneRecordAppendedThenUpdated)
{
    const InfoblockProperties p0 = session().startNew();
    EXPECT_EQ(session().state(), EditState::Creating);
    EXPECT_TRUE(session().NewMode());
    EXPECT_TRUE(session().saveEnabled());
    EXPECT_TRUE(kb.list().hasNewRow());
    EXPECT_EQ(p0.dir, qs("nrv"));
    EXPECT_EQ(p0.name, qs("Новый_Инфоблок"));
    EXPECT_EQ(p0.copyright, qs("no copyright"));
    EXPECT_EQ(p0.created, qs("01.06.24-12:00"));

    QSignalSpy saved(&session(), &EditSession::saved);
    InfoblockProperties p = fields("Первый");
    // 70 characters for the section; the stored one is cut to 64.
    p.dir = QString(70, QLatin1Char('d'));
    session().save(qs("<p>Привет</p>\n"), p);
    ASSERT_EQ(kb.table().recordCount(), 1);
    InfoblockRecord r = record(1);
    const QString inib = r.inib;
    EXPECT_EQ(inib.size(), 10);
    EXPECT_EQ(r.id, qs("1"));
    EXPECT_EQ(r.typeIB, qs("4"));
    EXPECT_EQ(r.creater, qs("1"));
    EXPECT_EQ(r.editor, qs("1"));
    EXPECT_EQ(r.dir, QString(64, QLatin1Char('d')));
    EXPECT_EQ(r.name, qs("Первый"));
    EXPECT_EQ(r.dateTimeCr, qs("45444.50000"));
    EXPECT_EQ(r.dateTimeUpd, qs("45444.50000"));
    EXPECT_EQ(r.tags, QString());  // a local save leaves fields 11..16 alone
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/") + inib + QStringLiteral(".iba")),
              common::toCp1251(qs("<p>Привет</p>\r\n")));
    EXPECT_EQ(session().state(), EditState::Editing);
    EXPECT_FALSE(session().NewMode());
    EXPECT_FALSE(kb.list().hasNewRow());
    EXPECT_EQ(session().edited().EditId, 1);
    EXPECT_EQ(session().edited().EditInib, inib);
    // The session keeps the creation time, so the next save and a publish reuse it.
    EXPECT_EQ(session().edited().EditCreated, 45444.5);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0][0].toInt(), 1);
    EXPECT_TRUE(kb.list().rows().empty());  // "ddd…" is no section below nrv

    clock.advanceSecs(3600);
    // One hour later, so the update time becomes 45444.5 + 1/24 = 45444.54167; the creation time
    // stays.
    session().save(qs("<p>Второй</p>"), fields("Первый, исправлено"));
    ASSERT_EQ(kb.table().recordCount(), 1);
    r = record(1);
    EXPECT_EQ(r.inib, inib);
    EXPECT_EQ(r.name, qs("Первый, исправлено"));
    EXPECT_EQ(r.dateTimeCr, qs("45444.50000"));
    EXPECT_EQ(r.dateTimeUpd, qs("45444.54167"));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/") + inib + QStringLiteral(".iba")),
              "<p>\xC2\xF2\xEE\xF0\xEE\xE9</p>\r\n");
    EXPECT_EQ(saved.size(), 2);
    // The second save's section news.nrv lies below nrv, so the list now shows its one row.
    ASSERT_EQ(kb.list().rows().size(), 1u);  // the list follows the save
    EXPECT_EQ(kb.list().rows()[0].name, qs("Первый, исправлено"));
}

TEST_F(EditSessionTest, SavingAnExistingInfoblockKeepsItsCreationAndWhatTheNetworkBrought)
{
    // A record ahead of the edited one, so the edited record is number 2 and a save into the wrong
    // record would show up on record 1.
    existing("recv000001", "Другой", "<p>другой</p>\r\n");
    const int recNo = existing("abcdefghij", "Старое имя", "<p>old</p>\r\n");
    edit("abcdefghij");
    kb.table().goTo(1);  // the table may stand elsewhere; the session keeps its record
    session().save(qs("<p>new</p>"), fields("Новое имя"));
    const InfoblockRecord r = record(recNo);
    EXPECT_EQ(r.name, qs("Новое имя"));
    // The ID field is rewritten to the record number.
    EXPECT_EQ(r.id, QString::number(recNo));
    EXPECT_EQ(r.dateTimeCr, qs("45000.25000"));
    EXPECT_EQ(r.dateTimeUpd, qs("45444.50000"));
    // Version, URL, marks and hash, which a transfer may have brought, come through the save
    // unchanged.
    EXPECT_EQ(r.version, qs("3"));
    EXPECT_EQ(r.url, qs("http://example.org"));
    EXPECT_EQ(r.marks, qs("m1"));
    EXPECT_EQ(r.hash, qs("h1"));
    EXPECT_EQ(record(1).name, qs("Другой"));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/abcdefghij.iba")), "<p>new</p>\r\n");
    // The publish of an infoblock opened from the list carries its creation time from the table.
    EXPECT_EQ(session().edited().EditCreated, 45000.25);
    EXPECT_FALSE(session().editDown());
}

TEST_F(EditSessionTest, ATextThatIsNotTheWholeDocumentIsNeverSaved)
{
    const int recNo = existing("abcdefghij", "Большой", "<p>whole</p>\r\n");
    edit("abcdefghij");
    Document cut;
    cut.inib = qs("abcdefghij");
    cut.cut = true;
    // 1 MiB shown out of 6 MiB; the error names both sizes, and neither the file nor the record
    // changes.
    cut.shownBytes = 1048576;
    cut.totalBytes = 6291456;
    session().documentTaken(cut);
    const QString error = errorOf([this] { session().save(qs("<p>wh"), fields("x")); });
    EXPECT_TRUE(error.contains(qs("1048576 из 6291456"))) << error.toStdString();
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/abcdefghij.iba")), "<p>whole</p>\r\n");
    EXPECT_EQ(record(recNo).name, qs("Большой"));

    // Nor is a text that is still another infoblock's.
    existing("zzzzzzzzzz", "Ещё", "<p>z</p>\r\n");
    Document other;
    other.inib = qs("abcdefghij");
    // Another infoblock's document taken into the text, then editing starts on zzzzzzzzzz. With
    // typed set, zzzzzzzzzz's own document is refused, so the text still belongs to another
    // infoblock and the save is refused as not yet loaded.
    session().documentTaken(other);
    ASSERT_TRUE(session().startEdit(row("zzzzzzzzzz")));
    session().continueEditing();
    typed = true;  // typed into before its own document came: that one does not replace the text
    settle();
    EXPECT_TRUE(errorOf([this] { session().save(qs("x"), fields("x")); }).contains(qs("ещё не загружен")));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/zzzzzzzzzz.iba")), "<p>z</p>\r\n");
}

TEST_F(EditSessionTest, AFailedSaveLeavesFileAndRecordAsTheyWere)
{
    // "base/p2p" is a file: no infoblock file can be written, also for root.
    QDir(QStringLiteral("base/p2p")).removeRecursively();
    wd.writeFile(QStringLiteral("base/p2p"), "not a folder");
    // The received record's file lives in baseib/, which still works; only base/p2p is broken.
    const int recNo = existing("recv000001", "Принятый", "<p>received</p>\r\n", "baseib/");
    const QByteArray table = wd.readFile(QStringLiteral("base/baseib.dbf"));

    session().startNew();
    EXPECT_TRUE(
        errorOf([this] { session().save(qs("<p>new</p>"), fields("Новый")); }).startsWith(qs("Инфоблок не сохранён")));
    // The failed first save keeps Creating, so the typed text can be saved again once the folder
    // is fixed.
    EXPECT_EQ(session().state(), EditState::Creating);  // nothing lost: try again elsewhere
    EXPECT_EQ(kb.table().recordCount(), 1);

    edit("recv000001");
    EXPECT_FALSE(errorOf([this] { session().save(qs("<p>edited</p>"), fields("Изменён")); }).isEmpty());
    // The record change was dropped, not left pending, so no later write can store it.
    EXPECT_FALSE(kb.table().dbf().Modified());
    kb.table().goTo(recNo);  // a navigation has nothing left to write
    EXPECT_EQ(record(recNo).name, qs("Принятый"));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/baseib.dbf")), table);
    EXPECT_EQ(wd.readFile(QStringLiteral("baseib/recv000001.iba")), "<p>received</p>\r\n");
}

TEST_F(EditSessionTest, TheTableStoresAllOrNothing)
{
    existing("abcdefghij", "Есть", "x");
    const QByteArray before = wd.readFile(QStringLiteral("base/baseib.dbf"));
    InfoblockRecord tooLong;
    tooLong.inib = qs("kkkkkkkkkk");
    tooLong.name = QString(129, QLatin1Char('n'));
    InfoblockRecord tooWide = tooLong;
    tooWide.name.clear();
    tooWide.id = QStringLiteral("10000");
    for (const InfoblockRecord& r : {tooLong, tooWide}) {
        // A 129-character name and a five-character ID each fail the table's size check; storing
        // them throws for record 0 and for the existing record 1 alike, and the table file stays
        // byte for byte.
        EXPECT_FALSE(InfoblockTable::misfit(r).isEmpty());
        EXPECT_THROW(kb.table().store(0, r), common::Error);
        EXPECT_THROW(kb.table().store(1, r), common::Error);
    }
    EXPECT_EQ(kb.table().recordCount(), 1);
    EXPECT_FALSE(kb.table().dbf().Modified());
    EXPECT_EQ(wd.readFile(QStringLiteral("base/baseib.dbf")), before);
}

// ---------------------------------------------------------------- states

TEST_F(EditSessionTest, EditingAsksFirstAndTheAnswersLeadBackOrOut)
{
    existing("aaaaaaaaaa", "A", "<p>a</p>\r\n");
    existing("bbbbbbbbbb", "B", "<p>b</p>\r\n");
    // A blank row names no infoblock: startEdit refuses and the session stays in Viewing, which
    // never asks.
    EXPECT_FALSE(session().startEdit(ListRow{}));  // a row that names nothing
    EXPECT_EQ(session().state(), EditState::Viewing);
    EXPECT_FALSE(session().asksBeforeLeaving(true));

    ASSERT_TRUE(session().startEdit(row("aaaaaaaaaa")));
    EXPECT_EQ(session().state(), EditState::Question);
    EXPECT_TRUE(session().editDown());
    EXPECT_TRUE(session().saveEnabled());
    // Save is offered while the question is open, but the editor stays read-only until the answer
    // is "continue".
    EXPECT_FALSE(session().writable());
    settle();
    EXPECT_EQ(kb.openedInib(), qs("aaaaaaaaaa"));  // the row's own text was asked for
    session().continueEditing();
    EXPECT_EQ(session().state(), EditState::Editing);
    EXPECT_TRUE(session().writable());
    EXPECT_TRUE(session().asksBeforeLeaving(false));  // the edit button is down

    session().ask(row("bbbbbbbbbb"));
    EXPECT_EQ(session().state(), EditState::Question);
    session().continueEditing();
    EXPECT_EQ(session().state(), EditState::Editing);
    // Continuing after asking about row b keeps a as the target.
    EXPECT_EQ(session().targetInib(), qs("aaaaaaaaaa"));

    session().ask(row("bbbbbbbbbb"));
    session().leave();
    EXPECT_EQ(session().state(), EditState::Viewing);
    EXPECT_FALSE(session().editDown());
    EXPECT_FALSE(session().saveEnabled());
    // The row the question was asked about is kept, so leaving can open it.
    EXPECT_EQ(session().questionRow().inib, qs("bbbbbbbbbb"));

    // Creating asks only once something was typed; "continue" goes back to creating.
    session().startNew();
    EXPECT_FALSE(session().asksBeforeLeaving(false));
    EXPECT_TRUE(session().asksBeforeLeaving(true));
    session().ask(row("aaaaaaaaaa"));
    session().continueEditing();
    EXPECT_EQ(session().state(), EditState::Creating);
    EXPECT_TRUE(session().NewMode());
}

TEST_F(EditSessionTest, DocumentsReplaceTheTextOnlyWhileViewingOrForTheEditedOne)
{
    existing("aaaaaaaaaa", "A", "a");
    Document a;
    a.inib = qs("aaaaaaaaaa");
    Document b;
    b.inib = qs("bbbbbbbbbb");
    // While viewing, any document replaces the text, typed or not.
    EXPECT_TRUE(session().takesDocument(b, true));
    session().startNew();
    // While creating, no document replaces the draft.
    EXPECT_FALSE(session().takesDocument(a, false));
    ASSERT_TRUE(session().startEdit(row("aaaaaaaaaa")));
    settle();
    session().continueEditing();
    // While editing, only the edited infoblock's document is taken, and only while nothing has
    // been typed.
    EXPECT_TRUE(session().takesDocument(a, false));
    EXPECT_FALSE(session().takesDocument(a, true));
    EXPECT_FALSE(session().takesDocument(b, false));
}

TEST_F(EditSessionTest, TheLinkGoesToTheInfoblockLastShownAndOpensFromADocument)
{
    EXPECT_EQ(session().linkToLastRead(), QString());
    existing("abcdefghij", "Tom & Jerry <1>", "<p>t</p>\r\n");
    kb.openListed(row("abcdefghij"));
    settle();
    const QString link = session().linkToLastRead();
    // The name is HTML-escaped: & < > become &amp; &lt; &gt;.
    EXPECT_EQ(link, qs("<a href=\"htap://abcdefghij#nrv\">Tom &amp; Jerry &lt;1&gt;</a>"));
    EXPECT_TRUE(kb.openLink(qs("htap://abcdefghij#nrv")));
    // The link opens with its section and without it; an unknown inib fails.
    EXPECT_TRUE(kb.openLink(qs("htap://abcdefghij")));
    EXPECT_FALSE(kb.openLink(qs("htap://nosuchfile#nrv")));
    settle();
    // The opened infoblock is recorded in the journal's first row.
    EXPECT_EQ(kb.journal().row(1).inib, qs("abcdefghij"));
}

// ---------------------------------------------------------------- publishing

TEST_F(EditSessionTest, PublishingSavesThenSendsTheHeaderAndExactlyTheFilesBytes)
{
    existing("abcdefghij", "Старое", "<p>old</p>\r\n");
    edit("abcdefghij");
    InfoblockProperties p = fields("Опубликованный");
    p.url.clear();
    // Publish saves first and returns the bytes to send: the header, then the file exactly as
    // written.
    const QByteArray bytes = session().publish(qs("<html><body><p>Текст</p></body></html>\n"), p);
    const QByteArray file = wd.readFile(QStringLiteral("base/p2p/abcdefghij.iba"));
    const QByteArray header = common::toCp1251(EditSession::publishHeader(session().edited(), file.size()));
    ASSERT_EQ(bytes, header + file);
    // The creation time comes from the table for an infoblock that was only edited.
    EXPECT_TRUE(header.contains("#45000.25000#")) << header.constData();
    EXPECT_TRUE(header.contains(common::toCp1251(qs("##первый"))));  // the empty URL
}

TEST_F(EditSessionTest, NothingIsPublishedWhenTheSaveFails)
{
    existing("abcdefghij", "A", "<p>a</p>\r\n");
    edit("abcdefghij");
    Document cut;
    cut.inib = qs("abcdefghij");
    cut.cut = true;
    // A cut document makes the save inside publish throw, so no bytes are returned at all.
    session().documentTaken(cut);
    EXPECT_THROW(session().publish(qs("<p>a"), fields("A")), common::Error);
}
