// What the day statistics and the diary share in handling their files and tables.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "dbf/tdbf.h"

namespace views {

// Writes a whole file through a temporary that replaces it, so a failed write never
// leaves half a file. Raises common::Error naming the file.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// Opens the table at `path`, or creates it with the fields `define` gives when there
// is no file; an open table stays as it is. True when the table was created.
bool openOrCreateTable(dbf::TDBF& table, const QString& path, void (*define)(dbf::TDBF&));

// A number as the user or a table writes it, "." or "," before the decimals.
std::optional<double> numberOf(const QString& text);

// Field `field` of the table's current record as a whole number; a blank field is 0.
// Text that is no number gives 0 and clears *ok.
int32_t intField(const dbf::TDBF& table, int field, bool* ok = nullptr);

}  // namespace views
