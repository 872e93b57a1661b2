// The coin generator without a window: load, sort and list, printed for scripts.
#pragma once

#include <QString>

class QTextStream;

namespace tessary {

// Loads the tables of `folder`, sorts them and writes, for each listed level, the
// line "level L count N" followed by one line "L KEY HASH" per entry (32 hexadecimal
// digits each), after the lines "entries N" and "passes P". Notes about bad files go
// to err. Returns the process exit code: 0; 1 when the folder is missing; 2 when a
// file could not be read, after listing all that could.
int runReport(const QString& folder, QTextStream& out, QTextStream& err);

inline constexpr int kReportFolderMissing = 1;
inline constexpr int kReportFilesUnread = 2;

}  // namespace tessary
