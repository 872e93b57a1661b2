// The shown part of a large HTML document.
#include "common/documentprefix.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "common/texts.h"

namespace common {
namespace {

QString megabytes(qint64 bytes)
{
    // Binary megabytes with one decimal and a comma: 1572864 bytes gives "1,5".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

qsizetype htmlCutPosition(QByteArrayView head)
{
    // When the head has neither '\n' nor '>', nothing is cut at first, but the tag check below
    // still runs on the whole head.
    const qsizetype boundary = std::max(head.lastIndexOf('\n'), head.lastIndexOf('>'));
    qsizetype cut = boundary >= 0 ? boundary + 1 : head.size();
    // A line may end inside a tag that spans lines: cut before that tag instead.
    const QByteArrayView kept = head.first(cut);
    const qsizetype open = kept.lastIndexOf('<');
    // Catches a tag that is still open at the cut. For "…<a\nhref=x", the cut after '\n' leaves
    // "<a" open, so the cut moves back to just before '<'.
    if (open > kept.lastIndexOf('>'))
        cut = open;
    return cut;
}

DocumentPrefix readDocumentPrefix(const QString& path, qint64 limit)
{
    DocumentPrefix d;
    const QFileInfo info(path);
    if (!info.isFile()) {
        // Each early return leaves the sizes at 0 and the text empty, with only error set.
        d.error = info.exists() ? QStringLiteral("не файл") : QStringLiteral("файл не найден");
        return d;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        d.error = f.errorString();
        return d;
    }
    d.totalBytes = f.size();
    QByteArray bytes = f.read(std::min(d.totalBytes, limit));
    if (f.error() != QFileDevice::NoError) {
        d.error = f.errorString();
        return d;
    }
    // Set whenever fewer bytes were read than the file holds, which includes a read that stopped
    // short of the limit.
    d.cut = d.totalBytes > bytes.size();
    if (d.cut)
        bytes.truncate(htmlCutPosition(bytes));
    // Counts file bytes before the CR LF folding below, so text may be shorter than shownBytes.
    d.shownBytes = bytes.size();
    d.text = fromCp1251(bytes);
    d.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return d;
}

QString cutNote(qint64 shownBytes, qint64 totalBytes)
{
    return QStringLiteral("Документ показан не полностью: показаны первые %1 МБ из %2 МБ.")
        .arg(megabytes(shownBytes), megabytes(totalBytes));
}

}  // namespace common
