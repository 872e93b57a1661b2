// Takes the search and editing screenshots: the main window in a prepared working folder, a search
// with its best hit opened, an infoblock taken into editing with the question over it, the editing
// page, and the preview of a new infoblock.
//   knowledge_screenshots WORKDIR OUTDIR      (under Xvfb: the question is a window of its own)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/mainform.h"
#include "knowledge/knowledgebase.h"
#include "knowledge/ui/editsel.h"
#include "knowledge/ui/knowledgetab.h"
#include "tests/support/screenshots.h"

namespace {

template<class T>
T* child(QObject* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) {
        std::fprintf(stderr, "no widget %s\n", name);
        std::exit(1);
    }
    return w;
}

bool saveScreen(const QWidget& window, const QString& file)
{
    QTest::qWait(400);
    // The screen, so that windows over the main window are in the picture.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0).copy(window.frameGeometry());
    return shot.save(file);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::optional<QString> outDir =
        testsupport::startScreenshots(argc, argv, 2, 2, "knowledge_screenshots WORKDIR OUTDIR");
    if (!outDir)
        return 2;
    const QString out = *outDir;
    app::TMainForm::Options options;
    options.trayAllowed = false;
    app::TMainForm main(options);
    main.timer(QStringLiteral("Timer4connect"))->stop();
    main.move(0, 0);
    main.resize(1280, 800);
    main.show();
    QTimer* timer2 = main.timer(QStringLiteral("Timer2"));
    if (!QTest::qWaitFor([timer2] { return !timer2->isActive(); }, 30000))
        return 1;
    knowledge::KnowledgeBase& kb = main.knowledgeBase();
    knowledge_ui::KnowledgeTab* tab = main.knowledgeTab();
    auto* list = child<QTableView>(tab, "StringGrid1");
    const auto pendingDone = [&kb] { return QTest::qWaitFor([&kb] { return !kb.documentPending(); }, 30000); };

    // A search: Ctrl+F, the words, the best hit opened with its matches marked.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    if (!QTest::qWaitFor([&kb] { return !kb.searchIndex().busy(); }, 30000))
        return 1;
    auto* search = child<QLineEdit>(tab, "SearchIB");
    search->setText(QStringLiteral("каналы"));
    QTest::keyClick(search, Qt::Key_Return);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    pendingDone();
    if (!testsupport::saveShot(main, out + QStringLiteral("/knowledge-search.png")))
        return 1;
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Escape);

    // An infoblock opened for reading, then taken into editing: the question comes first.
    int row = 0;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, 1).data().toString() == QLatin1String("nrvchat004"))
            row = r;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    pendingDone();
    QTest::mouseClick(child<QAbstractButton>(tab, "SpeedButton18"), Qt::LeftButton);
    if (!saveScreen(main, out + QStringLiteral("/knowledge-edit-question.png")))
        return 1;
    QTest::mouseClick(child<QAbstractButton>(tab->editSel(), "BitBtnContinue"), Qt::LeftButton);
    pendingDone();
    auto* editor = child<QPlainTextEdit>(tab, "CurrentText");
    QTextCursor c = editor->textCursor();
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 2);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    editor->setFocus();
    if (!testsupport::saveShot(main, out + QStringLiteral("/knowledge-editing.png")))
        return 1;

    // A new infoblock: some text, a link to the infoblock last read, and the preview.
    QTest::mouseClick(child<QAbstractButton>(tab, "SpeedButton3"), Qt::LeftButton);
    editor->setPlainText(QStringLiteral("<html><body>\n<h1>Заметки о каналах</h1>\n"
                                        "<p>Черновик инфоблока: <b>жирный</b>, <i>курсив</i>, "
                                        "<u>подчёркнутый</u> текст.</p>\n<p>Подробнее:</p>\n"
                                        "</body></html>\n"));
    QTextCursor at = editor->textCursor();
    at.movePosition(QTextCursor::Start);
    at.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 4);
    editor->setTextCursor(at);
    QTest::mouseClick(child<QAbstractButton>(tab, "ButtonAddLink"), Qt::LeftButton);
    child<QLineEdit>(tab, "EditName")->setText(QStringLiteral("Заметки о каналах"));
    child<QLineEdit>(tab, "EditTags")->setText(QStringLiteral("чат, заметки"));
    if (!testsupport::saveShot(main, out + QStringLiteral("/knowledge-new.png")))
        return 1;
    QTest::mouseClick(child<QAbstractButton>(tab, "ButtonPreview"), Qt::LeftButton);
    if (!testsupport::saveShot(main, out + QStringLiteral("/knowledge-preview.png")))
        return 1;
    main.close();
    return 0;
}
