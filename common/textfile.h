// Text files of the working folder (Windows-1251 bytes, CR LF line ends) and whole-file writes.
#pragma once

#include <QStringList>

namespace common {

// Reads the file's lines (CR LF or LF); a final line end makes no extra empty line.
// Returns false when the file cannot be read.
bool readTextLines(const QString& path, QStringList& lines);

// Writes the lines, each ending in CR LF, to a temporary file that then replaces
// the old one, so a failed write never leaves half a file. Throws common::Error
// naming the file when it fails.
void writeTextLines(const QString& path, const QStringList& lines);

// Writes the bytes whole through the same atomic replace.
void writeWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace common
