// The one resolver of mixed-separator path literals.
#include "common/paths.h"

namespace common {

QString dataPath(const QString& literal)
{
    QString out;
    out.reserve(literal.size());
    for (QChar c : literal) {
        if (c == QLatin1Char('\\'))
            c = QLatin1Char('/');
        if (c == QLatin1Char('/') && (out.isEmpty() || out.endsWith(QLatin1Char('/'))))
            continue;
        out.append(c);
    }
    return out;
}

} // namespace common
