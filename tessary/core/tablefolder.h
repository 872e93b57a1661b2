// The table folder's files as the file system names them, and opening one for
// reading without ever waiting on a pipe or a device.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QFile;

namespace tessary {

struct FolderFile
{
    enum class Kind { Regular, Directory, Other, Unknown };

    QByteArray nativePath;  // the bytes the file system knows the file by
    QString name;  // as shown: bytes that are not UTF-8 appear as \xHH
    QString path;  // the folder as given, then the name as shown
    bool nameIsUtf8 = true;
    Kind kind = Kind::Unknown;
    // Other: what the file is ("именованный канал", ...); Unknown: why its type
    // could not be found.
    QString detail;
};

struct FolderContents
{
    bool missing = false;
    QString error;  // why the folder could not be listed
    std::vector<FolderFile> files;  // by name without regard to case
};

// Every entry of the folder but "." and "..", with its type as stat() sees it
// (links followed). Names that are not UTF-8 are listed too, unlike QDir's listing.
FolderContents listFolder(const QString& folder);

// Opens a file for reading if it is a regular file. Never blocks: a FIFO or a
// device that took the file's place after it was listed is refused as well.
// On failure `error` says why and `file` stays closed.
bool openRegularFile(const QByteArray& nativePath, QFile& file, QString& error);

}  // namespace tessary
