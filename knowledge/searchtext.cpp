// Plain text, folded words and match patterns for the knowledge search.
#include "knowledge/searchtext.h"

#include <QHash>
#include <algorithm>

#include "common/texts.h"

namespace knowledge {

namespace {

const QChar kYo(0x0451), kYoUpper(0x0401), kYe(0x0435), kYeUpper(0x0415);

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

// Terms this long also find the words they begin; shorter ones (two letters find half the
// dictionary) only themselves. The index keeps a prefix list of this length.
constexpr qsizetype kPrefixLength = 3;

// Named references HTML documents of the base use; the rest stay as written.
const QHash<QString, QChar>& namedReferences()
{
    static const QHash<QString, QChar> names = {
        {QStringLiteral("amp"), QChar(u'&')},      {QStringLiteral("lt"), QChar(u'<')},
        {QStringLiteral("gt"), QChar(u'>')},       {QStringLiteral("quot"), QChar(u'"')},
        {QStringLiteral("apos"), QChar(u'\'')},    {QStringLiteral("nbsp"), QChar(u' ')},
        {QStringLiteral("laquo"), QChar(0x00AB)},  {QStringLiteral("raquo"), QChar(0x00BB)},
        {QStringLiteral("mdash"), QChar(0x2014)},  {QStringLiteral("ndash"), QChar(0x2013)},
        {QStringLiteral("hellip"), QChar(0x2026)}, {QStringLiteral("copy"), QChar(0x00A9)},
        {QStringLiteral("reg"), QChar(0x00AE)},    {QStringLiteral("deg"), QChar(0x00B0)},
        {QStringLiteral("times"), QChar(0x00D7)},  {QStringLiteral("middot"), QChar(0x00B7)},
        {QStringLiteral("bull"), QChar(0x2022)},   {QStringLiteral("shy"), QChar(0x00AD)},
        {QStringLiteral("ldquo"), QChar(0x201C)},  {QStringLiteral("rdquo"), QChar(0x201D)},
        {QStringLiteral("bdquo"), QChar(0x201E)},  {QStringLiteral("lsquo"), QChar(0x2018)},
        {QStringLiteral("rsquo"), QChar(0x2019)},  {QStringLiteral("euro"), QChar(0x20AC)},
        {QStringLiteral("sect"), QChar(0x00A7)},   {QStringLiteral("para"), QChar(0x00B6)},
        {QStringLiteral("numero"), QChar(0x2116)},
    };
    return names;
}

// Decodes the reference starting at `at` ('&'); returns the characters it stands for and
// moves `at` past it, or leaves `at` alone and returns nothing when it is not one.
QString decodeReference(QStringView html, qsizetype& at)
{
    const qsizetype semicolon = html.indexOf(u';', at + 1);
    if (semicolon < 0 || semicolon - at > 12)
        return {};
    const QStringView body = html.mid(at + 1, semicolon - at - 1);
    QString out;
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {};
        const char32_t c = code;
        out = QString::fromUcs4(&c, 1);
    } else {
        const auto it = namedReferences().constFind(body.toString());
        if (it == namedReferences().constEnd())
            return {};
        out = *it;
    }
    at = semicolon + 1;
    return out;
}

bool startsWithTag(QStringView html, qsizetype at, QStringView name)
{
    if (!html.mid(at + 1).startsWith(name, Qt::CaseInsensitive))
        return false;
    const qsizetype after = at + 1 + name.size();
    return after >= html.size() || !isWordChar(html[after]);
}

}  // namespace

QString foldYo(QString text)
{
    for (QChar& c : text) {
        if (c == kYo)
            c = kYe;
        else if (c == kYoUpper)
            c = kYeUpper;
    }
    return text;
}

QString plainTextOfHtml(QStringView html)
{
    QString out;
    out.reserve(html.size());
    bool space = true;  // no space at the start
    const auto put = [&](QChar c) {
        if (c == QChar(0x00AD))  // a soft hyphen joins the halves of its word
            return;
        if (c.isSpace()) {
            if (!space)
                out += u' ';
            space = true;
            return;
        }
        out += c;
        space = false;
    };
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            if (html.mid(i).startsWith(u"<!--")) {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            // Script and style bodies are not text; anything up to their closing tag goes.
            for (const QStringView raw : {QStringView(u"script"), QStringView(u"style")}) {
                if (startsWithTag(html, i, raw)) {
                    const QString close = QStringLiteral("</") + raw.toString();
                    const qsizetype end = html.indexOf(close, i + 1, Qt::CaseInsensitive);
                    i = end < 0 ? n : end;
                    break;
                }
            }
            if (i >= n)
                break;
            const qsizetype end = html.indexOf(u'>', i + 1);
            if (end < 0)
                break;  // an unclosed tag at the end shows nothing
            i = end + 1;
            put(u' ');  // a tag between two words keeps them apart
            continue;
        }
        if (c == u'&') {
            qsizetype at = i;
            const QString decoded = decodeReference(html, at);
            if (!decoded.isEmpty()) {
                for (QChar d : decoded)
                    put(d);
                i = at;
                continue;
            }
        }
        put(c);
        ++i;
    }
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

QStringList searchTerms(const QString& query)
{
    QStringList terms;
    const QString folded = common::searchFold(query);
    qsizetype i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !isWordChar(folded[i]))
            ++i;
        const qsizetype start = i;
        while (i < folded.size() && isWordChar(folded[i]))
            ++i;
        if (i > start) {
            const QString term = folded.mid(start, i - start);
            if (!terms.contains(term))
                terms << term;
        }
    }
    return terms;
}

QString indexQuery(const QStringList& terms)
{
    QStringList parts;
    for (const QString& t : terms)
        parts << QLatin1Char('"') + t + (t.size() >= kPrefixLength ? QStringLiteral("\"*") : QStringLiteral("\""));
    return parts.join(QStringLiteral(" AND "));
}

QRegularExpression matchPattern(const QStringList& terms)
{
    if (terms.isEmpty())
        return QRegularExpression();
    QStringList alternatives;
    for (const QString& t : terms) {
        QString p;
        for (QChar c : t)
            p += c == kYe ? QStringLiteral("[\u0435\u0451]") : QRegularExpression::escape(QString(c));
        // A short term is a whole word; a longer one begins a word, and the whole word is
        // the match.
        alternatives << (t.size() >= kPrefixLength ? p + QStringLiteral("\\w*") : p + QStringLiteral("(?![\\w])"));
    }
    return QRegularExpression(QStringLiteral("(?<![\\w])(?:") + alternatives.join(QLatin1Char('|')) + QLatin1Char(')'),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

QString fragmentAround(const QString& text, const QRegularExpression& pattern, int width)
{
    const QRegularExpressionMatch m =
        pattern.isValid() && !pattern.pattern().isEmpty() ? pattern.match(text) : QRegularExpressionMatch();
    qsizetype start = 0, matchStart = -1, matchEnd = -1;
    if (m.hasMatch()) {
        matchStart = m.capturedStart();
        matchEnd = m.capturedEnd();
        // A third before the match, the rest after it.
        start = std::max<qsizetype>(0, matchStart - width / 3);
        while (start > 0 && start < matchStart && !text[start - 1].isSpace())
            ++start;
    }
    qsizetype end = std::min(text.size(), std::max(matchEnd, start + width));
    while (end < text.size() && end > matchEnd && !text[end].isSpace())
        --end;
    QString out;
    if (start > 0)
        out += QChar(0x2026);
    if (matchStart >= 0)
        out += text.mid(start, matchStart - start) + QChar(2) + text.mid(matchStart, matchEnd - matchStart) + QChar(3)
            + text.mid(matchEnd, end - matchEnd);
    else
        out += text.mid(start, end - start);
    if (end < text.size())
        out += QChar(0x2026);
    return out.simplified();
}

}  // namespace knowledge
