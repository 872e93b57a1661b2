// Hex128 texts of 128-bit values.
#include "common/hex128.h"

namespace common {

QString Hex128(const Words128& v)
{
    // Exactly 32 bytes: hex128Into writes no terminator, and fromLatin1 is given the length.
    char buf[32];
    hex128Into(v, buf);
    return QString::fromLatin1(buf, 32);
}

bool parseHex128(const QString& text, Words128& out)
{
    // The limit of 32 digits means the left shifts below never push a set bit out of the top word.
    if (text.isEmpty() || text.size() > 32)
        return false;
    Words128 v{};
    for (QChar c : text) {
        const char16_t u = c.unicode();
        uint32_t d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else
            return false;
        // shift the whole value left by one digit
        for (int w = 3; w > 0; --w)
            v[w] = (v[w] << 4) | (v[w - 1] >> 28);
        // After all words move up four bits, with each word's top nibble carried into the next,
        // the new digit fills the freed low nibble. "1F" leaves v[0] = 0x1F.
        v[0] = (v[0] << 4) | d;
    }
    out = v;
    return true;
}

}  // namespace common
