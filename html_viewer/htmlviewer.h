// The HTML viewer: shows an HTML document with links, images and tables.
#pragma once

#include <QColor>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBrowser>

class QLabel;

namespace html_viewer {

// A read-only document view with the defaults the program sets and a link
// notification that the owner answers. It never touches the network, and images
// and references resolve only to files inside the working folder.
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

    // Loads a Windows-1251 HTML file; relative images resolve against its folder. A file
    // too long to show whole is shown cut, with a note saying so. Returns false (and shows
    // nothing new) when the file cannot be read.
    bool loadFromFile(const QString& path);
    // Shows the lines as one document; `reference` names it for relative lookups.
    void loadFromStrings(const QStringList& lines, const QString& reference);
    // Shows the text as one document.
    void loadFromText(const QString& html, const QString& reference);
    // Base folder for images and relative references of documents given as text.
    void setBaseFolder(const QString& folder);
    void clearDocument();
    int textLength() const;
    QString referenceName() const { return m_reference; }

    // A line above the document (that it is shown cut, say); empty hides it. Loading
    // another document hides it too.
    void setNote(const QString& note);
    QString note() const;

    // Marks every match of the pattern in this and every later document and scrolls to the
    // first; an invalid or empty pattern marks nothing.
    void setHighlight(const QRegularExpression& pattern);
    // The texts marked now, in document order.
    QStringList highlighted() const;

signals:
    // A link was clicked. Leaving `handled` false lets the viewer follow a link
    // to a local HTML file itself; anything else is left to the owner.
    void hotSpotClick(const QString& link, bool& handled);

protected:
    // Never throws: a resource that cannot or may not be read shows as nothing.
    QVariant loadResource(int type, const QUrl& name) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onAnchorClicked(const QUrl& url);
    void setHtmlText(const QString& html);
    void placeNote();
    void applyHighlight();
    // Relative references resolve against the document's folder, else the working folder.
    QString baseFolder() const;
    // The file a reference names, when it is inside the working folder; else empty.
    QString resolve(const QString& reference) const;
    QString resolve(const QUrl& url) const;

    QString m_reference;
    QString m_baseFolder;
    QString m_html;
    QString m_hoverLink;
    QLabel* m_note = nullptr;
    QRegularExpression m_highlight;
};

}  // namespace html_viewer
