// Files the program may read on behalf of a document: only those inside the working folder.
#pragma once

#include <QString>

namespace common {

// The canonical path of an existing file when it lies inside the current working folder,
// symbolic links followed; empty for anything else (missing, outside, or reached through a
// link that points out).
QString fileInsideWorkingFolder(const QString& path);

}  // namespace common
