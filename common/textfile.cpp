// Text files of the working folder: Windows-1251 bytes, CR LF line ends.
#include "common/textfile.h"

#include <QFile>
#include <QSaveFile>

#include "common/errors.h"
#include "common/paths.h"
#include "common/texts.h"

namespace common {

bool readTextLines(const QString& path, QStringList& lines)
{
    QFile f(dataPath(path));
    // On failure, lines is left untouched.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = fromCp1251(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one final line end is dropped. So "a\r\nb\r\n" gives two lines, and "a\r\n\r\n" gives
    // "a" and an empty line. A lone CR stays part of its line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // An empty file gives no lines rather than one empty line.
    lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    return true;
}

void writeTextLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += toCp1251(line) + "\r\n";
    writeWholeFile(path, bytes);
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(dataPath(path));
    // QSaveFile writes to a temporary file and moves it over the target only on commit. After any
    // failed step the old file is left as it was, and the message names the path as given.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ") + f.errorString());
}

}  // namespace common
