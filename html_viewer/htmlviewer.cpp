// The HTML viewer: QTextBrowser with the program's defaults, local-only resources.
#include "html_viewer/htmlviewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "common/documentprefix.h"
#include "common/guard.h"
#include "common/paths.h"
#include "common/texts.h"
#include "common/workfolder.h"

namespace html_viewer {
namespace {

// What a refused or unreadable image shows. A null answer would make Qt's image handler
// try the reference as a path of its own, outside any check.
QImage nothingToShow()
{
    // Filled because a freshly constructed QImage holds uninitialised pixels; the one transparent
    // pixel draws nothing on any background.
    QImage img(1, 1, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

}  // namespace

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent)
{
    // QTextBrowser never follows a link itself: every click reaches onAnchorClicked through
    // anchorClicked, which asks the owner first.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tracking makes mouseMoveEvent arrive with no button held, which the hover colouring of links
    // depends on.
    setMouseTracking(true);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // A link's owner may throw; the click is the boundary.
        common::runGuarded([&] { onAnchorClicked(url); });
    });
    // A child of the viewer that placeNote lays over the strip the viewport margin leaves free; it
    // stays hidden until setNote gets text.
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LabelDocumentCut"));
    m_note->setWordWrap(true);
    m_note->setContentsMargins(6, 3, 6, 3);
    m_note->setStyleSheet(QStringLiteral("background: #fff4c2; color: #5a4300; border-bottom: 1px solid #e0c86a;"));
    m_note->hide();
    // At construction m_html is empty, so this only sets the palette, the font and the style
    // sheet.
    applyDefaults();
}

void HtmlViewer::applyDefaults()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, DefBackground);
    pal.setColor(QPalette::Text, DefFontColor);
    pal.setColor(QPalette::Link, DefHotSpotColor);
    pal.setColor(QPalette::LinkVisited, DefVisitedLinkColor);
    setPalette(pal);
    QFont f(DefFontName);
    f.setStyleHint(QFont::Serif);
    document()->setDefaultFont(f);
    // The link colour and monospace font come from the published defaults, so changing one and
    // calling applyDefaults changes the rendering too.
    document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; } pre, tt, code { font-family: '%2'; }")
                                         .arg(DefHotSpotColor.name(), DefPreFontName));
    // The new font and style sheet apply only when the HTML is parsed again. setHtmlText hides the
    // note, so it is saved and put back around the reparse.
    if (!m_html.isEmpty()) {
        const QString kept = note();
        setHtmlText(m_html);
        setNote(kept);
    }
}

bool HtmlViewer::loadFromFile(const QString& path)
{
    const QString p = common::dataPath(path);
    const common::DocumentPrefix d = common::readDocumentPrefix(p);
    // On a read error the reference, the base folder and the shown document all stay those of the
    // previous document.
    if (!d.error.isEmpty())
        return false;
    m_reference = p;
    m_baseFolder = QFileInfo(p).absolutePath();
    setHtmlText(d.text);
    // Set after setHtmlText, which hides any note.
    if (d.cut)
        setNote(common::cutNote(d.shownBytes, d.totalBytes));
    return true;
}

void HtmlViewer::loadFromStrings(const QStringList& lines, const QString& reference)
{
    loadFromText(lines.join(QLatin1Char('\n')), reference);
}

void HtmlViewer::loadFromText(const QString& html, const QString& reference)
{
    // The base folder is left as it is: a text document resolves against whatever setBaseFolder or
    // the last loaded file set, else the current folder.
    m_reference = reference;
    setHtmlText(html);
}

void HtmlViewer::setBaseFolder(const QString& folder)
{
    // Unlike loadFromFile, the argument is the folder itself, so its own absolute path is kept.
    m_baseFolder = QFileInfo(common::dataPath(folder)).absoluteFilePath();
}

// The fallback is evaluated at each call, so it follows changes of the current folder while
// nothing has set a base.
QString HtmlViewer::baseFolder() const { return m_baseFolder.isEmpty() ? QDir::currentPath() : m_baseFolder; }

QString HtmlViewer::resolve(const QString& reference) const
{
    if (reference.isEmpty())
        return {};
    const QString path = common::dataPath(reference);
    // A relative path is joined to the base folder before the working-folder check. For example
    // "img/a.gif" with base "/w/docs" is checked as "/w/docs/img/a.gif".
    return common::fileInsideWorkingFolder(QFileInfo(path).isRelative() ? QDir(baseFolder()).filePath(path) : path);
}

QString HtmlViewer::resolve(const QUrl& url) const
{
    if (url.isLocalFile())
        return resolve(url.toLocalFile());
    // A relative href has no scheme; only its path is used, so a query or fragment is dropped.
    if (url.scheme().isEmpty())
        return resolve(url.path());
    return {};  // no other scheme reaches a file
}

void HtmlViewer::clearDocument()
{
    // Cleared so that a later applyDefaults does not render the old document again.
    m_html.clear();
    setNote({});
    QTextBrowser::clear();
}

void HtmlViewer::setNote(const QString& note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    placeNote();
}

QString HtmlViewer::note() const { return m_note->isVisible() ? m_note->text() : QString(); }

void HtmlViewer::placeNote()
{
    // The note takes a strip above the document, which scrolls beneath it.
    const QRect r = contentsRect();
    // The label's wrapped height at the current width. It is zero when hidden, which gives the
    // margin back to the document.
    const int height = m_note->isVisible() ? m_note->heightForWidth(r.width()) : 0;
    setViewportMargins(0, std::max(0, height), 0, 0);
    m_note->setGeometry(r.left(), r.top(), r.width(), std::max(0, height));
}

void HtmlViewer::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // After the base handler, so contentsRect already has the new size and the note rewraps to the
    // new width.
    placeNote();
}

// Counts the characters of the rendered plain text, not of the HTML source.
int HtmlViewer::textLength() const { return static_cast<int>(document()->toPlainText().size()); }

void HtmlViewer::setHtmlText(const QString& html)
{
    m_html = html;
    setNote({});
    document()->setBaseUrl(QUrl::fromLocalFile(baseFolder() + QLatin1Char('/')));
    setHtml(html);
    // The new document starts at the top. applyHighlight runs last so it may scroll on to the
    // first match.
    verticalScrollBar()->setValue(0);
    applyHighlight();
}

void HtmlViewer::setHighlight(const QRegularExpression& pattern)
{
    // Kept in the viewer, so setHtmlText applies it to every later document as well.
    m_highlight = pattern;
    applyHighlight();
}

void HtmlViewer::applyHighlight()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (m_highlight.isValid() && !m_highlight.pattern().isEmpty()) {
        QTextCharFormat mark;
        mark.setBackground(QColor(255, 225, 64));
        mark.setForeground(QColor(Qt::black));
        // Block by block, tables and lists included; a match never spans two paragraphs.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            QRegularExpressionMatchIterator it = m_highlight.globalMatch(b.text());
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // Patterns such as "a*" also match the empty string between characters; those
                // matches would mark nothing.
                if (m.capturedLength() == 0)
                    continue;
                QTextCursor c(document());
                // Block position plus match offsets gives document positions. For example, a block
                // at 120 with a match at 5..9 is selected from 125 to 129.
                c.setPosition(b.position() + static_cast<int>(m.capturedStart()));
                c.setPosition(b.position() + static_cast<int>(m.capturedEnd()), QTextCursor::KeepAnchor);
                marks.append(QTextEdit::ExtraSelection{c, mark});
            }
        }
    }
    setExtraSelections(marks);
    if (!marks.isEmpty()) {
        // A copy without selection: only the cursor moves to the first match's start, so
        // ensureCursorVisible scrolls there.
        QTextCursor first = marks.first().cursor;
        first.clearSelection();
        setTextCursor(first);
        ensureCursorVisible();
    }
}

QStringList HtmlViewer::highlighted() const
{
    QStringList out;
    for (const QTextEdit::ExtraSelection& s : extraSelections())
        out << s.cursor.selectedText();
    return out;
}

QVariant HtmlViewer::loadResource(int type, const QUrl& name)
{
    const bool image = type == QTextDocument::ImageResource;
    try {
        // A data URL carries its bytes inline, and the empty answer leaves the document to decode
        // them.
        if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return {};  // carries its own bytes: the document decodes it
        // Empty for any other scheme or any file outside the working folder.
        const QString file = resolve(name);
        QFile f(file);
        if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            if (!image)
                return common::fromCp1251(bytes);
            QImage img;
            // loadFromData detects the image format from the bytes themselves.
            if (img.loadFromData(bytes))
                return img;
        }
    } catch (...) {
        // Shown as nothing, like a refused resource.
    }
    if (image)
        return nothingToShow();
    // Other refused or unreadable resources also get a non-null, empty answer.
    return QString(QLatin1String(""));
}

void HtmlViewer::mouseMoveEvent(QMouseEvent* event)
{
    QTextBrowser::mouseMoveEvent(event);
    const QString link = anchorAt(event->position().toPoint());
    // Nothing is redone while the mouse stays on the same link or stays off links.
    if (link == m_hoverLink)
        return;
    m_hoverLink = link;
    viewport()->setCursor(link.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    // The link under the mouse takes the "over" colour.
    QList<QTextEdit::ExtraSelection> marks;
    if (!link.isEmpty()) {
        // Only the paragraph under the mouse is searched, so every fragment there with the same
        // href is coloured, but the link elsewhere is not.
        const QTextBlock block = cursorForPosition(event->position().toPoint()).block();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.charFormat().anchorHref() != link)
                continue;
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(document());
            sel.cursor.setPosition(frag.position());
            sel.cursor.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            sel.format.setForeground(DefOverLinkColor);
            sel.format.setFontUnderline(true);
            marks.append(sel);
        }
    }
    // With the mouse off any link the list is empty, which removes the hover colouring.
    setExtraSelections(marks);
}

void HtmlViewer::onAnchorClicked(const QUrl& url)
{
    bool handled = false;
    const QString link = url.toString();
    // A slot answers through the reference, which reaches back here only when it runs directly
    // during emit.
    emit hotSpotClick(link, handled);
    if (handled)
        return;
    // A link to an HTML file of the working folder opens in place; nothing else leaves the program.
    const QString path = resolve(url);
    // Lower-cased, so "Doc.HTM" gives "htm". An unresolved link gives an empty path and an empty
    // suffix, and is not opened.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("iba"))
        loadFromFile(path);
}

}  // namespace html_viewer
