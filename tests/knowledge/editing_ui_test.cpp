// Creating, editing, saving and publishing infoblocks on the knowledge tab of the real main window,
// driven through the widgets by name; publishing goes to a scripted servent on loopback.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include "app/consoletab.h"
#include "app/mainform.h"
#include "common/clock.h"
#include "common/guard.h"
#include "common/texts.h"
#include "html_viewer/htmlviewer.h"
#include "knowledge/editsession.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/starterbase.h"
#include "knowledge/ui/editsel.h"
#include "knowledge/ui/knowledgetab.h"
#include "knowledge/ui/selecho.h"
#include "net/network.h"
#include "platform/runmarker.h"
#include "tests/knowledge/tab_test_util.h"
#include "tests/net/net_test_util.h"
#include "tests/support/keys.h"
#include "tests/support/workdir.h"

using knowledge::KnowledgeBase;
using knowledge_ui::KnowledgeTab;
using nettest::qs;

namespace {

using tabtest::click;
using tabtest::find;

using testsupport::typeText;

class EditingTest : public ::testing::Test
{
protected:
    void start()
    {
        wd.copySkeleton();  // the folders the other tabs expect
        // Builds the starter infoblocks from the source data into the working folder before the
        // window opens, so the tab finds them on first show; the tests count on its seven records,
        // which makes the first saved infoblock record 8.
        knowledge::buildStarterBase(testsupport::sourcePath(QStringLiteral("data/knowledge")), wd.path());
        app::TMainForm::Options o;
        o.clock = &clock;
        o.atoms = &atoms;
        o.serventHost = QStringLiteral("127.0.0.1");
        o.serventPort = servent.port();
        // The clock and atoms are the fixture's own, so every time the panels show comes from the
        // FixedClock, and the servent address points the network at the scripted servent on
        // loopback.
        window = tabtest::startMainWindow(o);
        // Connected only when a test asks for it.
        window->timer(QStringLiteral("Timer4connect"))->stop();
        // These are borrowed from the window and stay valid only while window lives; all of them
        // are null until start has run.
        kb = &window->knowledgeBase();
        tab = window->knowledgeTab();
        list = find<QTableView>(tab, "StringGrid1");
        url = find<QLineEdit>(tab, "URLadr");
        viewer = find<html_viewer::HtmlViewer>(tab, "htmlLite1");
        editor = find<QPlainTextEdit>(tab, "CurrentText");
        pages = find<QTabWidget>(tab, "PageControlDocument");
        save = find<QAbstractButton>(tab, "BitBtn7");
        publish = find<QAbstractButton>(tab, "BitBtn12");
        editButton = find<QAbstractButton>(tab, "SpeedButton18");
        question = tab->editSel();
        ASSERT_NE(question, nullptr);
        logIBs = window->console()->findChild<QPlainTextEdit*>(QStringLiteral("LogIBs"));
        ASSERT_NE(logIBs, nullptr);
    }

    // Triggers one connect attempt now instead of waiting for the stopped timer. It then waits for
    // the servent to see a client, for the connection to report active and for "#nickname" to
    // arrive, and clears what was received so later checks see only the bytes a test sends.
    void connectToServent()
    {
        net::Connection& c = window->network().connection();
        c.ReconnectCountdown = 1;
        c.Timer4connectTimer();
        ASSERT_TRUE(servent.waitForClient());
        ASSERT_TRUE(QTest::qWaitFor([&c] { return c.isActive(); }, 30000));
        ASSERT_TRUE(servent.waitForText("#nickname"));
        servent.clearReceived();
    }

    // Opening a row loads its document asynchronously; this waits up to 30 s until nothing is
    // pending, so checks on the viewer or editor text see the loaded document.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !kb->documentPending(); }, 30000));
    }

    // Linear search of the list model's column 1, which holds the inib. It returns -1 when no row
    // has it, and the click helpers assert against that.
    int rowOf(const char* inib) const
    {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 1).data().toString() == qs(inib))
                return r;
        return -1;
    }

    QPoint cellCentre(int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        // Scrolling first keeps the rect inside the viewport; for a row scrolled out of view the
        // click point would miss.
        list->scrollTo(index);
        return list->visualRect(index).center();
    }

    void clickRow(const char* inib)
    {
        const int r = rowOf(inib);
        ASSERT_GE(r, 0) << inib;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellCentre(r));
    }

    // A single click selects the row and the double click then acts on it, as a user's would; on a
    // listed row it raises the editing question.
    void doubleClickRow(const char* inib)
    {
        const int r = rowOf(inib);
        ASSERT_GE(r, 0) << inib;
        const QPoint p = cellCentre(r);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
    }

    // A row opened for reading, then the edit button and "Продолжить редактирование".
    void editRow(const char* inib)
    {
        clickRow(inib);
        settle();
        click(editButton);
        ASSERT_TRUE(question->isVisible());
        click(find<QAbstractButton>(question, "BitBtnContinue"));
        ASSERT_FALSE(question->isVisible());
        // A second wait, because continuing may still be loading the row's text into the editor.
        settle();
    }

    void typeInto(const char* name, const QString& text)
    {
        // Clearing first makes the typed text replace the panel's default, such as
        // "Новый_Инфоблок", instead of joining it.
        auto* e = find<QLineEdit>(tab, name);
        e->clear();
        typeText(e, text);
    }

    void typeAtEnd(const QString& text)
    {
        // typeText types at the caret, so without this the text would go wherever the caret last
        // stood.
        editor->moveCursor(QTextCursor::End);
        typeText(editor, text);
    }

    knowledge::InfoblockRecord record(int recNo)
    {
        // Moves the table's cursor to recNo before reading it, and leaves the table standing
        // there.
        kb->table().goTo(recNo);
        return kb->table().current();
    }

    int selectedRecord() const
    {
        const knowledge::ListRow* row = kb->list().rowAt(list->currentIndex());
        // Gives 0 when the current index has no list row or is not selected; record numbers in
        // these tests start at 1, so 0 means no selection.
        return row && list->selectionModel()->isSelected(list->currentIndex()) ? row->recNo : 0;
    }

    QString field(const char* name) { return find<QLineEdit>(tab, name)->text(); }
    QString page() const { return pages->currentWidget()->objectName(); }
    QString shown() const { return viewer->document()->toPlainText(); }

    // Members are built in declaration order: atomDir before atoms, which uses its path, and
    // errors before errorSink, which appends to it. Destruction runs in reverse, so window goes
    // first, before the servent, clock and atoms it points to.
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    testsupport::WorkDir wd;
    nettest::ScriptedServent servent;
    common::FixedClock clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0))};
    QStringList errors;
    // Every reported error text lands in errors instead of being shown, so tests can assert there
    // are none, or count them.
    common::ScopedErrorHandler errorSink{[this](const QString& t) { errors << t; }};
    std::unique_ptr<app::TMainForm> window;
    KnowledgeBase* kb = nullptr;
    KnowledgeTab* tab = nullptr;
    QTableView* list = nullptr;
    QLineEdit* url = nullptr;
    html_viewer::HtmlViewer* viewer = nullptr;
    QPlainTextEdit* editor = nullptr;
    QTabWidget* pages = nullptr;
    QAbstractButton* save = nullptr;
    QAbstractButton* publish = nullptr;
    QAbstractButton* editButton = nullptr;
    knowledge_ui::TEditSel* question = nullptr;
    QPlainTextEdit* logIBs = nullptr;
};

}  // namespace

TEST_F(EditingTest, ANewInfoblockSavedTwiceIsOneRecordThatTheSecondSaveUpdates)
{
    start();
    // While only viewing, save, publish and writing in the editor are all off; SpeedButton3 turns
    // all three on.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(publish->isEnabled());
    EXPECT_TRUE(editor->isReadOnly());
    const int rows = list->model()->rowCount();
    click(find<QAbstractButton>(tab, "SpeedButton3"));
    EXPECT_EQ(page(), qs("TabSheet12"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(publish->isEnabled());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    // A blank row for the new infoblock, selected.
    ASSERT_EQ(list->model()->rowCount(), rows + 1);
    EXPECT_EQ(list->currentIndex().row(), rows);
    EXPECT_EQ(list->model()->index(rows, 1).data().toString(), QString());
    EXPECT_EQ(field("EditDir"), qs("nrv"));
    EXPECT_EQ(field("EditName"), qs("Новый_Инфоблок"));
    EXPECT_EQ(field("EditCopyright"), qs("no copyright"));
    // The fixed clock's 1 June 2024 12:00 in the panel format; creation and update times start
    // equal.
    EXPECT_EQ(field("EditCreated"), qs("01.06.24-12:00"));
    EXPECT_EQ(field("EditUpdated"), qs("01.06.24-12:00"));

    typeText(editor, qs("<p>Заметка</p>"));
    typeInto("EditName", qs("Моя заметка"));
    typeInto("EditDir", qs("news.nrv"));
    find<QComboBox>(tab, "ComboType")->setCurrentIndex(1);
    click(save);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Seven starter records plus the new one.
    ASSERT_EQ(kb->table().recordCount(), 8);
    knowledge::InfoblockRecord r = record(8);
    const QString inib = r.inib;
    EXPECT_EQ(r.name, qs("Моя заметка"));
    EXPECT_EQ(r.dir, qs("news.nrv"));
    EXPECT_EQ(r.typeIB, qs("1"));
    // 45444.50000 is the fixed clock's noon as a day serial with five decimals; after the save the
    // created field shows this stored value instead of the panel format.
    EXPECT_EQ(r.dateTimeCr, qs("45444.50000"));
    // The file holds the editor text in Windows-1251, with each line ending in CRLF, including the
    // last one.
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/") + inib + QStringLiteral(".iba")),
              common::toCp1251(qs("<p>Заметка</p>\r\n")));
    // The list is filled again and shows the new infoblock's row selected.
    EXPECT_EQ(list->model()->rowCount(), rows + 1);
    EXPECT_EQ(selectedRecord(), 8);
    EXPECT_EQ(field("EditCreated"), qs("45444.50000"));
    EXPECT_FALSE(editButton->isChecked());
    EXPECT_TRUE(save->isEnabled());

    // One hour is 3600/86400 = 1/24 day ≈ 0.04167, so the second save's update time becomes
    // 45444.5 + 0.04167 = 45444.54167 while the creation time stays.
    clock.advanceSecs(3600);
    typeAtEnd(qs("\n<p>Ещё строка</p>"));
    // "Раздел" takes 64 characters; so does the table.
    const QString longDir = QString(70, QLatin1Char('x'));
    typeInto("EditDir", longDir);
    click(save);
    ASSERT_EQ(kb->table().recordCount(), 8);
    r = record(8);
    // Same inib and record: the second save updates the record the first one appended.
    EXPECT_EQ(r.inib, inib);
    EXPECT_EQ(r.dir, longDir.left(64));
    EXPECT_EQ(r.dateTimeCr, qs("45444.50000"));
    EXPECT_EQ(r.dateTimeUpd, qs("45444.54167"));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/") + inib + QStringLiteral(".iba")),
              common::toCp1251(qs("<p>Заметка</p>\r\n<p>Ещё строка</p>\r\n")));
    EXPECT_EQ(list->model()->rowCount(), rows);  // its section is no longer below nrv
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditingTest, EditingAnInfoblockAsksFirstThenSavesKeepingItsCreationTime)
{
    start();
    // Opened for reading first, so openedRecNo names the record and before snapshots it unchanged.
    clickRow("nrvtabs002");
    settle();
    const int recNo = kb->openedRecNo();
    const knowledge::InfoblockRecord before = record(recNo);
    click(editButton);
    EXPECT_TRUE(editButton->isChecked());
    EXPECT_EQ(page(), qs("TabSheet12"));
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->windowTitle(), qs("ВНИМАНИЕ"));
    EXPECT_EQ(find<QLabel>(question, "Label1")->text(), qs(" Режим редактирования "));
    EXPECT_EQ(find<QAbstractButton>(question, "BitBtnContinue")->text(), qs("Продолжить редактирование"));
    EXPECT_EQ(find<QAbstractButton>(question, "BitBtnLeave")->text(), qs("Перейти БЕЗ СОХРАНЕНИЯ"));
    EXPECT_TRUE(question->isModal());
    click(find<QAbstractButton>(question, "BitBtnContinue"));
    EXPECT_FALSE(question->isVisible());
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(editor->toPlainText().contains(qs("Вкладки терминала")));

    typeAtEnd(qs("\n<p>Дописано</p>"));
    clock.advanceSecs(600);
    click(save);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const knowledge::InfoblockRecord after = record(recNo);
    EXPECT_EQ(after.inib, qs("nrvtabs002"));
    EXPECT_EQ(after.dateTimeCr, before.dateTimeCr);
    EXPECT_NE(after.dateTimeUpd, before.dateTimeUpd);
    // 600 s is 600/86400 ≈ 0.00694 day, so 45444.5 + 0.00694 gives 45444.50694.
    EXPECT_EQ(after.dateTimeUpd, qs("45444.50694"));
    EXPECT_EQ(after.tags, before.tags);
    EXPECT_TRUE(
        wd.readFile(QStringLiteral("base/p2p/nrvtabs002.iba")).endsWith(common::toCp1251(qs("<p>Дописано</p>\r\n"))));
    EXPECT_FALSE(editButton->isChecked());
    // Still the seven starter records: editing rewrites in place and appends nothing.
    EXPECT_EQ(kb->table().recordCount(), 7);
}

TEST_F(EditingTest, TheQuestionsAnswersKeepEditingOrLeaveWithoutSaving)
{
    start();
    // A double click on a listed row raises the same question as the edit button.
    doubleClickRow("nrvchat004");
    ASSERT_TRUE(question->isVisible());
    click(find<QAbstractButton>(question, "BitBtnContinue"));
    settle();
    typeAtEnd(qs("ИЗМЕНЕНО"));
    // Kept so the end of the test can show that leaving wrote nothing to the edited file.
    const QByteArray chatFile = wd.readFile(QStringLiteral("base/p2p/nrvchat004.iba"));

    // Another row while editing: the same question; continuing returns to the edited row.
    clickRow("nrvcoin006");
    ASSERT_TRUE(question->isVisible());
    click(find<QAbstractButton>(question, "BitBtnContinue"));
    EXPECT_EQ(list->currentIndex().row(), rowOf("nrvchat004"));
    EXPECT_EQ(page(), qs("TabSheet12"));
    EXPECT_TRUE(editor->toPlainText().endsWith(qs("ИЗМЕНЕНО")));
    EXPECT_TRUE(editButton->isChecked());

    // Closing the question by its frame is the same as continuing.
    clickRow("nrvcoin006");
    ASSERT_TRUE(question->isVisible());
    question->close();
    EXPECT_FALSE(question->isVisible());
    EXPECT_TRUE(editButton->isChecked());

    // Third time, answered "leave": editing ends, and the clicked row opens read-only at its htap
    // address with its own text in viewer and editor.
    clickRow("nrvcoin006");
    click(find<QAbstractButton>(question, "BitBtnLeave"));
    EXPECT_FALSE(question->isVisible());
    EXPECT_FALSE(editButton->isChecked());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(url->text(), qs("htap://nrvcoin006#nrv"));
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Монеты и транзакции")));
    EXPECT_TRUE(editor->toPlainText().contains(qs("Монеты и транзакции")));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/nrvchat004.iba")), chatFile);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditingTest, TagButtonsWrapTheSelectionOrTheClipboardThroughTheClipboard)
{
    start();
    click(find<QAbstractButton>(tab, "SpeedButton3"));
    typeText(editor, qs("одно слово"));
    QTextCursor c = editor->textCursor();
    // Positions 5..10 cover the five letters after "одно ", so the selection is exactly "слово".
    c.setPosition(5);
    c.setPosition(10, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    click(find<QAbstractButton>(tab, "SpeedButtonTagB"));
    EXPECT_EQ(editor->toPlainText(), qs("одно <b>слово</b>"));
    // The wrapped text goes through the clipboard and stays there after the paste.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), qs("<b>слово</b>"));

    // Nothing selected: the clipboard's text is wrapped and goes in at the caret.
    const struct
    {
        const char* button;
        const char* wrapped;
    } tags[] = {{"SpeedButtonTagP", "<p>x</p>"},
                {"SpeedButtonTagI", "<i>x</i>"},
                {"SpeedButtonTagU", "<u>x</u>"},
                {"SpeedButtonTagS", "<s>x</s>"}};
    // Each pass puts "x" on the clipboard and the caret at the start, so every wrapped tag goes in
    // ahead of the previous ones and the original text is pushed to the end.
    for (const auto& t : tags) {
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        editor->moveCursor(QTextCursor::Start);
        click(find<QAbstractButton>(tab, t.button));
        EXPECT_TRUE(editor->toPlainText().startsWith(qs(t.wrapped))) << t.button;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), qs(t.wrapped));
    }
    EXPECT_TRUE(editor->toPlainText().endsWith(qs("одно <b>слово</b>")));
}

TEST_F(EditingTest, SizeAndColourBoxesChangeOnlyHowTheEditorLooks)
{
    start();
    editRow("nrvstart01");
    const QString text = editor->toPlainText();
    auto* size = find<QComboBox>(tab, "ComboFontSize");
    EXPECT_EQ(size->itemText(0), qs("Маленький"));
    EXPECT_EQ(size->itemText(4), qs("Огромный"));
    for (int i : {0, 2, 4}) {
        size->setCurrentIndex(i);
        // Index i gives i*3+6 points: 0 → 6, 2 → 12, 4 → 18.
        EXPECT_EQ(editor->font().pointSize(), i * 3 + 6);
    }
    auto* textColour = find<QComboBox>(tab, "ColorBoxText");
    auto* background = find<QComboBox>(tab, "ColorBoxBack");
    textColour->setCurrentIndex(textColour->findText(qs("Красный")));
    background->setCurrentIndex(background->findText(qs("Жёлтый")));
    EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(Qt::yellow));
    // Font and colours change only the widget's look: the text and the document's modified flag
    // stay as they were.
    EXPECT_EQ(editor->toPlainText(), text);
    EXPECT_FALSE(editor->document()->isModified());
}

TEST_F(EditingTest, PublishSendsTheHeaderThenExactlyTheFilesBytesAndLoadIbAsksForInfoblocks)
{
    start();
    // Connected first, so publish reaches the servent instead of being logged as not sent.
    connectToServent();
    click(find<QAbstractButton>(tab, "SpeedButton3"));
    typeText(editor, qs("<html><body><p>Публикация</p></body></html>"));
    typeInto("EditName", qs("Публикуемый"));
    typeInto("EditTags", qs("тест"));
    click(publish);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const knowledge::EditedInfoblock& e = kb->editor().edited();
    const QByteArray file = wd.readFile(QStringLiteral("base/p2p/") + e.EditInib + QStringLiteral(".iba"));
    ASSERT_FALSE(file.isEmpty());
    // 8 is the new infoblock's record number after the seven starter ones, %2 is the file's length
    // in bytes, both times are the fixed clock's noon, and the empty field after them is the URL.
    const QByteArray header = common::toCp1251(
        qs("infoblock#8#%1#%2#1#1#nrv#Публикуемый#no copyright#45444.50000#45444.50000##тест##none#none#")
            .arg(e.EditInib)
            .arg(file.size()));
    // Waits for the exact total so the comparison sees the whole message and nothing beyond it.
    ASSERT_TRUE(servent.waitForBytes(header.size() + file.size()));
    EXPECT_EQ(servent.received(), header + file);
    EXPECT_TRUE(logIBs->toPlainText().contains(qs("отправлен на сервер"))) << logIBs->toPlainText().toStdString();

    // Cleared so the LoadIB check sees only that request.
    servent.clearReceived();
    click(find<QAbstractButton>(tab, "BitBtnLoadIB"));
    ASSERT_TRUE(servent.waitForText("LoadIB"));
    EXPECT_EQ(servent.received(), QByteArray("LoadIB"));
}

TEST_F(EditingTest, PublishingOfflineSavesAndSaysItWasNotSent)
{
    start();
    // No connectToServent, and start stopped the connect timer, so there is no connection; publish
    // still saves, giving the eighth record.
    click(find<QAbstractButton>(tab, "SpeedButton3"));
    typeText(editor, qs("<p>offline</p>"));
    click(publish);
    EXPECT_EQ(kb->table().recordCount(), 8);
    EXPECT_TRUE(logIBs->toPlainText().contains(qs("Нет связи с сервером: инфоблок ")))
        << logIBs->toPlainText().toStdString();
    click(find<QAbstractButton>(tab, "BitBtnLoadIB"));
    EXPECT_TRUE(logIBs->toPlainText().contains(qs("запрос инфоблоков (LoadIB) не отправлен")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditingTest, ASaveWhereNoFileCanBeWrittenReportsAndChangesNothing)
{
    start();
    editRow("nrvnews007");
    typeAtEnd(qs("<p>не сохранится</p>"));
    // "base/p2p" turned into a file: no infoblock file can be written there, also for root.
    QDir(QStringLiteral("base/p2p")).removeRecursively();
    wd.writeFile(QStringLiteral("base/p2p"), "not a folder");
    // Snapshot of the table file, to show that the failed save left it byte for byte.
    const QByteArray table = wd.readFile(QStringLiteral("base/baseib.dbf"));
    click(save);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(qs("Инфоблок не сохранён"))) << errors[0].toStdString();
    EXPECT_EQ(wd.readFile(QStringLiteral("base/baseib.dbf")), table);
    EXPECT_TRUE(editor->toPlainText().endsWith(qs("<p>не сохранится</p>")));  // nothing typed is lost
    EXPECT_TRUE(save->isEnabled());

    // A new infoblock published into the same broken folder: its save fails, so nothing is
    // appended, the table file is unchanged and nothing reaches the IB log.
    click(find<QAbstractButton>(tab, "SpeedButton3"));
    click(publish);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(kb->table().recordCount(), 7);
    EXPECT_EQ(wd.readFile(QStringLiteral("base/baseib.dbf")), table);
    EXPECT_TRUE(logIBs->toPlainText().isEmpty()) << logIBs->toPlainText().toStdString();
}

TEST_F(EditingTest, ADocumentShownCutIsNotSavedOverTheWholeFile)
{
    start();
    QByteArray bytes = "<html><body>\r\n";
    // At least 3 * 1024 * 1024 = 3145728 bytes of numbered paragraphs, large enough that only the
    // start of the document is shown.
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
        bytes += "<p>Paragraph " + QByteArray::number(i) + "</p>\r\n";
    wd.writeFile(QStringLiteral("base/p2p/big0000001.iba"), bytes);
    knowledge::InfoblockRecord r;
    r.inib = QStringLiteral("big0000001");
    r.dir = QStringLiteral("nrv");
    r.name = QStringLiteral("Big");
    // Appended straight to the table; tableChanged makes the list pick it up so editRow can find
    // its row.
    kb->table().append(r);
    kb->tableChanged();
    editRow("big0000001");
    click(save);
    // The save is refused with a message about seeing only the start, and the file keeps all its
    // bytes.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(qs("только начало"))) << errors[0].toStdString();
    EXPECT_EQ(wd.readFile(QStringLiteral("base/p2p/big0000001.iba")), bytes);
}

TEST_F(EditingTest, AddLinkAndPreviewShowTheUnsavedTextWithAWorkingLink)
{
    start();
    // Read first, so it is the infoblock last shown and becomes the link's target.
    clickRow("nrvchat004");
    settle();
    click(find<QAbstractButton>(tab, "SpeedButton3"));
    typeText(editor, qs("<h1>Черновик</h1>"));
    click(find<QAbstractButton>(tab, "ButtonAddLink"));
    // The link goes in at the start of the editor, as its first block, ahead of the typed draft.
    EXPECT_EQ(editor->document()->firstBlock().text(), qs("<a href=\"htap://nrvchat004#nrv\">Чат и каналы</a>"));
    EXPECT_EQ(editor->document()->lastBlock().text(), qs("<h1>Черновик</h1>"));

    click(find<QAbstractButton>(tab, "ButtonPreview"));
    EXPECT_EQ(page(), qs("TabSheet10"));
    EXPECT_TRUE(shown().contains(qs("Черновик")));
    EXPECT_EQ(kb->table().recordCount(), 7);  // not saved

    // The link opens its infoblock in the viewer; the draft stays in the editor.
    QTextCursor c = viewer->document()->find(qs("Чат и каналы"));
    ASSERT_FALSE(c.isNull());
    // The caret moves one character into the link text, so the click lands on the link and not at
    // its edge.
    c.setPosition(c.selectionStart() + 1);
    viewer->setTextCursor(c);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, viewer->cursorRect(c).center());
    settle();
    EXPECT_TRUE(shown().startsWith(qs("Чат и каналы")));
    EXPECT_TRUE(editor->toPlainText().endsWith(qs("<h1>Черновик</h1>")));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditingTest, TheSectionButtonChoosesFromTheCatalogue)
{
    start();
    auto* choose = find<QAbstractButton>(tab, "ButtonSelectDir");
    // Choosing a section stays off while only viewing; SpeedButton3 turns it on.
    EXPECT_FALSE(choose->isEnabled());
    click(find<QAbstractButton>(tab, "SpeedButton3"));
    click(choose);
    knowledge_ui::TSelEcho* sel = tab->selEcho();
    ASSERT_TRUE(sel->isVisible());
    auto* tree = find<QTreeWidget>(sel, "TreeView2");
    QTreeWidgetItem* news = nullptr;
    // Keeps the last item whose text ends in "#news.nrv".
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).endsWith(qs("#news.nrv")))
            news = *it;
    ASSERT_NE(news, nullptr);
    const QPoint p = tree->visualItemRect(news).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, p);
    // The double click takes the item's section, fills EditDir and closes the chooser.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, p);
    EXPECT_FALSE(sel->isVisible());
    EXPECT_EQ(field("EditDir"), qs("news.nrv"));
}
