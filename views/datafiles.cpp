// Files and tables of the day statistics and the diary.
#include "views/datafiles.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/paths.h"

namespace views {

// The target is common::dataPath(path), while the error text names `path` as passed in; a short
// write counts as a failure, just as a failed open or commit does.
void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(common::dataPath(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw common::Error(QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ") + f.errorString());
}

bool openOrCreateTable(dbf::TDBF& t, const QString& path, void (*define)(dbf::TDBF&))
{
    // An active table is left as it is and reported as not created, so the caller never adds a
    // first record twice.
    if (t.Active())
        return false;
    t.SetTableName(path);
    if (QFileInfo::exists(path)) {
        t.Open();
        return false;
    }
    define(t);
    t.CreateTable();
    return true;
}

std::optional<double> numberOf(const QString& text)
{
    QString t = text.trimmed();
    // Both separators read the same way: " 1,5 " gives 1.5. Text that is no number, an infinity or
    // a NaN gives nullopt.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int32_t intField(const dbf::TDBF& table, int field, bool* ok)
{
    const QString text = table.GetFieldData(field);
    const std::optional<double> v = text.isEmpty() ? std::optional<double>(0.0) : numberOf(text);
    if (ok)
        *ok = v.has_value();
    // The value is clamped before the cast so a huge number cannot overflow. The cast drops
    // decimals toward zero, so "12.7" gives 12 and "-3.5" gives -3.
    return v ? static_cast<int32_t>(std::clamp(*v, -2147483648.0, 2147483647.0)) : 0;
}

}  // namespace views
