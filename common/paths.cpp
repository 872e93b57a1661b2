// The one resolver of mixed-separator path literals.
#include "common/paths.h"

namespace common {

QString dataPath(const QString& literal)
{
    QString out;
    out.reserve(literal.size());
    // An absolute path given by the system stays absolute; a literal's leading
    // backslash only marks a piece to be joined, so it is dropped.
    if (literal.startsWith(QLatin1Char('/')))
        out.append(QLatin1Char('/'));
    for (QChar c : literal) {
        if (c == QLatin1Char('\\'))
            c = QLatin1Char('/');
        if (c == QLatin1Char('/') && (out.isEmpty() || out.endsWith(QLatin1Char('/'))))
            continue;
        out.append(c);
    }
    return out;
}

}  // namespace common
