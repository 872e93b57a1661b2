// Texts at the edges: Windows-1251 and OEM 866 conversion, bounded texts, field splitting.
#include "common/texts.h"

#include <array>
#include <cstring>

#include "common/errors.h"

namespace common {
namespace {

// Unicode code points of bytes 0x80..0xFF; the one hole of Windows-1251 (0x98) maps to itself.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Indexed by byte minus 0x80, like the Windows-1251 table. decodeAll reads it directly, and
// Reverse inverts it for encoding.
constexpr std::array<char16_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Reverse lookup: one table of 64K bytes built once; 0 means "no byte".
struct Reverse
{
    // Indexed by UTF-16 code unit. Every entry the constructor writes lies in 0x80..0xFF, so 0 can
    // stand for "no byte". If a code point occurs twice in a table, the higher byte wins, since it
    // is written last.
    std::array<unsigned char, 65536> map{};
    explicit Reverse(const std::array<char16_t, 128>& high)
    {
        for (int i = 0; i < 128; ++i)
            map[high[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

const Reverse& reverse1251()
{
    // A function-local static, so the 64K table is built once, on the first encode, and its
    // initialization is thread-safe under the language rules.
    static const Reverse r(kCp1251High);
    return r;
}

const Reverse& reverse866()
{
    static const Reverse r(kCp866High);
    return r;
}

char encode(const Reverse& r, QChar c)
{
    const char16_t u = c.unicode();
    // Code units below 0x80 map to the same byte. Anything else without an entry, including each
    // half of a surrogate pair, becomes one '?'.
    if (u < 0x80)
        return static_cast<char>(u);
    const unsigned char b = r.map[u];
    return b ? static_cast<char>(b) : '?';
}

QByteArray encodeAll(const Reverse& r, const QString& text)
{
    // There is one byte per UTF-16 unit, so the output length always equals text.size(), and an
    // index in one is the same index in the other.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = encode(r, text[i]);
    return out;
}

QString decodeAll(const std::array<char16_t, 128>& high, const char* bytes, qsizetype n)
{
    QString out(n, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Every byte has a character, so decoding never fails and never changes the length.
        d[i] = QChar(b < 0x80 ? char16_t(b) : high[b - 0x80]);
    }
    return out;
}

}  // namespace

QByteArray toCp1251(const QString& text) { return encodeAll(reverse1251(), text); }
QString fromCp1251(const QByteArray& bytes) { return decodeAll(kCp1251High, bytes.constData(), bytes.size()); }
QString fromCp1251(const char* bytes, qsizetype length) { return decodeAll(kCp1251High, bytes, length); }
char toCp1251Char(QChar c) { return encode(reverse1251(), c); }
QChar fromCp1251Char(unsigned char b) { return QChar(b < 0x80 ? char16_t(b) : kCp1251High[b - 0x80]); }
QByteArray toCp866(const QString& text) { return encodeAll(reverse866(), text); }
QString fromCp866(const QByteArray& bytes) { return decodeAll(kCp866High, bytes.constData(), bytes.size()); }

void writeBounded(char* dest, int capacity, const QString& text)
{
    // left() counts UTF-16 units, and encoding gives one byte each, so bytes.size() never exceeds
    // capacity. "Привет!" with capacity 5 stores "Приве".
    const QByteArray bytes = toCp1251(text.left(capacity));
    // dest must hold capacity + 1 bytes. The whole field is zeroed first, so unused bytes are
    // always zero rather than left over from an earlier value.
    std::memset(dest, 0, static_cast<size_t>(capacity) + 1);
    dest[0] = static_cast<char>(bytes.size());
    std::memcpy(dest + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString readBounded(const char* src, int capacity)
{
    // The length byte is read unsigned, so 200 stays 200 rather than becoming negative. Clamping
    // it to capacity keeps the read inside the field even when the byte is damaged.
    int len = static_cast<unsigned char>(src[0]);
    if (len > capacity)
        len = capacity;
    return fromCp1251(src + 1, len);
}

QString bounded(const QString& text, int capacity) { return text.size() > capacity ? text.left(capacity) : text; }

QString GetField(const QString& text, QChar delimiter, int n)
{
    // The length check comes before everything else, so an over-long text throws even when n is
    // out of range.
    if (text.size() > 255)
        throw RangeError();
    if (n < 1)
        return {};
    qsizetype start = 0;
    // Each pass moves start just past the next delimiter until field n is reached. For "a;b;;c;"
    // split at ';', fields 1 to 4 are "a", "b", "" and "c". Field 5 starts at the end of the text
    // and is empty, and field 6 hits the end early and is empty too.
    for (int field = 1;; ++field) {
        const qsizetype end = text.indexOf(delimiter, start);
        if (field == n) {
            if (end < 0)
                return start < text.size() ? text.mid(start) : QString();
            return text.mid(start, end - start);
        }
        if (end < 0)
            return {};
        start = end + 1;
    }
}

QString searchFold(QString text)
{
    for (QChar& c : text) {
        // Lowering comes first, so both "Ё" and "ё" reach the check below and become "е".
        c = c.toLower();
        if (c == QChar(0x0451))  // ё
            c = QChar(0x0435);  // е
    }
    return text;
}

}  // namespace common
