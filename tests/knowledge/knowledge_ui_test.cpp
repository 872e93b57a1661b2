// The knowledge-base tab, the catalogue editor, the section chooser and the search, driven through their widgets.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "common/clock.h"
#include "common/documentprefix.h"
#include "common/guard.h"
#include "common/texts.h"
#include "dbf/tdbf.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/starterbase.h"
#include "knowledge/ui/direditform.h"
#include "knowledge/ui/knowledgetab.h"
#include "knowledge/ui/selecho.h"
#include "platform/runmarker.h"
#include "tests/knowledge/knowledge_test_util.h"
#include "tests/knowledge/tab_test_util.h"
#include "tests/support/keys.h"
#include "tests/support/workdir.h"

using knowledge::KnowledgeBase;
using knowledge_ui::KnowledgeTab;

namespace {

using tabtest::click;
using tabtest::find;

// An item view takes a double click only after a press on the same item.
void doubleClick(QWidget* viewport, QPoint p)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, p);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, p);
}

// Walks every item of the tree in pre-order, collapsed branches included, and returns the first
// whose first-column text ends with the suffix, or null. The suffixes in these tests begin with
// '#', which anchors them at the start of the section path: "#news.nrv" matches the news node but
// not "Мир #world.news.nrv", whose text ends in ".news.nrv".
QTreeWidgetItem* nodeEndingWith(QTreeWidget* tree, const QString& suffix)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->text(0).endsWith(suffix))
            return *it;
    return nullptr;
}

// A null item fails the test but returns from this helper only, so the caller goes on. The item is
// scrolled into view first because the click point is the centre of its visual rect. With twice
// set, the press-then-double-click pair is sent instead of one click.
void clickNode(QTreeWidget* tree, QTreeWidgetItem* item, bool twice = false)
{
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    const QPoint p = tree->visualItemRect(item).center();
    if (twice)
        doubleClick(tree->viewport(), p);
    else
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, p);
}

// Reads the display text of one cell. An index outside the model is invalid and yields an empty
// string rather than a failure, which the compact-view test relies on when it skips empty cells.
QString cell(const QAbstractItemModel* m, int row, int column) { return m->index(row, column).data().toString(); }

// The tab inside the real main window, started by the window's own start-up sequence and
// its one-shot catalogue timer, in a working folder with the starter knowledge base.
class TabTest : public ::testing::Test
{
protected:
    // Builds the working folder first, then starts the window; the order matters because the
    // window's start-up opens the table and the catalogue from that folder. starterBase=false
    // leaves the base unbuilt; baseFolder=false also removes the skeleton's base folder, so the
    // table cannot be created. The log connection is made only after start-up, so lines logged
    // while starting are not in log.
    void start(bool starterBase = true, bool baseFolder = true)
    {
        wd.copySkeleton();  // the folders the other tabs expect
        // The path is relative, like every file path these tests use, and resolves against the
        // current directory.
        if (!baseFolder)
            QDir(QStringLiteral("base")).removeRecursively();
        if (starterBase)
            knowledge::buildStarterBase(testsupport::sourcePath(QStringLiteral("data/knowledge")), wd.path());
        app::TMainForm::Options o;
        o.clock = &clock;
        o.atoms = &atoms;
        window = tabtest::startMainWindow(o);
        kb = &window->knowledgeBase();
        tab = window->knowledgeTab();
        QObject::connect(tab, &KnowledgeTab::logIB, [this](const QString& l) { log << l; });
        list = find<QTableView>(tab, "StringGrid1");
        tree = find<QTreeWidget>(tab, "TreeView1");
        url = find<QLineEdit>(tab, "URLadr");
        viewer = find<html_viewer::HtmlViewer>(tab, "htmlLite1");
    }

    // Documents are read off the window's thread: waits for the last one asked for.
    void settle()
    {
        // Fails the test if the read is still pending after 30 seconds; like every ASSERT in a
        // helper, it leaves only this helper.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->documentPending(); }, 30000));
    }

    // Returns one column of the tab's list in row order, read through the model so it sees what is
    // shown. Column 1 holds the infoblock ids the tests compare.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << cell(list->model(), r, c);
        return out;
    }

    // Row of the given id in column 1, or -1 when the list lacks it; clickRow fails on -1.
    int rowOf(const char* inib) const { return static_cast<int>(column(1).indexOf(qs(inib))); }

    // Scrolls to the cell and clicks its centre, which selects the record and opens it.
    // columnIndex matters only in the compact view, where records lie in every column.
    void clickRow(int row, int columnIndex = 0)
    {
        ASSERT_GE(row, 0);
        const QModelIndex index = list->model()->index(row, columnIndex);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    // Clicks the link whose visible text starts with `text` in the shown document.
    void clickLink(const QString& text)
    {
        // find selects the first match counted from the document's start.
        QTextCursor c = viewer->document()->find(text);
        ASSERT_FALSE(c.isNull()) << text.toStdString();
        // Moving one character into the match drops the selection and puts the click point inside
        // the link's text, not on its left edge.
        c.setPosition(c.selectionStart() + 1);
        viewer->setTextCursor(c);
        // The cursor rect is taken after scrolling, so it is in current viewport coordinates.
        viewer->ensureCursorVisible();
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, viewer->cursorRect(c).center());
    }

    // A record appended to the table by someone else (a received infoblock), announced.
    void appendRecord(const char* inib, const char* dir, const char* name)
    {
        // Only the table is changed here; tableChanged is what makes the list re-read it, so rowOf
        // finds the new id afterwards.
        knowledge::InfoblockRecord r;
        r.inib = qs(inib);
        r.dir = qs(dir);
        r.name = qs(name);
        kb->table().append(r);
        kb->tableChanged();
    }

    QString text(const char* name) { return find<QLineEdit>(tab, name)->text(); }
    // Plain text of the shown document, without markup, so the checks match visible text only.
    QString shown() const { return viewer->document()->toPlainText(); }

    // atomDir is declared before atoms, which takes its path: members are built in declaration
    // order.
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    testsupport::WorkDir wd;
    // A fixed clock keeps any time the window shows or stores the same on every run.
    common::FixedClock clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0))};
    QStringList errors;
    // Every error reported while the fixture lives is collected into errors, so the tests can
    // count them and read their texts.
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};
    // Declared after the clock, the atoms and the error sink, so it is destroyed before them; the
    // window was given pointers to the first two.
    std::unique_ptr<app::TMainForm> window;
    // Borrowed from the window by start(); null before it is called.
    KnowledgeBase* kb = nullptr;
    KnowledgeTab* tab = nullptr;
    QStringList log;
    QTableView* list = nullptr;
    QTreeWidget* tree = nullptr;
    QLineEdit* url = nullptr;
    html_viewer::HtmlViewer* viewer = nullptr;
};

}  // namespace

TEST_F(TabTest, StartUpShowsTheShippedCatalogueAndTheWholeBase)
{
    start();
    ASSERT_EQ(tree->topLevelItemCount(), 9);  // the root and eight categories
    EXPECT_EQ(tree->topLevelItem(0)->text(0), qs("#nrv"));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    // Found although its branch is collapsed, since the iterator visits every level.
    EXPECT_TRUE(nodeEndingWith(tree, qs("#chat.norvane.it.nrv")));
    EXPECT_EQ(url->text(), qs("htap://nrv"));
    // Seven records in the starter base, shown in seven columns.
    EXPECT_EQ(list->model()->rowCount(), 7);
    EXPECT_EQ(list->model()->columnCount(), 7);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), qs("Название ИнфоБлока"));
    EXPECT_EQ(find<QTableWidget>(tab, "StringGrid5")->item(2, 0)->text(), qs("Справки"));
    EXPECT_EQ(find<QAbstractButton>(tab, "SpeedButton83")->text(), qs("Искусcтво\nлитература, философия"));
    EXPECT_EQ(find<QTabWidget>(tab, "PageControl1")->currentIndex(), 0);
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // The columns share the grid's width in the proportions 160:70:50:50:54:30:30.
    int sum = 0;
    for (int c = 0; c < 7; ++c)
        sum += list->columnWidth(c);
    // Within one pixel, since the proportional widths are rounded to whole pixels.
    EXPECT_NEAR(sum, list->viewport()->width(), 1);
    // 160/70 is about 2.29; the tolerance absorbs the rounding of the two widths.
    EXPECT_NEAR(double(list->columnWidth(0)) / list->columnWidth(1), 160.0 / 70.0, 0.05);
    // The journal's second column keeps a fixed width rather than a proportional one.
    EXPECT_EQ(find<QTableView>(tab, "SG_Journal")->columnWidth(1), 180);
}

TEST_F(TabTest, SelectingASectionFillsTheList)
{
    start();
    clickNode(tree, nodeEndingWith(tree, qs("#news.nrv")));
    EXPECT_EQ(url->text(), qs("htap://news.nrv"));
    EXPECT_EQ(kb->currentSectionPath(), qs("news.nrv"));
    EXPECT_EQ(column(1), QStringList{qs("nrvnews007")});

    // Expanding the parents gives the deep node a visible rect to click.
    nodeEndingWith(tree, qs("#it.nrv"))->setExpanded(true);
    nodeEndingWith(tree, qs("#norvane.it.nrv"))->setExpanded(true);
    clickNode(tree, nodeEndingWith(tree, qs("#mining.norvane.it.nrv")));
    EXPECT_EQ(column(1), (QStringList{qs("nrvmine005"), qs("nrvcoin006")}));

    clickNode(tree, nodeEndingWith(tree, qs("#politic.nrv")));  // a section with nothing in it
    EXPECT_EQ(list->model()->rowCount(), 0);

    // The root lists all seven records, taking in the records of every section below it.
    clickNode(tree, tree->topLevelItem(0));
    EXPECT_EQ(list->model()->rowCount(), 7);
}

TEST_F(TabTest, ClickingARowShowsTheInfoblockWithItsProperties)
{
    start();
    clickRow(rowOf("nrvtabs002"));
    EXPECT_EQ(url->text(), qs("htap://nrvtabs002#nrv"));
    EXPECT_EQ(text("EditName"), qs("Вкладки терминала F1–F7"));  // before the document arrives
    EXPECT_EQ(text("EditDir"), qs("tabs.norvane.it.nrv"));
    EXPECT_EQ(find<QComboBox>(tab, "ComboType")->currentText(), qs("Справка"));
    EXPECT_EQ(text("EditCreater"), qs("1"));
    // EditSize is filled only once the document is read, from the viewer's text length.
    settle();
    EXPECT_TRUE(shown().contains(qs("Вкладки терминала F1–F7")));
    EXPECT_EQ(text("EditSize"), QString::number(viewer->textLength()) + qs(" Байт"));
    EXPECT_TRUE(find<QPlainTextEdit>(tab, "CurrentText")->toPlainText().startsWith(qs("<html>")));
    EXPECT_EQ(kb->openedInib(), qs("nrvtabs002"));
    // Record numbers count from 1 in table order; this id is the second record.
    EXPECT_EQ(kb->openedRecNo(), 2);
    auto* journal = find<QTableView>(tab, "SG_Journal");
    // The journal view shows the newest entry on row 0, which the knowledge base calls row 1.
    EXPECT_EQ(cell(journal->model(), 0, 0), qs("nrvtabs002"));
    EXPECT_EQ(cell(journal->model(), 0, 1), qs("***"));
    EXPECT_EQ(journal->currentIndex().row(), 0);
    EXPECT_EQ(find<QTabWidget>(tab, "PageControlDocument")->currentWidget()->objectName(), qs("TabSheet10"));
    EXPECT_FALSE(find<QLabel>(tab, "LabelDocumentCut")->isVisible());
}

TEST_F(TabTest, LinksOpenOtherInfoblocksAndKeepTheTablesRecord)
{
    start();
    clickRow(rowOf("nrvstart01"));
    settle();
    ASSERT_TRUE(shown().contains(qs("Добро пожаловать")));
    // Following a link adds a journal entry but keeps the record opened from the list as the
    // source of the properties.
    clickLink(qs("Вкладки терминала F1–F7"));
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Вкладки терминала F1–F7")));
    // The properties are those of the table's current record, the one opened from the list.
    EXPECT_EQ(text("EditName"), qs("Добро пожаловать в Норвейн"));
    // Journal rows count from 1, newest first: the link's target is on top and the list's record
    // below it.
    EXPECT_EQ(kb->journal().row(1).inib, qs("nrvtabs002"));
    EXPECT_EQ(kb->journal().row(2).inib, qs("nrvstart01"));

    clickLink(qs("начал"));  // back to the start page by its link
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Добро пожаловать")));
    const QString before = shown();
    clickLink(qs("Наверх"));  // "#top" stays in the document
    settle();
    EXPECT_EQ(shown(), before);
    // Three openings so far: start page, tabs page, start page again; the in-page jump added none,
    // so row 4 is empty.
    EXPECT_EQ(kb->journal().row(1).inib, qs("nrvstart01"));
    EXPECT_EQ(kb->journal().row(4).inib, QString());
}

TEST_F(TabTest, BackAndForwardWalkTheJournalWithoutAddingEntries)
{
    start();
    // Journal rows afterwards, newest first: 1 coins, 2 chat, 3 start.
    for (const char* id : {"nrvstart01", "nrvchat004", "nrvcoin006"})
        clickRow(rowOf(id));
    // SpeedButton8 moves the position to higher, older rows; SpeedButton9 moves it back to lower,
    // newer ones.
    auto* forward = find<QAbstractButton>(tab, "SpeedButton8");
    auto* back = find<QAbstractButton>(tab, "SpeedButton9");
    click(forward);
    EXPECT_EQ(url->text(), qs("htap://nrvchat004#nrv"));
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Чат и каналы")));
    click(forward);
    EXPECT_EQ(url->text(), qs("htap://nrvstart01#nrv"));
    click(forward);  // an empty row: nothing changes but the position
    EXPECT_EQ(url->text(), qs("htap://nrvstart01#nrv"));
    // Position 4 is one past the last entry; the next three presses go to 3, 2 and 1.
    EXPECT_EQ(kb->journal().position(), 4);
    click(back);
    click(back);
    click(back);
    EXPECT_EQ(url->text(), qs("htap://nrvcoin006#nrv"));
    click(back);  // stops at row 1
    EXPECT_EQ(kb->journal().position(), 1);
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Монеты и транзакции")));
    EXPECT_EQ(kb->journal().row(4).inib, QString());
    // Position 1 is row 0 of the journal view.
    EXPECT_EQ(find<QTableView>(tab, "SG_Journal")->currentIndex().row(), 0);
}

TEST_F(TabTest, FiftyOneOpeningsThroughTheListKeepFiftyRows)
{
    start();
    const QStringList inibs = column(1);
    // Opening i takes list row i % 7, so the 51 openings cycle through the seven records.
    for (int i = 0; i < 51; ++i)
        clickRow(i % 7);
    settle();
    auto* journal = find<QTableView>(tab, "SG_Journal")->model();
    // The journal holds 50 rows; the 51st entry pushed out the oldest.
    EXPECT_EQ(journal->rowCount(), 50);
    // The newest entry is opening 50, which took row 50 % 7 = 1.
    EXPECT_EQ(cell(journal, 0, 0), inibs[50 % 7]);
    EXPECT_EQ(cell(journal, 49, 0), inibs[1]);  // opening 0 has gone
    // Sixty presses try to move past the last row; the position stops at 50.
    for (int i = 0; i < 60; ++i)
        click(find<QAbstractButton>(tab, "SpeedButton8"));
    EXPECT_EQ(kb->journal().position(), 50);
    // Waits for the reads started by the clicks, so none is pending when the fixture ends.
    settle();
}

TEST_F(TabTest, TheAddressBarOpensOnFocusAndOnEnter)
{
    start();
    // Taking focus alone opens the typed address; no key is pressed.
    url->setText(qs("htap://nrvchat004#chat.norvane.it.nrv"));
    url->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(url->hasFocus());
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Чат и каналы")));
    EXPECT_EQ(kb->journal().row(1).inib, qs("nrvchat004"));

    // Without "#" nothing opens, but the properties are refreshed from the current record.
    clickRow(rowOf("nrvnews007"));
    settle();
    // Focus is moved away first so that taking it back is a new focus-in.
    tree->setFocus();
    url->setText(qs("htap://nrvmine005"));
    url->setFocus();
    // The address has no '#': the shown document stays the news one, as the next checks show.
    QTest::keyClick(url, Qt::Key_Return);
    settle();
    EXPECT_TRUE(shown().contains(qs("бета-версия")));
    EXPECT_EQ(text("EditName"), qs("Вышла бета-версия терминала 2.02"));

    // Typing changes the address the knowledge base holds; a path never reaches a file.
    wd.writeFile(QStringLiteral("base/evil.iba"), "<p>evil</p>");
    url->clear();
    QTest::keyClicks(url, qs("htap://../evil#nrv"));
    // Each typed key updates the knowledge base's address, before Enter is pressed.
    EXPECT_EQ(kb->address(), qs("htap://../evil#nrv"));
    QTest::keyClick(url, Qt::Key_Return);
    settle();
    // A file placed where the relative path would lead is not shown, and the journal gains no
    // entry.
    EXPECT_FALSE(shown().contains(qs("evil")));
    EXPECT_EQ(kb->journal().row(1).inib, qs("nrvnews007"));
}

TEST_F(TabTest, AReceivedInfoblockOpensLikeOnesOwn)
{
    start();
    // The received infoblock's file goes in baseib/, not in base/p2p/ where the starter infoblocks
    // lie, and is written in CP1251.
    wd.writeFile(QStringLiteral("baseib/recv000001.iba"),
                 common::toCp1251(qs("<html><body><h1>Принятый инфоблок</h1></body></html>\r\n")));
    appendRecord("recv000001", "news.nrv", "Принятый");
    ASSERT_NE(rowOf("recv000001"), -1);
    clickRow(rowOf("recv000001"));
    settle();
    EXPECT_TRUE(shown().contains(qs("Принятый инфоблок")));
    EXPECT_EQ(kb->journal().row(1).inib, qs("recv000001"));
    // And a link to it from a document as well.
    EXPECT_TRUE(kb->openLink(qs("recv000001")));
    EXPECT_EQ(kb->journal().row(2).inib, qs("recv000001"));
    // Waits for the link's read before teardown.
    settle();
}

TEST_F(TabTest, ABigDocumentArrivesLaterCutWithANote)
{
    start();
    QByteArray bytes = common::toCp1251(qs("<html><body><h1>Большой документ</h1>\r\n"));
    // Paragraphs are added until the bytes reach 6 MiB, so the file ends just over that size.
    for (int i = 0; bytes.size() < 6 * 1024 * 1024; ++i)
        bytes += "<p>Paragraph " + QByteArray::number(i) + " with <b>some</b> words in it.</p>\r\n";
    // The closing marker lies past the display limit, so a cut document cannot contain it.
    bytes += "<p>THE END</p></body></html>\r\n";
    wd.writeFile(QStringLiteral("base/p2p/big0000001.iba"), bytes);
    appendRecord("big0000001", "nrv", "Большой");
    // A small document is shown first, so the checks below can tell the old one stays up while the
    // big one is read.
    clickRow(rowOf("nrvstart01"));
    settle();

    // The click returns before the file is read: the window stays with the old document.
    clickRow(rowOf("big0000001"));
    EXPECT_EQ(url->text(), qs("htap://big0000001#nrv"));
    EXPECT_TRUE(kb->documentPending());
    EXPECT_TRUE(shown().contains(qs("Добро пожаловать")));
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Большой документ")));
    EXPECT_FALSE(shown().contains(qs("THE END")));
    // kShownDocumentLimit bounds the text the viewer is given.
    EXPECT_LE(viewer->textLength(), common::kShownDocumentLimit);
    auto* note = find<QLabel>(tab, "LabelDocumentCut");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(qs("Документ показан не полностью"))) << note->text().toStdString();
    // The full size is shown in MiB with one decimal and a comma.
    EXPECT_TRUE(note->text().contains(qs("из 6,0 МБ"))) << note->text().toStdString();
    EXPECT_TRUE(kb->document().cut);
    const QString source = find<QPlainTextEdit>(tab, "CurrentText")->toPlainText();
    EXPECT_TRUE(source.endsWith(QLatin1Char('>')) || source.endsWith(QLatin1Char('\n')));  // cut between tags

    // A document that fits hides the note again.
    clickRow(rowOf("nrvchat004"));
    settle();
    EXPECT_FALSE(note->isVisible());
}

TEST_F(TabTest, DeleteHidesTheRecordAndPackRemovesIt)
{
    start();
    clickRow(rowOf("nrvchat004"));
    // SpeedButton5 deletes the current record: it leaves the list but stays in the table, as
    // recordCount shows, until a pack.
    click(find<QAbstractButton>(tab, "SpeedButton5"));
    EXPECT_EQ(rowOf("nrvchat004"), -1);
    EXPECT_EQ(list->model()->rowCount(), 6);
    EXPECT_EQ(kb->table().recordCount(), 7);
    EXPECT_TRUE(wd.readFile(QStringLiteral("base/p2p/nrvchat004.iba")).size() > 0);  // the file stays
    // The pack rewrites the table without the deleted record; the list keeps its six rows.
    tab->packDatabase();
    EXPECT_EQ(kb->table().recordCount(), 6);
    EXPECT_EQ(list->model()->rowCount(), 6);
    // After the pack the row numbers are current: deleting the coins row removes that one.
    clickRow(rowOf("nrvcoin006"));
    click(find<QAbstractButton>(tab, "SpeedButton5"));
    EXPECT_EQ(rowOf("nrvcoin006"), -1);
    EXPECT_NE(rowOf("nrvmine005"), -1);
    EXPECT_NE(rowOf("nrvnews007"), -1);
    // No step of the deletes or the pack reported an error.
    EXPECT_TRUE(errors.isEmpty());
    settle();
}

TEST_F(TabTest, TableErrorsReachTheErrorReporter)
{
    start();
    // Another holder of the table: the pack is refused, and said so.
    dbf::TDBF other;
    other.SetTableName(QStringLiteral("base/baseib.dbf"));
    other.Open();
    tab->packDatabase();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(qs("baseib.dbf"))) << errors[0].toStdString();
    EXPECT_EQ(list->model()->rowCount(), 7);
    // Released before the next part, so only the shortened file causes the errors that follow.
    other.Close();

    // The file cut short under the open table: listing and deleting fail, reported each time.
    QFile f(QStringLiteral("base/baseib.dbf"));
    ASSERT_TRUE(f.resize(545 + 682 * 3));
    // Opening row 0 adds no error; the count rises with the delete and again with the section's
    // listing.
    clickRow(0);
    settle();
    click(find<QAbstractButton>(tab, "SpeedButton5"));
    ASSERT_EQ(errors.size(), 2);
    clickNode(tree, nodeEndingWith(tree, qs("#news.nrv")));
    ASSERT_EQ(errors.size(), 3);
    // The listing's error names the failing read step.
    EXPECT_TRUE(errors[2].contains(qs("ReadRecord"))) << errors[2].toStdString();
    // These errors go to the reporter, not to the tab's log.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(TabTest, CompactViewListsNamesInColumnsAndStillOpens)
{
    start();
    auto* compact = find<QAbstractButton>(tab, "SpeedButton4");
    QAbstractItemModel* m = list->model();
    // SpeedButton4 toggles the compact view: names only, laid out over at least six columns.
    click(compact);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), qs("Инфоблок"));
    EXPECT_GE(m->columnCount(), 6);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(cell(m, 0, 0), qs("Добро пожаловать в Норвейн"));
    // Each column takes a sixth of the viewport width, to the pixel.
    EXPECT_NEAR(list->columnWidth(0), list->viewport()->width() / 6, 1);
    // Names run down a column and continue at the top of the next.
    QStringList names;
    for (int c = 0; c < m->columnCount(); ++c)
        for (int r = 0; r < m->rowCount(); ++r)
            if (!cell(m, r, c).isEmpty())
                names << cell(m, r, c);
    // Reading column by column gives all seven names, the last one the news record's.
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(names.last(), qs("Вышла бета-версия терминала 2.02"));

    // indexOfRecord maps record number 6 to the cell the compact layout put it in.
    const QModelIndex coins = kb->list().indexOfRecord(6);
    ASSERT_TRUE(coins.isValid());
    clickRow(coins.row(), coins.column());
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Монеты и транзакции")));

    // A second press restores the seven-column list that selects whole rows.
    click(compact);
    EXPECT_EQ(m->columnCount(), 7);
    EXPECT_EQ(m->rowCount(), 7);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(TabTest, CategoryButtonsSetTheSectionAndAddressButLeaveTheList)
{
    start();
    auto* news = find<QAbstractButton>(tab, "SpeedButton45");
    auto* all = find<QAbstractButton>(tab, "SpeedButton98");
    // Checks and bolds the category button and selects its section without touching the list.
    click(news);
    EXPECT_TRUE(news->isChecked());
    EXPECT_TRUE(news->font().bold());
    EXPECT_EQ(url->text(), qs("htap://news.nrv"));
    EXPECT_EQ(kb->currentSectionPath(), qs("news.nrv"));
    EXPECT_EQ(list->model()->rowCount(), 7);  // not refilled
    // The next fill follows the category: switching the view fills the list.
    click(find<QAbstractButton>(tab, "SpeedButton4"));
    click(find<QAbstractButton>(tab, "SpeedButton4"));
    EXPECT_EQ(column(1), QStringList{qs("nrvnews007")});
    click(all);
    EXPECT_FALSE(news->isChecked());
    EXPECT_FALSE(news->font().bold());
    EXPECT_TRUE(all->font().bold());
    EXPECT_EQ(url->text(), qs("htap://nrv"));
    // The list still holds the news section's one row: the all button sets the section and address
    // but does not refill.
    EXPECT_EQ(list->model()->rowCount(), 1);
}

TEST_F(TabTest, LayoutButtons)
{
    start();
    auto* props = find<QWidget>(tab, "PanelProperties");
    auto* restore = find<QAbstractButton>(tab, "BitBtn15");
    // BitBtn1 hides the properties panel and shows BitBtn15, which brings the panel back and hides
    // itself.
    click(find<QAbstractButton>(tab, "BitBtn1"));
    EXPECT_FALSE(props->isVisible());
    EXPECT_TRUE(restore->isVisible());
    click(restore);
    EXPECT_TRUE(props->isVisible());
    EXPECT_FALSE(restore->isVisible());

    // SpeedButton13 starts checked and hides or shows the list panel.
    auto* listToggle = find<QAbstractButton>(tab, "SpeedButton13");
    EXPECT_TRUE(listToggle->isChecked());
    click(listToggle);
    EXPECT_FALSE(find<QWidget>(tab, "PanelList")->isVisible());
    click(listToggle);
    EXPECT_TRUE(list->isVisible());

    // SpeedButton36 hides the side controls so the list widens; a second press shows them again.
    click(find<QAbstractButton>(tab, "SpeedButton36"));
    EXPECT_FALSE(find<QWidget>(tab, "PageControl1")->isVisible());
    EXPECT_FALSE(find<QWidget>(tab, "StringGrid5")->isVisible());
    EXPECT_FALSE(find<QWidget>(tab, "PanelListButtons")->isVisible());
    // Processes the pending layout so the column widths are recomputed for the new width.
    QApplication::processEvents();
    int sum = 0;
    for (int c = 0; c < 7; ++c)
        sum += list->columnWidth(c);
    EXPECT_NEAR(sum, list->viewport()->width(), 1);  // re-laid out for the wider list
    click(find<QAbstractButton>(tab, "SpeedButton36"));
    EXPECT_TRUE(find<QWidget>(tab, "PageControl1")->isVisible());

    // "^<^": the catalogue 540 pixels wide on the left, or 540 high on top with the list 540 wide.
    auto* mainSplitter = find<QSplitter>(tab, "SplitterMain");
    auto* listSplitter = find<QSplitter>(tab, "SplitterList");
    EXPECT_EQ(mainSplitter->orientation(), Qt::Horizontal);
    // The catalogue pane starts at 540 pixels and the list pane at 300.
    EXPECT_EQ(mainSplitter->sizes().value(0), 540);
    EXPECT_EQ(listSplitter->sizes().value(0), 300);
    window->resize(1400, 1200);  // room for 540 pixels on top
    QApplication::processEvents();
    // SpeedButton93 turns the main splitter vertical and the list splitter horizontal, giving both
    // first panes 540 pixels.
    click(find<QAbstractButton>(tab, "SpeedButton93"));
    EXPECT_EQ(mainSplitter->orientation(), Qt::Vertical);
    EXPECT_EQ(listSplitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(mainSplitter->sizes().value(0), 540);
    EXPECT_EQ(listSplitter->sizes().value(0), 540);

    // frameToggled carries the toggle's new checked state.
    QSignalSpy frame(tab, &KnowledgeTab::frameToggled);
    EXPECT_EQ(tab->frameToggle()->objectName(), qs("SpeedButton21"));
    EXPECT_TRUE(tab->frameToggle()->isChecked());
    click(tab->frameToggle());
    ASSERT_EQ(frame.count(), 1);
    // Unchecking the frame toggle emits false, once.
    EXPECT_FALSE(frame.at(0).at(0).toBool());

    EXPECT_TRUE(tab->saveOnExit());
    // SpeedButton76 clears the save-on-exit flag.
    click(find<QAbstractButton>(tab, "SpeedButton76"));
    EXPECT_FALSE(tab->saveOnExit());
}

TEST_F(TabTest, RatingGridCountsClicksAndShadesByTheLargest)
{
    start();
    auto* rating = find<QTableView>(tab, "StringGrid2");
    // Five columns by six rows.
    ASSERT_EQ(rating->model()->columnCount(), 5);
    ASSERT_EQ(rating->model()->rowCount(), 6);
    const auto clickCell = [rating](int r, int c) {
        QTest::mouseClick(rating->viewport(), Qt::LeftButton, {},
                          rating->visualRect(rating->model()->index(r, c)).center());
    };
    // Two clicks on row 3, column 2 and one on row 0, column 0.
    clickCell(3, 2);
    clickCell(3, 2);
    clickCell(0, 0);
    // The count table takes the column first: the cell at row 3, column 2 is count(2, 3).
    EXPECT_EQ(kb->rating().table().count(2, 3), 2);
    EXPECT_EQ(kb->rating().table().count(0, 0), 1);
    // The maximum is the largest count, 2, and the shading scales by it.
    EXPECT_EQ(kb->rating().table().maximum(), 2);
    // The most-clicked cell is drawn black, a cell never clicked white.
    const QImage img = rating->viewport()->grab().toImage();
    // qGray 0 is black, for the cell at the maximum; 255 is white, for the unclicked bottom-right
    // cell.
    EXPECT_EQ(qGray(img.pixel(rating->visualRect(rating->model()->index(3, 2)).center())), 0);
    EXPECT_EQ(qGray(img.pixel(rating->visualRect(rating->model()->index(5, 4)).center())), 255);
}

TEST_F(TabTest, AnUnopenableTableIsReportedOnceAndTheTabRunsOn)
{
    // No "base/" folder: the table cannot be created.
    start(false, false);
    // Opening the table fails and is reported once.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(qs("baseib.dbf"))) << errors[0].toStdString();
    EXPECT_FALSE(kb->table().isOpen());
    // 29 start-up steps completed despite the failure.
    EXPECT_EQ(window->startup().completed().size(), 29u);  // the start-up went on
    // The fill, pack, delete, category button and address below all run on the closed table
    // without a second report: the count stays 1.
    tab->fillList();
    tab->packDatabase();
    click(find<QAbstractButton>(tab, "SpeedButton5"));
    // Without echocat.dat the tree shows nothing, not even the root.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // The current section and the last echo index keep their starting values when no catalogue is
    // read.
    EXPECT_EQ(kb->currentSectionPath(), qs("nrv"));
    EXPECT_EQ(kb->catalogue().lastEchoIndex(), 1);
    click(find<QAbstractButton>(tab, "SpeedButton45"));
    url->setText(qs("htap://nrvstart01#nrv"));
    QTest::keyClick(url, Qt::Key_Return);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(TabTest, AnEchocatWithATornRecordLoadsTheWholeOnes)
{
    knowledge::EchoCatalogue cat;
    knowledge::EchoRecord a;
    a.l1 = qs("news");
    a.displayName = qs("Новости");
    knowledge::EchoRecord b = a;
    b.l2 = qs("world");
    b.displayName = qs("Мир");
    // Two entries, the second a level-2 child of the first.
    cat.setEntries({a, b});
    // A hundred stray bytes follow the whole records.
    wd.writeFile(QStringLiteral("base/echocat.dat"), cat.toBytes() + QByteArray(100, 'x'));
    // The log line is written before the test can listen; the catalogue shows what it read.
    start(false);
    // The root and the news node; the world node sits under news, not at top level.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), qs("Новости #news.nrv"));
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), qs("Мир #world.news.nrv"));
    // The skipped-byte count is read from the window's log widget, which received the line during
    // start-up.
    EXPECT_TRUE(
        find<QPlainTextEdit>(window.get(), "LogIBs")->toPlainText().contains(qs("пропущено байт в конце файла: 100")));
}

TEST_F(TabTest, AnUnreadableEchocatIsReportedAndTheRootStillSelected)
{
    // A folder under the catalogue's name makes reading it fail.
    wd.makeDirs({QStringLiteral("base/echocat.dat")});
    start(false);
    ASSERT_GE(errors.size(), 1);
    EXPECT_TRUE(errors.last().contains(qs("echocat.dat"))) << errors.last().toStdString();
    // The root address is still set although no tree node was built.
    EXPECT_EQ(url->text(), qs("htap://nrv"));
}

// ---------------------------------------------------------------- windows

TEST_F(TabTest, CatalogueEditsReachBothTreesAtOnce)
{
    start();
    // The chooser and the editor share the tab's knowledge base, so one catalogue change reaches
    // every tree built on it.
    knowledge_ui::TSelEcho sel(*kb);
    knowledge_ui::TDirEditForm form(*kb);
    auto* tree2 = find<QTreeWidget>(&sel, "TreeView2");
    EXPECT_EQ(tree2->topLevelItemCount(), 0);  // built from the next change on
    clickNode(tree, nodeEndingWith(tree, qs("#news.nrv")));
    ASSERT_EQ(list->model()->rowCount(), 1);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    find<QLineEdit>(&form, "EditL1")->setText(qs("news"));
    find<QLineEdit>(&form, "EditL2")->setText(qs("world"));
    find<QLineEdit>(&form, "EditEchoName")->setText(qs("Мир"));
    // ButtonNewEcho adds a section from the fields; L1 news and L2 world place it under the news
    // node.
    click(find<QAbstractButton>(&form, "ButtonNewEcho"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    QTreeWidgetItem* world = nodeEndingWith(tree, qs("Мир #world.news.nrv"));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->parent(), nodeEndingWith(tree, qs("#news.nrv")));
    // The chooser's tree was built by this change.
    EXPECT_TRUE(nodeEndingWith(tree2, qs("Мир #world.news.nrv")));
    // The tab's selection stays where it was, and so does the list.
    EXPECT_TRUE(tree->currentItem()->text(0).endsWith(qs("#news.nrv")));
    EXPECT_EQ(kb->currentSectionPath(), qs("news.nrv"));
    EXPECT_EQ(list->model()->rowCount(), 1);

    // ButtonSaveEcho writes base/echocat.dat; reading it back gives the same entries.
    click(find<QAbstractButton>(&form, "ButtonSaveEcho"));
    EXPECT_TRUE(find<QLabel>(&form, "LabelEchoStatus")->text().startsWith(qs("Каталог сохранён")));
    knowledge::EchoCatalogue saved;
    saved.load(QStringLiteral("base/echocat.dat"));
    EXPECT_EQ(saved.entries(), kb->catalogue().entries());

    // The chooser picks the new section with a double click.
    QSignalSpy chosen(&sel, &knowledge_ui::TSelEcho::sectionChosen);
    sel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sel));
    QTreeWidgetItem* inChooser = nodeEndingWith(tree2, qs("#world.news.nrv"));
    ASSERT_NE(inChooser, nullptr);
    inChooser->parent()->setExpanded(true);
    // The double click emits sectionChosen once, records the node's path and hides the chooser.
    clickNode(tree2, inChooser, true);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(sel.chosenSection(), qs("world.news.nrv"));
    EXPECT_FALSE(sel.isVisible());
}

namespace {

class EditorTest : public ::testing::Test
{
protected:
    // Writes a five-record catalogue, then builds a knowledge base and editor without loading it;
    // tests call loadCatalogue themselves.
    void SetUp() override
    {
        wd.makeDirs({QStringLiteral("base")});
        knowledge::EchoCatalogue cat;
        // n1 is cast to uint8_t, so it stays within 0..255; every record gets priority 5 and a
        // display name made from its L1.
        const auto rec = [](const char* l1, const char* l2, const char* l3, int n1) {
            knowledge::EchoRecord r;
            r.l1 = QString::fromUtf8(l1);
            r.l2 = QString::fromUtf8(l2);
            r.l3 = QString::fromUtf8(l3);
            r.n1 = static_cast<uint8_t>(n1);
            r.displayName = r.l1 + QStringLiteral("-name");
            r.priority = 5;
            return r;
        };
        // Records in order: sci, sci/world, news, news/world, news/world/europe.
        cat.setEntries({rec("sci", "", "", 3), rec("sci", "world", "", 3), rec("news", "", "", 1),
                        rec("news", "world", "", 1), rec("news", "world", "europe", 1)});
        cat.save(QStringLiteral("base/echocat.dat"));
        kb = std::make_unique<KnowledgeBase>();
        form = std::make_unique<knowledge_ui::TDirEditForm>(*kb);
        grid = find<QTableView>(form.get(), "EchoGrid");
        model = grid->model();
    }

    // Clicks the first button whose visible text equals the given text; with none, the failure is
    // recorded and the test goes on.
    void pressButton(const char* text)
    {
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8(text))
                return click(b);
        ADD_FAILURE() << "no button " << text;
    }

    void setField(const char* name, const QString& value) { find<QLineEdit>(form.get(), name)->setText(value); }

    testsupport::WorkDir wd;
    QStringList errors;
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};
    std::unique_ptr<KnowledgeBase> kb;
    std::unique_ptr<knowledge_ui::TDirEditForm> form;
    QTableView* grid = nullptr;
    QAbstractItemModel* model = nullptr;
};

}  // namespace

TEST_F(EditorTest, TheGridFollowsTheCatalogue)
{
    EXPECT_EQ(form->windowTitle(), qs("Структура Эхоталогов (Эхоталого-Доменная Служба Имен)"));
    EXPECT_EQ(model->rowCount(), 2);  // the two empty slots before the catalogue is loaded
    kb->loadCatalogue();
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), qs("Эхталог L1"));
    // Column 0 shows N1/N2/N3 as two-digit numbers: the first record, sci with N1 3, reads
    // 03/00/00.
    EXPECT_EQ(cell(model, 0, 0), qs("03/00/00"));
    // Columns 1, 2 and 3 hold L3, L2 and L1, deepest level first; column 6 holds the priority.
    EXPECT_EQ(cell(model, 4, 1), qs("europe"));
    EXPECT_EQ(cell(model, 4, 3), qs("news"));
    EXPECT_EQ(cell(model, 4, 6), qs("5"));
    EXPECT_EQ(find<QTableWidget>(form.get(), "DomensGrid")->columnCount(), 6);
    // The domain grid has six columns and starts empty.
    EXPECT_EQ(find<QTableWidget>(form.get(), "DomensGrid")->rowCount(), 0);
}

TEST_F(EditorTest, ButtonsEditSortAndSaveTheCatalogue)
{
    kb->loadCatalogue();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(model->rowCount(), 5);

    // A double click copies a row into the fields.
    doubleClick(grid->viewport(), grid->visualRect(model->index(4, 0)).center());
    EXPECT_EQ(find<QLineEdit>(form.get(), "EditL3")->text(), qs("europe"));
    EXPECT_EQ(find<QLineEdit>(form.get(), "EditN1")->text(), qs("1"));

    setField("EditL3", qs("asia"));
    setField("EditEchoName", qs("Азия"));
    // Appends a row built from the fields at index 5 and makes it current.
    pressButton("Новый эхоталог");
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(cell(model, 5, 1), qs("asia"));
    EXPECT_EQ(grid->currentIndex().row(), 5);

    // A number above 255 is refused with its reason, and nothing changes.
    setField("EditN2", qs("300"));
    pressButton("Новый эхоталог");
    EXPECT_EQ(model->rowCount(), 6);
    // The refusal is reported once, naming the field, the number and the allowed range.
    EXPECT_EQ(errors, QStringList{qs("N2: число 300 вне диапазона 0..255")});
    setField("EditN2", qs("2"));

    // Дописать rewrites the selected row from the fields; N1 still 1 from the copied row and N2
    // set to 2 give 01/02/00.
    grid->selectRow(1);
    setField("EditL1", qs("sci"));
    setField("EditL2", qs("math"));
    setField("EditL3", QString());
    pressButton("Дописать");
    EXPECT_EQ(cell(model, 1, 2), qs("math"));
    EXPECT_EQ(cell(model, 1, 0), qs("01/02/00"));

    // Two groups share the level-2 name "world": sorting still ends, in (L1, L2, L3) order.
    kb->catalogue().overwrite(1, knowledge::EchoFields{qs("sci"), qs("world"), {}, {}, {}, {}, qs("x"), 0, 1});
    pressButton("Упорядочить");
    QStringList order;
    for (int r = 0; r < model->rowCount(); ++r)
        order << cell(model, r, 3) + QLatin1Char('/') + cell(model, r, 2) + QLatin1Char('/') + cell(model, r, 1);
    // Empty levels sort first, so each parent precedes its children.
    EXPECT_EQ(order,
              (QStringList{qs("news//"), qs("news/world/"), qs("news/world/asia"), qs("news/world/europe"), qs("sci//"),
                           qs("sci/world/")}));

    pressButton("Сохранить");
    EXPECT_EQ(wd.readFile(QStringLiteral("base/echocat.dat")).size(), 6 * 316);

    // Deleting everything keeps three index positions: LastEchoIndex never drops below 2.
    for (int i = 0; i < 8; ++i) {
        grid->selectRow(0);
        pressButton("Удалить");
    }
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(kb->catalogue().lastEchoIndex(), 2);
    // The deletes add no error to the one from the refused number.
    EXPECT_EQ(errors.size(), 1);

    // A save that fails says why.
    QFile::remove(QStringLiteral("base/echocat.dat"));
    // A folder in place of the file makes the save fail with the path and a reason.
    wd.makeDirs({QStringLiteral("base/echocat.dat")});
    pressButton("Сохранить");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].startsWith(qs("Каталог не сохранён: base/echocat.dat: "))) << errors[1].toStdString();
}

// ---------------------------------------------------------------- search

// The tab with the search index built: the search field and its status at hand.
namespace {

class SearchTabTest : public TabTest
{
protected:
    // Waits up to 60 seconds for the search index to finish building before any test types a
    // query.
    void SetUp() override
    {
        start();
        field = find<QLineEdit>(tab, "SearchIB");
        status = find<QLabel>(tab, "SearchStatus");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->searchIndex().busy(); }, 60000));
    }

    // selectAll makes the typed text replace what the field holds; Return submits it.
    void type(QLineEdit* w, const char* text)
    {
        w->setFocus();
        w->selectAll();
        testsupport::typeText(w, qs(text));
        QTest::keyClick(w, Qt::Key_Return);
    }

    QLineEdit* field = nullptr;
    QLabel* status = nullptr;
};

}  // namespace

TEST_F(SearchTabTest, CtrlFSearchesAndTheOpenedHitShowsItsMatches)
{
    ASSERT_EQ(list->model()->rowCount(), 7);
    list->setFocus();
    // Ctrl+F from the list moves focus to the search field.
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());

    // Typed in upper case; the match ignores case.
    testsupport::typeText(field, qs("МАЙНИНГ"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_FALSE(column(1).isEmpty());
    EXPECT_EQ(column(1).first(), qs("nrvmine005"));  // the name says it
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), qs("Найдено: %1").arg(column(1).size()));
    // While searching, column 6 is headed Найдено and filled for each hit.
    EXPECT_EQ(list->model()->headerData(6, Qt::Horizontal).toString(), qs("Найдено"));
    EXPECT_FALSE(list->model()->index(0, 6).data().toString().isEmpty());

    const QModelIndex first = list->model()->index(0, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    // Waits both for the hit's document and for its highlighted matches.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->documentPending() && !viewer->highlighted().isEmpty(); }, 30000));
    for (const QString& mark : viewer->highlighted())
        EXPECT_TRUE(mark.startsWith(qs("майнинг"), Qt::CaseInsensitive)) << mark.toStdString();

    // Esc gives the section's list back and takes the marks away.
    field->setFocus();
    // Escape ends the search, restores the section's seven rows, hides the status and clears the
    // field and the marks.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(kb->isSearching());
    EXPECT_EQ(list->model()->rowCount(), 7);
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(viewer->highlighted().isEmpty());
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(SearchTabTest, AQuestionMarkInTheAddressBarSearchesToo)
{
    // A leading '?' in the address bar hands the rest to the search field and runs the search.
    type(url, "?хеш");
    EXPECT_TRUE(kb->isSearching());
    EXPECT_EQ(field->text(), qs("хеш"));
    EXPECT_TRUE(column(1).contains(qs("nrvmine005")));
    // Nothing found is an empty list that says so, not an error.
    type(field, "несуществующееслово");
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(status->text(), qs("Найдено: 0"));
    // Choosing a section ends the search; the address is the section's again.
    kb->selectSection(qs("nrv"));
    EXPECT_EQ(url->text(), qs("htap://nrv"));
    EXPECT_EQ(list->model()->rowCount(), 7);
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
