// The HTML viewer: shows an HTML document with links, images and tables.
#pragma once

#include <QColor>
#include <QStringList>
#include <QTextBrowser>

namespace html_viewer {

// A read-only document view with the defaults the program sets and a link
// notification that the owner answers. It never touches the network: images
// and references resolve only against local files.
class HtmlViewer : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HtmlViewer(QWidget* parent = nullptr);

    // Published defaults; changing one re-renders the current document.
    QColor DefBackground = QColor(Qt::white);
    QColor DefFontColor = QColor(Qt::black);
    QColor DefHotSpotColor = QColor(Qt::blue);
    QColor DefVisitedLinkColor = QColor(Qt::darkMagenta);
    QColor DefOverLinkColor = QColor(Qt::red);
    QString DefFontName = QStringLiteral("Times New Roman");
    QString DefPreFontName = QStringLiteral("Courier New");
    int HistoryMaxCount = 0;
    void applyDefaults();

    // Loads a Windows-1251 HTML file; relative images resolve against its folder.
    // Returns false (and shows nothing) when the file cannot be read.
    bool loadFromFile(const QString& path);
    // Shows the lines as one document; `reference` names it for relative lookups.
    void loadFromStrings(const QStringList& lines, const QString& reference);
    // Base folder for images and relative references of documents given as lines.
    void setBaseFolder(const QString& folder);
    void clearDocument();
    int textLength() const;
    QString referenceName() const { return m_reference; }

signals:
    // A link was clicked. Leaving `handled` false lets the viewer follow a link
    // to a local HTML file itself; anything else is left to the owner.
    void hotSpotClick(const QString& link, bool& handled);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void onAnchorClicked(const QUrl& url);
    void setHtmlText(const QString& html);
    // Relative references resolve against the document's folder, else the working folder.
    QString baseFolder() const;
    QString resolve(const QString& reference) const;

    QString m_reference;
    QString m_baseFolder;
    QString m_html;
    QString m_hoverLink;
};

}  // namespace html_viewer
