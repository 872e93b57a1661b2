// Searching from the knowledge tab: Ctrl+F, the search field and "?" in the address bar, the
// results in the infoblock list and the matches marked in the opened document.
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/mainform.h"
#include "common/clock.h"
#include "common/guard.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/starterbase.h"
#include "knowledge/ui/knowledgetab.h"
#include "platform/runmarker.h"
#include "tests/knowledge/knowledge_test_util.h"
#include "tests/knowledge/tab_test_util.h"
#include "tests/support/workdir.h"

namespace {

using tabtest::find;

// Each test gets a fresh working directory with the starter knowledge base built into it, a shown
// main window on a fixed clock with its own atom store, and pointers to the tab's widgets found by
// object name. Messages sent to the error handler collect in errors, which each test expects to be
// empty at the end.
class SearchTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wd.copySkeleton();
        // The starter base is built into the working directory before the window starts, so the
        // window opens this base and not an empty one.
        knowledge::buildStarterBase(testsupport::sourcePath(QStringLiteral("data/knowledge")), wd.path());
        app::TMainForm::Options o;
        // The window gets the fixture's clock and atom store, so its dates are fixed and its atoms
        // live in the temporary directory.
        o.clock = &clock;
        o.atoms = &atoms;
        window = tabtest::startMainWindow(o);
        kb = &window->knowledgeBase();
        tab = window->knowledgeTab();
        // find reports a test failure and returns null when no child has the name, so a renamed
        // widget shows up as a failure here.
        list = find<QTableView>(tab, "StringGrid1");
        url = find<QLineEdit>(tab, "URLadr");
        field = find<QLineEdit>(tab, "SearchIB");
        status = find<QLabel>(tab, "SearchStatus");
        viewer = find<html_viewer::HtmlViewer>(tab, "htmlLite1");
        // Tests start only once the knowledge base's search index is no longer busy. On a
        // 60-second timeout the ASSERT ends the test inside SetUp.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->searchIndex().busy(); }, 60000));
    }

    // Collects column 1 of every row of the list's model, in row order. The tests compare these
    // texts with infoblock names such as nrvmine005.
    QStringList inibs() const
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->index(r, 1).data().toString();
        return out;
    }

    // Types the text key by key; keyClicks knows ASCII only.
    static void keys(QWidget* w, const char* text)
    {
        // Each character goes out as one key event that carries its text with Key_unknown, so
        // Cyrillic letters reach the line edit as typed.
        for (QChar c : qs(text))
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // selectAll makes the typed text replace what the field held, and Return submits it, as a user
    // would.
    void type(QLineEdit* w, const char* text)
    {
        w->setFocus();
        w->selectAll();
        keys(w, text);
        QTest::keyClick(w, Qt::Key_Return);
    }

    // atomDir is declared before atoms because members are built in declaration order and atoms
    // takes atomDir's path.
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0))};
    QStringList errors;
    // The handler's lambda appends to errors, so errors must be declared above it and so outlive
    // it.
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};
    // Declared after the clock, atoms and working directory, so the window is destroyed before any
    // of them.
    std::unique_ptr<app::TMainForm> window;
    knowledge::KnowledgeBase* kb = nullptr;
    knowledge_ui::KnowledgeTab* tab = nullptr;
    QTableView* list = nullptr;
    QLineEdit* url = nullptr;
    QLineEdit* field = nullptr;
    QLabel* status = nullptr;
    html_viewer::HtmlViewer* viewer = nullptr;
};

TEST_F(SearchTabTest, CtrlFSearchesAndTheOpenedHitShowsItsMatches)
{
    // Seven rows is the section's own list before any search; the Escape step expects the same
    // count back.
    ASSERT_EQ(list->model()->rowCount(), 7);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field->hasFocus());

    // keys is used because the query is Cyrillic.
    keys(field, "МАЙНИНГ");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_FALSE(inibs().isEmpty());
    EXPECT_EQ(inibs().first(), qs("nrvmine005"));  // the name says it
    EXPECT_TRUE(status->isVisible());
    // The status line's count must equal the number of rows the list shows.
    EXPECT_EQ(status->text(), qs("Найдено: %1").arg(inibs().size()));
    // During a search column 6 carries the search header, and the top hit has a value in it.
    EXPECT_EQ(list->model()->headerData(6, Qt::Horizontal).toString(), qs("Найдено"));
    EXPECT_FALSE(list->model()->index(0, 6).data().toString().isEmpty());

    const QModelIndex first = list->model()->index(0, 0);
    // Clicking the centre of the top row's first cell opens that infoblock in the viewer.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    // Opening is asynchronous: the test waits for the document to finish loading and for the
    // viewer to mark at least one match.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->documentPending() && !viewer->highlighted().isEmpty(); }, 30000));
    // The query was typed in capitals, so the marks are compared case-insensitively, and a mark
    // may be a longer word that begins with the query.
    for (const QString& mark : viewer->highlighted())
        EXPECT_TRUE(mark.startsWith(qs("майнинг"), Qt::CaseInsensitive)) << mark.toStdString();

    // Esc gives the section's list back and takes the marks away.
    field->setFocus();
    // The field has focus here, so the Escape goes to the search field.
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
    // A "?" in front of the address starts a search; the query appears in the search field without
    // the question mark.
    type(url, "?хеш");
    EXPECT_TRUE(kb->isSearching());
    EXPECT_EQ(field->text(), qs("хеш"));
    EXPECT_TRUE(inibs().contains(qs("nrvmine005")));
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

}  // namespace
