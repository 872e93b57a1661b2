// Files inside the working folder.
#include "common/workfolder.h"

#include <QDir>
#include <QFileInfo>

namespace common {

QString fileInsideWorkingFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath resolves links and is empty for a path that does not exist; isFile also
    // follows links, so folders are refused.
    if (canonical.isEmpty() || !info.isFile())
        return {};
    QString root = QDir::current().canonicalPath();
    // With the trailing '/', a sibling such as "/work2" fails the prefix test against "/work".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return canonical.startsWith(root) ? canonical : QString();
}

}  // namespace common
