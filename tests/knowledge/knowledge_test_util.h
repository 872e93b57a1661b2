// Helpers shared by the knowledge tests: UTF-8 literals as QString, readable QString failures.
#pragma once

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

// The tests write their texts as UTF-8 literals; QT_NO_CAST_FROM_ASCII wants them converted.
inline QString qs(const char* s) { return QString::fromUtf8(s); }
