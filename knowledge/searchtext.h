// What the search sees of an infoblock and of a query: plain text out of HTML, words folded
// so that case and "ё" do not matter, and the patterns that mark the matches in a document.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace knowledge {

// "ё" and "Ё" read as "е" and "Е"; everything else stays, so positions do not move.
QString foldYo(QString text);

// The text a reader sees of an HTML document: tags, comments, scripts and styles removed,
// character references decoded, runs of white space made one space.
QString plainTextOfHtml(QStringView html);

// The words of a query, lower case and folded: runs of letters and digits, the way the
// index cuts a text into words. Anything else separates words and is never searched for.
QStringList searchTerms(const QString& query);

// The index query for the terms: all of them must occur; a term of three or more characters
// also matches the words it begins ("город" finds "города"). Empty for no terms.
QString indexQuery(const QStringList& terms);

// Matches the words the terms find in a document's text, as the index found them: whole
// words beginning with a term (of three or more characters; a shorter one is the whole
// word), in any case, "е" for "ё" and the other way round. Invalid for no terms.
QRegularExpression matchPattern(const QStringList& terms);

// About `width` characters of the text around the first match, cut at word boundaries, with
// "…" where the text goes on and the match between \x02 and \x03; the text's beginning
// when nothing matches (the words were in the name or the tags).
QString fragmentAround(const QString& text, const QRegularExpression& pattern, int width = 120);

}  // namespace knowledge
