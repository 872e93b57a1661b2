// The shown part of a large HTML document: a prefix of bounded size, cut where the markup stays whole.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace common {

// Documents longer than this many characters are shown cut: parsing and laying out more
// would hold the window for longer than a moment (about 0.2 s for 1 MB of dense markup).
constexpr qint64 kShownDocumentLimit = 1024 * 1024;

struct DocumentPrefix
{
    QString text;  // decoded from Windows-1251, lines ending in LF
    qint64 totalBytes = 0;  // size of the whole file
    qint64 shownBytes = 0;  // bytes of the file that `text` holds
    bool cut = false;  // the file goes on after `text`
    QString error;  // why the file could not be read
};

// Where a document whose first bytes are `head` and that goes on after them is best cut:
// after the last line end or tag end, and never inside a tag.
qsizetype htmlCutPosition(QByteArrayView head);

// Reads a Windows-1251 HTML file, at most `limit` bytes of it; a longer file is cut at
// htmlCutPosition. Only regular files are read.
DocumentPrefix readDocumentPrefix(const QString& path, qint64 limit = kShownDocumentLimit);

// The note shown above a cut document.
QString cutNote(qint64 shownBytes, qint64 totalBytes);

}  // namespace common
