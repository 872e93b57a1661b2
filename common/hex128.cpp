// Hex128 texts of 128-bit values.
#include "common/hex128.h"

namespace common {

QString Hex128(const Words128& v)
{
    char buf[32];
    hex128Into(v, buf);
    return QString::fromLatin1(buf, 32);
}

bool parseHex128(const QString& text, Words128& out)
{
    if (text.isEmpty() || text.size() > 32)
        return false;
    Words128 v{};
    for (QChar c : text) {
        const int d = QStringView(&c, 1).toInt(nullptr, 16);
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
                        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
        if (!ok)
            return false;
        // shift left by 4 bits across the words
        for (int w = 3; w > 0; --w)
            v[w] = (v[w] << 4) | (v[w - 1] >> 28);
        v[0] = (v[0] << 4) | static_cast<uint32_t>(d);
    }
    out = v;
    return true;
}

} // namespace common
