// Error types shared by all modules.
#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace common {

// Base of every error the program reports to the user; carries the Russian text as shown.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) { }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// An index or length outside the allowed range.
class RangeError : public Error
{
public:
    RangeError() : Error(QStringLiteral("Range check error")) { }
    explicit RangeError(const QString& text) : Error(text) { }
};

// A text that does not convert to a number.
class ConvertError : public Error
{
public:
    using Error::Error;
};

// Text of any exception, for the error box and logs.
QString errorText(const std::exception& e);

}  // namespace common
