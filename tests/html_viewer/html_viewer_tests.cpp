// The HTML viewer: loading from files and lines, links with a "handled" flag, local-only resources.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "common/documentprefix.h"
#include "common/texts.h"
#include "html_viewer/htmlviewer.h"
#include "tests/support/workdir.h"

using html_viewer::HtmlViewer;

namespace {
QString qs(const char* s) { return QString::fromUtf8(s); }

// Clicks the first link of the document.
void clickFirstLink(HtmlViewer& v)
{
    // The cursor only serves to ask where a character sits on screen. The loops walk every
    // fragment of every block until one has a non-empty anchor href.
    QTextCursor c(v.document());
    for (QTextBlock b = v.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().anchorHref().isEmpty()) {
                // Position plus one puts the cursor after the link's first character. The centre
                // of its rectangle then lies on linked text rather than on whatever comes before
                // the link.
                c.setPosition(it.fragment().position() + 1);
                const QPoint p = v.cursorRect(c).center();
                // The click goes to the viewport, the child widget that paints the text and takes
                // mouse input in a text edit.
                QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, p);
                return;
            }
    // This is reached only when no fragment has an href, and the test fails here.
    FAIL() << "no link";
}
}  // namespace

TEST(HtmlViewer, LoadsWindows1251FilesAndLines)
{
    testsupport::WorkDir wd;
    // The file is written as Windows-1251 bytes, so the Cyrillic text reads back only if
    // loadFromFile decodes that code page.
    wd.writeFile(QStringLiteral("base/p2p/a.iba"), common::toCp1251(QStringLiteral("<p>Привет, мир</p>")));
    HtmlViewer v;
    EXPECT_EQ(v.DefFontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(v.HistoryMaxCount, 0);
    // The path uses backslashes although the file was written with forward slashes, so both
    // separators must be accepted.
    ASSERT_TRUE(v.loadFromFile(QStringLiteral("base\\p2p\\a.iba")));
    EXPECT_TRUE(v.toPlainText().contains(QStringLiteral("Привет, мир")));
    // textLength counts characters of the shown text, so one paragraph gives the string's own
    // length, 11 characters.
    EXPECT_EQ(v.textLength(), QStringLiteral("Привет, мир").size());
    // A missing file is reported by a false return.
    EXPECT_FALSE(v.loadFromFile(QStringLiteral("base/p2p/missing.iba")));

    // Separate lines come back joined by whitespace, so "<b>one</b>" and "two" read as "one two".
    // The second argument becomes referenceName.
    v.loadFromStrings({QStringLiteral("<b>one</b>"), QStringLiteral("two")}, QStringLiteral("hygf"));
    EXPECT_EQ(v.referenceName(), QStringLiteral("hygf"));
    EXPECT_TRUE(v.toPlainText().contains(QStringLiteral("one two")));
    v.clearDocument();
    EXPECT_EQ(v.textLength(), 0);
}

TEST(HtmlViewer, LinkClickReportsTheLinkAndHonoursHandled)
{
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("b.htm"), QByteArray("<p>page B</p>"));
    HtmlViewer v;
    // The widget must have a size and be shown, so that cursorRect gives a real spot for the mouse
    // click.
    v.resize(400, 300);
    v.show();
    QStringList clicked;
    bool handleIt = true;
    // handled arrives by reference. The slot sets it from handleIt, so each half of the test
    // chooses whether the viewer treats the click as dealt with.
    QObject::connect(&v, &HtmlViewer::hotSpotClick, [&](const QString& link, bool& handled) {
        clicked << link;
        handled = handleIt;
    });
    v.loadFromStrings({QStringLiteral("<a href=\"htap://nrv/abc\">go there</a>")}, QStringLiteral("hygf"));
    clickFirstLink(v);
    // One emission carries the raw href. Because handled was true, the page stays as it was.
    EXPECT_EQ(clicked, QStringList{QStringLiteral("htap://nrv/abc")});
    EXPECT_TRUE(v.toPlainText().contains(QStringLiteral("go there")));

    // Unhandled links to local pages open in place.
    handleIt = false;
    // With handled false, the relative href resolves against the working folder where b.htm was
    // written, and the viewer opens page B in place.
    v.loadFromStrings({QStringLiteral("<a href=\"b.htm\">to B</a>")}, QStringLiteral("hygf"));
    clickFirstLink(v);
    EXPECT_TRUE(v.toPlainText().contains(QStringLiteral("page B")));
}

namespace {

// This only widens access to the protected loadResource, so the test can call it directly.
struct Probe : HtmlViewer
{
    using HtmlViewer::loadResource;
};

QImage redImage()
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

// Counts pixels that are exactly pure red. The 4x4 test image gives 16, and a page with no red
// picture gives 0.
int redPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == qRgb(255, 0, 0);
    return n;
}

// A working folder with a red picture inside and one outside it, and links between them.
struct Confinement : ::testing::Test
{
    // This folder lies outside the working folder and holds the picture and page that must stay
    // unreachable.
    QTemporaryDir outside;
    testsupport::WorkDir wd;
    QString outsidePng, outsideHtm;

    void SetUp() override
    {
        ASSERT_TRUE(outside.isValid());
        wd.makeDirs({QStringLiteral("base/p2p"), QStringLiteral("base/p2p/sub")});
        ASSERT_TRUE(redImage().save(QStringLiteral("base/p2p/in.png")));
        outsidePng = outside.filePath(QStringLiteral("out.png"));
        outsideHtm = outside.filePath(QStringLiteral("out.htm"));
        ASSERT_TRUE(redImage().save(outsidePng));
        QFile htm(outsideHtm);
        ASSERT_TRUE(htm.open(QIODevice::WriteOnly));
        htm.write("<p>outside page</p>");
        htm.close();
        // link-out.png leads outside, link-in.png leads back inside through an absolute target,
        // and dir-out links the whole outside folder. Their expected results depend on where each
        // link leads, not on its name.
        ASSERT_TRUE(QFile::link(outsidePng, QStringLiteral("base/p2p/link-out.png")));
        ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath(QStringLiteral("base/p2p/in.png")),
                                QStringLiteral("base/p2p/link-in.png")));
        ASSERT_TRUE(QFile::link(outside.path(), QStringLiteral("base/p2p/dir-out")));
    }

    // From the infoblock folder to the outside file, through "..".
    QString upAndOut(const QString& file) const
    {
        // Seen from base/p2p, relativeFilePath climbs with "../" steps up to the temporary folder.
        return QDir(QDir::current().absoluteFilePath(QStringLiteral("base/p2p"))).relativeFilePath(file);
    }
};

}  // namespace

TEST_F(Confinement, ResourcesResolveOnlyInsideTheWorkingFolder)
{
    Probe v;
    v.setBaseFolder(QStringLiteral("base/p2p"));
    // Checks that the ".." case really climbs out of the folder, so it cannot pass by accident.
    ASSERT_TRUE(upAndOut(outsidePng).startsWith(qs("../../../")));
    // Only in.png is expected to show, reached directly, through "sub/..", through an inside link
    // or as an absolute file URL. Every outside form is expected to be refused: relative,
    // absolute, file URL, file link and folder link. A web URL and a missing file are refused too.
    const struct
    {
        QString reference;
        bool shown;
    } cases[] = {
        {qs("in.png"), true},
        {qs("sub/../in.png"), true},
        {qs("link-in.png"), true},
        {QUrl::fromLocalFile(QDir::current().absoluteFilePath(qs("base/p2p/in.png"))).toString(), true},
        {upAndOut(outsidePng), false},
        {outsidePng, false},
        {QUrl::fromLocalFile(outsidePng).toString(), false},
        {qs("link-out.png"), false},
        {qs("dir-out/out.png"), false},
        {qs("http://example.org/in.png"), false},
        {qs("missing.png"), false},
    };
    for (const auto& c : cases) {
        const QVariant r = v.loadResource(QTextDocument::ImageResource, QUrl(c.reference));
        ASSERT_EQ(r.typeId(), QMetaType::QImage) << c.reference.toStdString();  // never null: see below
        // A refused reference still yields a QImage, only not the 4x4 picture, so the size alone
        // tells shown from refused.
        EXPECT_EQ(r.value<QImage>().size() == QSize(4, 4), c.shown) << c.reference.toStdString();
    }
    // Stylesheets are confined as well: one outside the folder comes back as an empty string.
    EXPECT_EQ(v.loadResource(QTextDocument::StyleSheetResource, QUrl(upAndOut(outsideHtm))).toString(), QString());
}

TEST_F(Confinement, ADocumentShowsNoPictureFromOutsideAndRefusesItsLinks)
{
    // Qt's image handler loads a picture by itself when the viewer gives it nothing, so the
    // rendered page is the proof.
    HtmlViewer v;
    v.resize(500, 300);
    v.show();
    // Waiting for exposure makes the later viewport grabs hold painted content.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.setBaseFolder(QStringLiteral("base/p2p"));
    const QString img = qs("<img width=\"40\" height=\"40\" src=\"%1\">");
    // Four 40x40 pictures point outside in four different ways, and none may leave a red pixel.
    v.loadFromText(img.arg(upAndOut(outsidePng)) + img.arg(outsidePng)
                       + img.arg(QUrl::fromLocalFile(outsidePng).toString()) + img.arg(qs("link-out.png")),
                   qs("hygf"));
    EXPECT_EQ(redPixels(v.viewport()->grab().toImage()), 0);
    v.loadFromText(img.arg(qs("in.png")), qs("hygf"));
    // The inside picture does paint red, which shows the earlier zero is not just an unpainted
    // viewport.
    EXPECT_GT(redPixels(v.viewport()->grab().toImage()), 0);

    // A link out of the folder is not followed; one inside is.
    wd.writeFile(QStringLiteral("base/p2p/inside.htm"), "<p>inside page</p>");
    // The outside page is tried as a relative path, a file URL and an absolute path.
    for (const QString& target : {upAndOut(outsideHtm), QUrl::fromLocalFile(outsideHtm).toString(), outsideHtm}) {
        v.loadFromText(qs("<a href=\"%1\">out</a>").arg(target), qs("hygf"));
        clickFirstLink(v);
        EXPECT_FALSE(v.toPlainText().contains(qs("outside page"))) << target.toStdString();
    }
    v.loadFromText(qs("<a href=\"inside.htm\">in</a>"), qs("hygf"));
    clickFirstLink(v);
    EXPECT_TRUE(v.toPlainText().contains(qs("inside page")));
}

TEST(DocumentPrefix, CutsWhereTheMarkupStaysWhole)
{
    const struct
    {
        const char* head;
        const char* kept;
    } cases[] = {
        {"<p>one</p>\n<p>two</p>\n<p>thr", "<p>one</p>\n<p>two</p>\n<p>"},  // after the last tag end
        {"<p>one</p>\n<p>two</p>\nthree and", "<p>one</p>\n<p>two</p>\n"},  // or line end, the later
        {"<p>one</p>\n<a href=\"x\"\n title=\"t", "<p>one</p>\n"},  // never inside a tag across lines
        {"<p>one</p><img src=\"a.png", "<p>one</p>"},
        {"plain text without markup", "plain text without markup"},
    };
    // htmlCutPosition returns a byte count, and first() keeps that prefix. For "<p>one</p><img
    // src=\"a.png" it returns 10, which ends right after "</p>" and before the unfinished img tag.
    for (const auto& c : cases)
        EXPECT_EQ(QByteArrayView(c.head).first(common::htmlCutPosition(c.head)), QByteArrayView(c.kept)) << c.head;
}

TEST(DocumentPrefix, ReadsABoundedPrefixOfALongFile)
{
    testsupport::WorkDir wd;
    QByteArray line = common::toCp1251(qs("<p>строка документа</p>\r\n"));
    QByteArray bytes;
    // The CRLF-terminated Windows-1251 line is repeated until the file holds at least 3 MiB.
    while (bytes.size() < 3 * 1024 * 1024)
        bytes += line;
    wd.writeFile(QStringLiteral("big.iba"), bytes);
    const common::DocumentPrefix d = common::readDocumentPrefix(QStringLiteral("big.iba"));
    EXPECT_TRUE(d.error.isEmpty());
    EXPECT_TRUE(d.cut);
    EXPECT_EQ(d.totalBytes, bytes.size());
    EXPECT_LE(d.shownBytes, common::kShownDocumentLimit);
    // Together with the line above, this means the cut falls within one line's length below the
    // limit.
    EXPECT_GT(d.shownBytes, common::kShownDocumentLimit - line.size());
    EXPECT_TRUE(d.text.endsWith(qs("</p>\n")));
    // CRLF line ends are turned into plain "\n" in the returned text.
    EXPECT_FALSE(d.text.contains(QLatin1Char('\r')));
    // The note gives sizes in megabytes with one decimal and a comma as separator.
    EXPECT_EQ(common::cutNote(d.shownBytes, d.totalBytes),
              qs("Документ показан не полностью: показаны первые 1,0 МБ из 3,0 МБ."));

    wd.writeFile(QStringLiteral("small.iba"), line);
    const common::DocumentPrefix s = common::readDocumentPrefix(QStringLiteral("small.iba"));
    EXPECT_FALSE(s.cut);
    EXPECT_EQ(s.text, qs("<p>строка документа</p>\n"));
    EXPECT_FALSE(common::readDocumentPrefix(QStringLiteral("none.iba")).error.isEmpty());
    // A folder path also yields an error.
    EXPECT_FALSE(common::readDocumentPrefix(QDir::currentPath()).error.isEmpty());
}

TEST(HtmlViewer, ALongFileIsShownCutWithANote)
{
    testsupport::WorkDir wd;
    QByteArray bytes;
    // Numbered paragraphs of about 2 MiB in all, each distinct, with CRLF line ends.
    for (int i = 0; bytes.size() < 2 * 1024 * 1024; ++i)
        bytes += QByteArray("<p>paragraph ") + QByteArray::number(i) + "</p>\r\n";
    wd.writeFile(QStringLiteral("big.htm"), bytes);
    HtmlViewer v;
    v.resize(500, 300);
    v.show();
    ASSERT_TRUE(v.loadFromFile(QStringLiteral("big.htm")));
    // The note is a child label found by its object name.
    auto* note = v.findChild<QLabel*>(QStringLiteral("LabelDocumentCut"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(v.note().startsWith(qs("Документ показан не полностью"))) << v.note().toStdString();
    // What is shown stays below the byte limit even though the file is twice as large.
    EXPECT_LT(v.textLength(), common::kShownDocumentLimit);
    EXPECT_GT(note->height(), 0);
    // The viewport starts at or below the note's bottom edge, so the note takes its own room above
    // the text.
    EXPECT_GE(v.viewport()->geometry().top(), note->geometry().bottom());  // the note hides no text
    // Another document takes the note away.
    v.loadFromText(qs("<p>short</p>"), qs("hygf"));
    // Loading short text from a string hides the label and clears the note.
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(v.note().isEmpty());
}

TEST(Fonts, WindowsFontNamesResolveToMetricCompatibleFontsWithCyrillic)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
    };
    // Each Windows family name must resolve to the listed Liberation family, and that font must
    // contain a Cyrillic letter.
    for (const auto& [asked, expected] : cases) {
        const QFont f(asked);
        EXPECT_EQ(QFontInfo(f).family(), expected) << qPrintable(asked);
        EXPECT_TRUE(QFontMetrics(f).inFont(QChar(0x0416))) << qPrintable(asked);  // Ж
    }
}
