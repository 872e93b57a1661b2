// The HTML viewer: QTextBrowser with the program's defaults, local-only resources.
#include "html_viewer/htmlviewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "common/paths.h"
#include "common/texts.h"

namespace html_viewer {

HtmlViewer::HtmlViewer(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    connect(this, &QTextBrowser::anchorClicked, this, &HtmlViewer::onAnchorClicked);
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
    document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; } pre, tt, code { font-family: '%2'; }")
                                         .arg(DefHotSpotColor.name(), DefPreFontName));
    if (!m_html.isEmpty())
        setHtmlText(m_html);
}

bool HtmlViewer::loadFromFile(const QString& path)
{
    const QString p = common::dataPath(path);
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    m_reference = p;
    m_baseFolder = QFileInfo(p).absolutePath();
    setHtmlText(common::fromCp1251(f.readAll()));
    return true;
}

void HtmlViewer::loadFromStrings(const QStringList& lines, const QString& reference)
{
    m_reference = reference;
    setHtmlText(lines.join(QLatin1Char('\n')));
}

void HtmlViewer::setBaseFolder(const QString& folder)
{
    m_baseFolder = QFileInfo(common::dataPath(folder)).absoluteFilePath();
}

QString HtmlViewer::baseFolder() const { return m_baseFolder.isEmpty() ? QDir::currentPath() : m_baseFolder; }

QString HtmlViewer::resolve(const QString& reference) const
{
    const QString path = common::dataPath(reference);
    return QFileInfo(path).isRelative() ? QDir(baseFolder()).filePath(path) : path;
}

void HtmlViewer::clearDocument()
{
    m_html.clear();
    QTextBrowser::clear();
}

int HtmlViewer::textLength() const { return static_cast<int>(document()->toPlainText().size()); }

void HtmlViewer::setHtmlText(const QString& html)
{
    m_html = html;
    document()->setBaseUrl(QUrl::fromLocalFile(baseFolder() + QLatin1Char('/')));
    setHtml(html);
    verticalScrollBar()->setValue(0);
}

QVariant HtmlViewer::loadResource(int type, const QUrl& name)
{
    // Only local files, and only below the document's folder or the working folder.
    if (!name.isLocalFile() && !name.isRelative())
        return {};
    QFile f(resolve(name.isLocalFile() ? name.toLocalFile() : name.path()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return common::fromCp1251(bytes);
    return bytes;
}

void HtmlViewer::mouseMoveEvent(QMouseEvent* event)
{
    QTextBrowser::mouseMoveEvent(event);
    const QString link = anchorAt(event->position().toPoint());
    if (link == m_hoverLink)
        return;
    m_hoverLink = link;
    viewport()->setCursor(link.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    // The link under the mouse takes the "over" colour.
    QList<QTextEdit::ExtraSelection> marks;
    if (!link.isEmpty()) {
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
    setExtraSelections(marks);
}

void HtmlViewer::onAnchorClicked(const QUrl& url)
{
    bool handled = false;
    const QString link = url.toString();
    emit hotSpotClick(link, handled);
    if (handled)
        return;
    // A link to a local HTML file opens in place; nothing else leaves the program.
    if (url.scheme().isEmpty() || url.isLocalFile()) {
        const QString path = resolve(url.isLocalFile() ? url.toLocalFile() : url.path());
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("iba"))
            loadFromFile(path);
    }
}

}  // namespace html_viewer
