// Helpers shared by the TDBF tests: field lists, table building, error capture.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ostream>
#include <vector>

#include "dbf/tdbf.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace dbftest {

struct FieldDef
{
    const char* name;
    int type;
    int size;
    int decimals;
};

// The sixteen fields of the infoblock table baseib.dbf.
inline std::vector<FieldDef> infoblockFields()
{
    using namespace dbf;
    return {{"ID", ftNumeric, 4, 0},         {"INIB", ftCharacter, 16, 0},      {"TypeIB", ftNumeric, 1, 0},
            {"Creater", ftNumeric, 4, 0},    {"Editor", ftNumeric, 4, 0},       {"Dir", ftCharacter, 64, 0},
            {"Name", ftCharacter, 128, 0},   {"Copyright", ftCharacter, 64, 0}, {"DateTimeCr", ftFloat, 13, 5},
            {"DateTimeUpd", ftFloat, 13, 5}, {"Version", ftNumeric, 2, 0},      {"URL", ftCharacter, 128, 0},
            {"Tags", ftCharacter, 128, 0},   {"Access", ftCharacter, 16, 0},    {"Marks", ftCharacter, 32, 0},
            {"Hash", ftCharacter, 64, 0}};
}

// One field of every type.
inline std::vector<FieldDef> everyTypeFields()
{
    using namespace dbf;
    return {{"NAME", ftCharacter, 20, 0}, {"COUNT", ftNumeric, 6, 0}, {"PRICE", ftNumeric, 9, 2},
            {"SERIAL", ftFloat, 13, 5},   {"BORN", ftDate, 8, 0},     {"ALIVE", ftLogical, 1, 0}};
}

inline void createTable(dbf::TDBF& t, const QString& name, const std::vector<FieldDef>& fields)
{
    t.SetTableName(name);
    for (const FieldDef& f : fields)
        t.AddFieldDefs(QString::fromUtf8(f.name), f.type, f.size, f.decimals);
    t.CreateTable();
}

// Appends one record with the given texts (UTF-8) in field order.
inline void appendRow(dbf::TDBF& t, const std::vector<const char*>& values)
{
    t.Append();
    for (size_t i = 0; i < values.size(); ++i)
        t.SetFieldData(static_cast<int>(i) + 1, QString::fromUtf8(values[i]));
    t.Post();
}

// The message of the ED the call raises, or "<no error>".
template<class F>
QString errorOf(F&& call)
{
    try {
        call();
    } catch (const dbf::ED& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline int u16At(const QByteArray& b, int at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

inline qint32 i32At(const QByteArray& b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return static_cast<qint32>(v);
}

inline void setU16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void setI32(QByteArray& b, int at, qint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((static_cast<quint32>(v) >> (8 * i)) & 0xFF);
}

}  // namespace dbftest
