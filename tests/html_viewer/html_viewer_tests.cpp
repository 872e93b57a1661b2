// The HTML viewer: loading from files and lines, links with a "handled" flag, local-only resources.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "common/texts.h"
#include "html_viewer/htmlviewer.h"
#include "tests/support/workdir.h"

using html_viewer::HtmlViewer;

namespace {
// Clicks the first link of the document.
void clickFirstLink(HtmlViewer& v)
{
    QTextCursor c(v.document());
    for (QTextBlock b = v.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().anchorHref().isEmpty()) {
                c.setPosition(it.fragment().position() + 1);
                const QPoint p = v.cursorRect(c).center();
                QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, p);
                return;
            }
    FAIL() << "no link";
}
}  // namespace

TEST(HtmlViewer, LoadsWindows1251FilesAndLines)
{
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("base/p2p/a.iba"), common::toCp1251(QStringLiteral("<p>Привет, мир</p>")));
    HtmlViewer v;
    EXPECT_EQ(v.DefFontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(v.HistoryMaxCount, 0);
    ASSERT_TRUE(v.loadFromFile(QStringLiteral("base\\p2p\\a.iba")));
    EXPECT_TRUE(v.toPlainText().contains(QStringLiteral("Привет, мир")));
    EXPECT_EQ(v.textLength(), QStringLiteral("Привет, мир").size());
    EXPECT_FALSE(v.loadFromFile(QStringLiteral("base/p2p/missing.iba")));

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
    v.resize(400, 300);
    v.show();
    QStringList clicked;
    bool handleIt = true;
    QObject::connect(&v, &HtmlViewer::hotSpotClick, [&](const QString& link, bool& handled) {
        clicked << link;
        handled = handleIt;
    });
    v.loadFromStrings({QStringLiteral("<a href=\"htap://nrv/abc\">go there</a>")}, QStringLiteral("hygf"));
    clickFirstLink(v);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("htap://nrv/abc")});
    EXPECT_TRUE(v.toPlainText().contains(QStringLiteral("go there")));

    // Unhandled links to local pages open in place.
    handleIt = false;
    v.loadFromStrings({QStringLiteral("<a href=\"b.htm\">to B</a>")}, QStringLiteral("hygf"));
    clickFirstLink(v);
    EXPECT_TRUE(v.toPlainText().contains(QStringLiteral("page B")));
}

TEST(HtmlViewer, ImagesComeFromLocalFilesOnly)
{
    testsupport::WorkDir wd;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(QStringLiteral("pic.png"));
    struct Probe : HtmlViewer
    {
        using HtmlViewer::loadResource;
    } v;
    EXPECT_FALSE(v.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png"))).isNull());
    EXPECT_TRUE(
        v.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.org/pic.png"))).isNull());
}

TEST(Fonts, WindowsFontNamesResolveToMetricCompatibleFontsWithCyrillic)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
    };
    for (const auto& [asked, expected] : cases) {
        const QFont f(asked);
        EXPECT_EQ(QFontInfo(f).family(), expected) << qPrintable(asked);
        EXPECT_TRUE(QFontMetrics(f).inFont(QChar(0x0416))) << qPrintable(asked);  // Ж
    }
}
