// The knowledge-base tab, the catalogue editor and the section chooser, driven through their widgets.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "common/clock.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/starterbase.h"
#include "knowledge/ui/direditform.h"
#include "knowledge/ui/knowledgetab.h"
#include "knowledge/ui/selecho.h"
#include "tests/knowledge/knowledge_test_util.h"
#include "tests/support/workdir.h"

using knowledge::KnowledgeBase;
using knowledge_ui::KnowledgeTab;

namespace {

template<class T>
T* find(QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no widget " << name;
    return w;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// An item view takes a double click only after a press on the same item.
void doubleClick(QWidget* viewport, QPoint p)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, p);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, p);
}

QTreeWidgetItem* nodeEndingWith(QTreeWidget* tree, const QString& suffix)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->text(0).endsWith(suffix))
            return *it;
    return nullptr;
}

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

class TabTest : public ::testing::Test
{
protected:
    // The start-up steps of the main window, in its order.
    void start(bool starterBase = true)
    {
        if (starterBase)
            knowledge::buildStarterBase(testsupport::sourcePath(QStringLiteral("data/knowledge")), wd.path());
        kb = std::make_unique<KnowledgeBase>(clock);
        tab = std::make_unique<KnowledgeTab>(*kb);
        QObject::connect(tab.get(), &KnowledgeTab::logIB, [this](const QString& l) { log << l; });
        errors = std::make_unique<QSignalSpy>(tab.get(), &KnowledgeTab::errorReported);
        tab->resize(1300, 850);
        tab->fillTypeList();
        tab->setupGrids();
        tab->loadCategoryCaptions();
        tab->openTable();
        tab->fillList();
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        tab->activateFirstPage();
        tab->setListProportions();
        tab->loadCatalogue();
        list = find<QTableWidget>(tab.get(), "StringGrid1");
        tree = find<QTreeWidget>(tab.get(), "TreeView1");
        url = find<QLineEdit>(tab.get(), "URLadr");
        viewer = find<html_viewer::HtmlViewer>(tab.get(), "htmlLite1");
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << (list->item(r, c) ? list->item(r, c)->text() : QString());
        return out;
    }

    int rowOf(const char* inib) const { return static_cast<int>(column(1).indexOf(qs(inib))); }

    void clickRow(int row, int columnIndex = 0)
    {
        ASSERT_GE(row, 0);
        const QRect r = list->visualRect(list->model()->index(row, columnIndex));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Clicks the link whose visible text starts with `text` in the shown document.
    void clickLink(const QString& text)
    {
        QTextCursor c = viewer->document()->find(text);
        ASSERT_FALSE(c.isNull()) << text.toStdString();
        c.setPosition(c.selectionStart() + 1);
        viewer->ensureCursorVisible();
        viewer->setTextCursor(c);
        viewer->ensureCursorVisible();
        const QPoint p = viewer->cursorRect(c).center();
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, p);
    }

    QString text(const char* name) { return find<QLineEdit>(tab.get(), name)->text(); }
    QString shown() const { return viewer->document()->toPlainText(); }

    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0))};
    std::unique_ptr<KnowledgeBase> kb;
    std::unique_ptr<KnowledgeTab> tab;
    std::unique_ptr<QSignalSpy> errors;
    QStringList log;
    QTableWidget* list = nullptr;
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
    EXPECT_TRUE(nodeEndingWith(tree, qs("#chat.norvane.it.nrv")));
    EXPECT_EQ(url->text(), qs("htap://nrv"));
    EXPECT_EQ(list->rowCount(), 7);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), qs("Название ИнфоБлока"));
    EXPECT_EQ(list->columnCount(), 7);
    EXPECT_EQ(find<QTableWidget>(tab.get(), "StringGrid5")->item(2, 0)->text(), qs("Справки"));
    EXPECT_EQ(find<QAbstractButton>(tab.get(), "SpeedButton83")->text(), qs("Искусcтво\nлитература, философия"));
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errors->count(), 0);

    // The columns share the grid's width in the proportions 160:70:50:50:54:30:30.
    int sum = 0;
    for (int c = 0; c < 7; ++c)
        sum += list->columnWidth(c);
    EXPECT_NEAR(sum, list->viewport()->width(), 1);
    EXPECT_NEAR(double(list->columnWidth(0)) / list->columnWidth(1), 160.0 / 70.0, 0.05);
}

TEST_F(TabTest, SelectingASectionFillsTheList)
{
    start();
    clickNode(tree, nodeEndingWith(tree, qs("#news.nrv")));
    EXPECT_EQ(url->text(), qs("htap://news.nrv"));
    EXPECT_EQ(kb->currentSectionPath(), qs("news.nrv"));
    EXPECT_EQ(column(1), QStringList{qs("nrvnews007")});

    QTreeWidgetItem* it = nodeEndingWith(tree, qs("#it.nrv"));
    it->setExpanded(true);
    QTreeWidgetItem* norvane = nodeEndingWith(tree, qs("#norvane.it.nrv"));
    norvane->setExpanded(true);
    clickNode(tree, nodeEndingWith(tree, qs("#mining.norvane.it.nrv")));
    EXPECT_EQ(column(1), (QStringList{qs("nrvmine005"), qs("nrvcoin006")}));

    // A section with nothing in it leaves one empty row.
    clickNode(tree, nodeEndingWith(tree, qs("#politic.nrv")));
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(column(1), QStringList{QString()});
    clickRow(0);  // an empty row opens nothing
    EXPECT_TRUE(shown().isEmpty());

    clickNode(tree, tree->topLevelItem(0));
    EXPECT_EQ(list->rowCount(), 7);
}

TEST_F(TabTest, ClickingARowShowsTheInfoblockWithItsProperties)
{
    start();
    clickRow(rowOf("nrvtabs002"));
    EXPECT_EQ(url->text(), qs("htap://nrvtabs002#nrv"));
    EXPECT_TRUE(shown().contains(qs("Вкладки терминала F1–F7")));
    EXPECT_EQ(text("EditName"), qs("Вкладки терминала F1–F7"));
    EXPECT_EQ(text("EditDir"), qs("tabs.norvane.it.nrv"));
    EXPECT_EQ(find<QComboBox>(tab.get(), "ComboType")->currentText(), qs("Справка"));
    EXPECT_EQ(text("EditCreater"), qs("1"));
    EXPECT_EQ(text("EditSize"), QString::number(viewer->textLength()) + qs(" Байт"));
    EXPECT_TRUE(find<QPlainTextEdit>(tab.get(), "CurrentText")->toPlainText().startsWith(qs("<html>")));
    EXPECT_EQ(kb->openedInib, qs("nrvtabs002"));
    EXPECT_EQ(kb->openedRecNo, 2);
    auto* journal = find<QTableWidget>(tab.get(), "SG_Journal");
    EXPECT_EQ(journal->item(0, 0)->text(), qs("nrvtabs002"));
    EXPECT_EQ(journal->item(0, 1)->text(), qs("***"));
    EXPECT_EQ(find<QTabWidget>(tab.get(), "PageControlDocument")->currentWidget()->objectName(), qs("TabSheet10"));
}

TEST_F(TabTest, LinksOpenOtherInfoblocksAndKeepTheTablesRecord)
{
    start();
    clickRow(rowOf("nrvstart01"));
    ASSERT_TRUE(shown().contains(qs("Добро пожаловать")));
    clickLink(qs("Вкладки терминала F1–F7"));
    EXPECT_TRUE(shown().startsWith(qs("Вкладки терминала F1–F7")));
    // The properties are those of the table's current record, the one opened from the list.
    EXPECT_EQ(text("EditName"), qs("Добро пожаловать в Норвейн"));
    EXPECT_EQ(kb->journal().row(1).inib, qs("nrvtabs002"));
    EXPECT_EQ(kb->journal().row(2).inib, qs("nrvstart01"));

    clickLink(qs("начал"));  // back to the start page by its link
    EXPECT_TRUE(shown().startsWith(qs("Добро пожаловать")));
    const QString before = shown();
    clickLink(qs("Наверх"));  // "#top" stays in the document
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(kb->journal().row(1).inib, qs("nrvstart01"));
    EXPECT_EQ(kb->journal().row(4).inib, QString());
}

TEST_F(TabTest, BackAndForwardWalkTheJournalWithoutAddingEntries)
{
    start();
    for (const char* id : {"nrvstart01", "nrvchat004", "nrvcoin006"})
        clickRow(rowOf(id));
    auto* forward = find<QAbstractButton>(tab.get(), "SpeedButton8");
    auto* back = find<QAbstractButton>(tab.get(), "SpeedButton9");
    click(forward);
    EXPECT_EQ(url->text(), qs("htap://nrvchat004#nrv"));
    EXPECT_TRUE(shown().startsWith(qs("Чат и каналы")));
    click(forward);
    EXPECT_EQ(url->text(), qs("htap://nrvstart01#nrv"));
    click(forward);  // an empty row: nothing changes but the position
    EXPECT_EQ(url->text(), qs("htap://nrvstart01#nrv"));
    EXPECT_EQ(kb->journal().position(), 4);
    click(back);
    click(back);
    click(back);
    EXPECT_EQ(url->text(), qs("htap://nrvcoin006#nrv"));
    click(back);  // stops at row 1
    EXPECT_EQ(kb->journal().position(), 1);
    EXPECT_TRUE(shown().startsWith(qs("Монеты и транзакции")));
    EXPECT_EQ(kb->journal().row(4).inib, QString());
    EXPECT_EQ(find<QTableWidget>(tab.get(), "SG_Journal")->currentRow(), 0);
}

TEST_F(TabTest, FiftyOneOpeningsThroughTheListKeepFiftyRows)
{
    start();
    for (int i = 0; i < 51; ++i)
        clickRow(i % 7);
    auto* journal = find<QTableWidget>(tab.get(), "SG_Journal");
    EXPECT_EQ(journal->rowCount(), 50);
    EXPECT_EQ(journal->item(0, 0)->text(), column(1)[50 % 7]);
    EXPECT_EQ(journal->item(49, 0)->text(), column(1)[1]);  // opening 0 has gone
    for (int i = 0; i < 60; ++i)
        click(find<QAbstractButton>(tab.get(), "SpeedButton8"));
    EXPECT_EQ(kb->journal().position(), 50);
}

TEST_F(TabTest, TheAddressBarOpensOnFocusAndOnEnter)
{
    start();
    url->setText(qs("htap://nrvchat004#chat.norvane.it.nrv"));
    url->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(url->hasFocus());
    EXPECT_TRUE(shown().startsWith(qs("Чат и каналы")));
    EXPECT_EQ(kb->journal().row(1).inib, qs("nrvchat004"));

    // Without "#" nothing opens, but the properties are refreshed from the current record.
    clickRow(rowOf("nrvnews007"));
    tree->setFocus();
    url->setText(qs("htap://nrvmine005"));
    url->setFocus();
    QTest::keyClick(url, Qt::Key_Return);
    EXPECT_TRUE(shown().contains(qs("бета-версия")));
    EXPECT_EQ(text("EditName"), qs("Вышла бета-версия терминала 2.02"));

    // An identifier that is not [0-9a-z] never becomes a path.
    wd.writeFile(QStringLiteral("base/evil.iba"), "<p>evil</p>");
    url->setText(qs("htap://../evil#nrv"));
    QTest::keyClick(url, Qt::Key_Return);
    EXPECT_FALSE(shown().contains(qs("evil")));
}

TEST_F(TabTest, DeleteHidesTheRecordAndPackRemovesIt)
{
    start();
    const int row = rowOf("nrvchat004");
    clickRow(row);
    click(find<QAbstractButton>(tab.get(), "SpeedButton5"));
    EXPECT_EQ(rowOf("nrvchat004"), -1);
    EXPECT_EQ(list->rowCount(), 6);
    EXPECT_EQ(kb->table().recordCount(), 7);
    EXPECT_TRUE(wd.readFile(QStringLiteral("base/p2p/nrvchat004.iba")).size() > 0);  // the file stays
    tab->packDatabase();
    EXPECT_EQ(kb->table().recordCount(), 6);
    EXPECT_EQ(list->rowCount(), 6);
    // After the pack the row numbers are current: deleting the coins row removes that one.
    clickRow(rowOf("nrvcoin006"));
    click(find<QAbstractButton>(tab.get(), "SpeedButton5"));
    EXPECT_EQ(rowOf("nrvcoin006"), -1);
    EXPECT_NE(rowOf("nrvmine005"), -1);
    EXPECT_NE(rowOf("nrvnews007"), -1);
}

TEST_F(TabTest, CompactViewListsNamesInColumnsAndStillOpens)
{
    start();
    auto* compact = find<QAbstractButton>(tab.get(), "SpeedButton4");
    click(compact);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), qs("Инфоблок"));
    EXPECT_GE(list->columnCount(), 6);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(list->item(0, 0)->text(), qs("Добро пожаловать в Норвейн"));
    EXPECT_NEAR(list->columnWidth(0), list->viewport()->width() / 6, 1);
    // Names run down a column and continue at the top of the next.
    const int rows = list->rowCount();
    ASSERT_GE(rows, 1);
    QStringList names;
    for (int c = 0; c < list->columnCount(); ++c)
        for (int r = 0; r < rows; ++r)
            if (list->item(r, c) && !list->item(r, c)->text().isEmpty())
                names << list->item(r, c)->text();
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(names.last(), qs("Вышла бета-версия терминала 2.02"));

    const QModelIndex coins = list->model()
                                  ->match(list->model()->index(0, 0), Qt::DisplayRole, qs("Монеты и транзакции"), 1,
                                          Qt::MatchExactly | Qt::MatchWrap)
                                  .value(0);
    if (!coins.isValid()) {
        // Search every cell: match() looks in one column only.
        for (int c = 0; c < list->columnCount(); ++c)
            for (int r = 0; r < rows; ++r)
                if (list->item(r, c) && list->item(r, c)->text() == qs("Монеты и транзакции"))
                    clickRow(r, c);
    } else {
        clickRow(coins.row(), coins.column());
    }
    EXPECT_TRUE(shown().startsWith(qs("Монеты и транзакции")));

    click(compact);
    EXPECT_EQ(list->columnCount(), 7);
    EXPECT_EQ(list->rowCount(), 7);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(TabTest, CategoryButtonsSelectTheirSection)
{
    start();
    auto* news = find<QAbstractButton>(tab.get(), "SpeedButton45");
    auto* all = find<QAbstractButton>(tab.get(), "SpeedButton98");
    click(news);
    EXPECT_TRUE(news->isChecked());
    EXPECT_TRUE(news->font().bold());
    EXPECT_EQ(url->text(), qs("htap://news.nrv"));
    EXPECT_EQ(column(1), QStringList{qs("nrvnews007")});
    click(all);
    EXPECT_FALSE(news->isChecked());
    EXPECT_FALSE(news->font().bold());
    EXPECT_TRUE(all->font().bold());
    EXPECT_EQ(url->text(), qs("htap://nrv"));
    EXPECT_EQ(list->rowCount(), 7);
}

TEST_F(TabTest, LayoutButtons)
{
    start();
    auto* props = find<QWidget>(tab.get(), "PanelProperties");
    auto* restore = find<QAbstractButton>(tab.get(), "BitBtn15");
    click(find<QAbstractButton>(tab.get(), "BitBtn1"));
    EXPECT_FALSE(props->isVisible());
    EXPECT_TRUE(restore->isVisible());
    click(restore);
    EXPECT_TRUE(props->isVisible());
    EXPECT_FALSE(restore->isVisible());

    auto* listToggle = find<QAbstractButton>(tab.get(), "SpeedButton13");
    EXPECT_TRUE(listToggle->isChecked());
    click(listToggle);
    EXPECT_FALSE(find<QWidget>(tab.get(), "PanelList")->isVisible());
    click(listToggle);
    EXPECT_TRUE(list->isVisible());

    click(find<QAbstractButton>(tab.get(), "SpeedButton36"));
    EXPECT_FALSE(find<QWidget>(tab.get(), "PageControl1")->isVisible());
    EXPECT_FALSE(find<QWidget>(tab.get(), "StringGrid5")->isVisible());
    EXPECT_FALSE(find<QWidget>(tab.get(), "PanelListButtons")->isVisible());
    QApplication::processEvents();
    int sum = 0;
    for (int c = 0; c < 7; ++c)
        sum += list->columnWidth(c);
    EXPECT_NEAR(sum, list->viewport()->width(), 1);  // re-laid out for the wider list
    click(find<QAbstractButton>(tab.get(), "SpeedButton36"));
    EXPECT_TRUE(find<QWidget>(tab.get(), "PageControl1")->isVisible());

    auto* mainSplitter = find<QSplitter>(tab.get(), "SplitterMain");
    EXPECT_EQ(mainSplitter->orientation(), Qt::Horizontal);
    click(find<QAbstractButton>(tab.get(), "SpeedButton93"));
    EXPECT_EQ(mainSplitter->orientation(), Qt::Vertical);
    EXPECT_EQ(find<QSplitter>(tab.get(), "SplitterList")->orientation(), Qt::Horizontal);

    QSignalSpy frame(tab.get(), &KnowledgeTab::frameToggled);
    EXPECT_EQ(tab->frameToggle()->objectName(), qs("SpeedButton21"));
    EXPECT_TRUE(tab->frameToggle()->isChecked());
    click(tab->frameToggle());
    ASSERT_EQ(frame.count(), 1);
    EXPECT_FALSE(frame.at(0).at(0).toBool());

    EXPECT_TRUE(tab->saveOnExit());
    click(find<QAbstractButton>(tab.get(), "SpeedButton76"));
    EXPECT_FALSE(tab->saveOnExit());
}

TEST_F(TabTest, RatingGridCountsClicksAndShadesByTheLargest)
{
    start();
    auto* rating = find<QTableWidget>(tab.get(), "StringGrid2");
    ASSERT_EQ(rating->columnCount(), 5);
    ASSERT_EQ(rating->rowCount(), 6);
    const auto clickCell = [rating](int r, int c) {
        QTest::mouseClick(rating->viewport(), Qt::LeftButton, {},
                          rating->visualRect(rating->model()->index(r, c)).center());
    };
    clickCell(3, 2);
    clickCell(3, 2);
    clickCell(0, 0);
    EXPECT_EQ(kb->rating().count(2, 3), 2);
    EXPECT_EQ(kb->rating().count(0, 0), 1);
    EXPECT_EQ(kb->rating().maximum(), 2);
    EXPECT_EQ(kb->rating().greyLevel(2, 3), 0);
    EXPECT_EQ(kb->rating().greyLevel(0, 0), 127);  // 255 - round(127.5), halves to even
    EXPECT_EQ(kb->rating().greyLevel(4, 5), 255);
    // The most-clicked cell is drawn black.
    const QImage img = rating->viewport()->grab().toImage();
    EXPECT_EQ(qGray(img.pixel(rating->visualRect(rating->model()->index(3, 2)).center())), 0);
    EXPECT_EQ(qGray(img.pixel(rating->visualRect(rating->model()->index(5, 4)).center())), 255);
}

TEST_F(TabTest, AnUnopenableTableIsReportedOnceAndTheTabRunsOn)
{
    // No "base/" folder: the table cannot be created.
    start(false);
    EXPECT_EQ(errors->count(), 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(qs("baseib.dbf"))) << log[0].toStdString();
    EXPECT_FALSE(kb->table().isOpen());
    tab->fillList();
    tab->packDatabase();
    click(find<QAbstractButton>(tab.get(), "SpeedButton5"));
    // Without echocat.dat the tree shows nothing, not even the root.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(kb->currentSectionPath(), qs("nrv"));
    EXPECT_EQ(kb->catalogue().lastEchoIndex(), 1);
    click(find<QAbstractButton>(tab.get(), "SpeedButton45"));
    url->setText(qs("htap://nrvstart01#nrv"));
    QTest::keyClick(url, Qt::Key_Return);
    EXPECT_EQ(errors->count(), 1);
    EXPECT_EQ(log.size(), 1);
    tab->closeTables();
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
    cat.setEntries({a, b});
    wd.writeFile(QStringLiteral("base/echocat.dat"), cat.toBytes() + QByteArray(100, 'x'));
    start(false);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), qs("Новости #news.nrv"));
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), qs("Мир #world.news.nrv"));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains(qs("100"))) << log.last().toStdString();
}

// ---------------------------------------------------------------- windows

TEST_F(TabTest, SectionChooserTakesThePathOfADoubleClickedNode)
{
    knowledge::buildStarterBase(testsupport::sourcePath(QStringLiteral("data/knowledge")), wd.path());
    KnowledgeBase base(clock);
    knowledge_ui::TSelEcho sel(base);
    EXPECT_EQ(sel.windowTitle(), qs("Выбрать категорию"));
    QSignalSpy chosen(&sel, &knowledge_ui::TSelEcho::sectionChosen);
    base.loadCatalogue();
    sel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sel));
    auto* tree2 = find<QTreeWidget>(&sel, "TreeView2");
    ASSERT_EQ(tree2->topLevelItemCount(), 9);
    clickNode(tree2, nodeEndingWith(tree2, qs("#news.nrv")), true);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), qs("news.nrv"));
    EXPECT_EQ(sel.chosenSection(), qs("news.nrv"));
    EXPECT_FALSE(sel.isVisible());
}

namespace {

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wd.makeDirs({QStringLiteral("base")});
        knowledge::EchoCatalogue cat;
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
        cat.setEntries({rec("sci", "", "", 3), rec("sci", "world", "", 3), rec("news", "", "", 1),
                        rec("news", "world", "", 1), rec("news", "world", "europe", 1)});
        cat.save(QStringLiteral("base/echocat.dat"));
        kb = std::make_unique<KnowledgeBase>();
        kb->loadCatalogue();
        form = std::make_unique<knowledge_ui::TDirEditForm>(*kb);
        grid = find<QTableWidget>(form.get(), "EchoGrid");
    }

    void pressButton(const char* text)
    {
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8(text))
                return click(b);
        ADD_FAILURE() << "no button " << text;
    }

    void setField(const char* name, const QString& value) { find<QLineEdit>(form.get(), name)->setText(value); }

    testsupport::WorkDir wd;
    std::unique_ptr<KnowledgeBase> kb;
    std::unique_ptr<knowledge_ui::TDirEditForm> form;
    QTableWidget* grid = nullptr;
};

}  // namespace

TEST_F(EditorTest, FillTimerFillsTheGridOnceAfterFiveSeconds)
{
    EXPECT_EQ(form->windowTitle(), qs("Структура Эхоталогов (Эхоталого-Доменная Служба Имен)"));
    auto* timer = form->findChild<QTimer*>(QStringLiteral("TimerFill"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->rowCount() == 5; }, 7000));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), qs("Эхталог L1"));
    EXPECT_EQ(grid->item(0, 0)->text(), qs("03/00/00"));
    EXPECT_EQ(grid->item(4, 1)->text(), qs("europe"));
    EXPECT_EQ(grid->item(4, 3)->text(), qs("news"));
    EXPECT_EQ(grid->item(4, 6)->text(), qs("5"));
    EXPECT_EQ(find<QTableWidget>(form.get(), "DomensGrid")->columnCount(), 6);
    EXPECT_EQ(find<QTableWidget>(form.get(), "DomensGrid")->rowCount(), 0);
}

TEST_F(EditorTest, ButtonsEditSortAndSaveTheCatalogue)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(grid->rowCount(), 5);

    // A double click copies a row into the fields.
    doubleClick(grid->viewport(), grid->visualRect(grid->model()->index(4, 0)).center());
    EXPECT_EQ(find<QLineEdit>(form.get(), "EditL3")->text(), qs("europe"));
    EXPECT_EQ(find<QLineEdit>(form.get(), "EditN1")->text(), qs("1"));

    setField("EditL3", qs("asia"));
    setField("EditEchoName", qs("Азия"));
    pressButton("Новый эхоталог");
    ASSERT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->item(5, 1)->text(), qs("asia"));

    // A number above 255 is refused and nothing changes.
    setField("EditN2", qs("300"));
    pressButton("Новый эхоталог");
    EXPECT_EQ(grid->rowCount(), 6);
    EXPECT_FALSE(find<QLabel>(form.get(), "LabelEchoStatus")->text().isEmpty());
    setField("EditN2", qs("2"));

    grid->selectRow(1);
    setField("EditL1", qs("sci"));
    setField("EditL2", qs("math"));
    setField("EditL3", QString());
    pressButton("Дописать");
    EXPECT_EQ(grid->item(1, 2)->text(), qs("math"));
    EXPECT_EQ(grid->item(1, 0)->text(), qs("01/02/00"));

    // Two groups share the level-2 name "world": sorting still ends, in (L1, L2, L3) order.
    kb->catalogue().overwrite(1, knowledge::EchoFields{qs("sci"), qs("world"), {}, {}, {}, {}, qs("x"), 0, 1});
    pressButton("Упорядочить");
    QStringList order;
    for (int r = 0; r < grid->rowCount(); ++r)
        order << grid->item(r, 3)->text() + QLatin1Char('/') + grid->item(r, 2)->text() + QLatin1Char('/')
                + grid->item(r, 1)->text();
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
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(kb->catalogue().lastEchoIndex(), 2);
}
