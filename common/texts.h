// Texts at the edges: Windows-1251 and OEM 866 conversion, bounded texts, field splitting.
#pragma once

#include <QByteArray>
#include <QString>

namespace common {

// A text as searches compare it: lower case, "ё" as "е". One character for one, so a
// position in the folded text is the same position in the text.
QString searchFold(QString text);

// Windows-1251 <-> Unicode. Characters with no Windows-1251 byte become '?'.
QByteArray toCp1251(const QString& text);
QString fromCp1251(const QByteArray& bytes);
QString fromCp1251(const char* bytes, qsizetype length);
char toCp1251Char(QChar c);
QChar fromCp1251Char(unsigned char byte);

// OEM code page 866 <-> Unicode (old DOS tables).
QByteArray toCp866(const QString& text);
QString fromCp866(const QByteArray& bytes);

// A bounded text in a file: one length byte, then `capacity` character bytes.
// Writing cuts the text to `capacity` and pads the rest with zero bytes;
// reading trusts no length byte larger than `capacity`.
void writeBounded(char* dest, int capacity, const QString& text);
QString readBounded(const char* src, int capacity);
// The text cut to `capacity` characters (for fields kept in memory).
QString bounded(const QString& text, int capacity);

// The n-th field (1-based) of `text` split at `delimiter`. A trailing delimiter
// makes no extra field; fewer fields than n give an empty text. Texts longer than
// 255 characters raise RangeError, as every message handler relies on.
QString GetField(const QString& text, QChar delimiter, int n);

}  // namespace common
