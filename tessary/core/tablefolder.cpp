// Listing the table folder by the names' bytes and opening regular files only.
#include "tessary/core/tablefolder.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {
namespace {

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("именованный канал");
    if (S_ISCHR(mode))
        return QStringLiteral("символьное устройство");
    if (S_ISBLK(mode))
        return QStringLiteral("блочное устройство");
    if (S_ISSOCK(mode))
        return QStringLiteral("сокет");
    if (S_ISDIR(mode))
        return QStringLiteral("папка");
    return QStringLiteral("неизвестный тип");
}

QString notRegular(mode_t mode) { return QStringLiteral("не обычный файл (%1)").arg(kindOf(mode)); }

// The name as text. Bytes that do not decode as UTF-8 are shown as \xHH, so the
// user can still tell which file is meant.
QString shownName(const QByteArray& raw, bool& isUtf8)
{
    const QString decoded = QString::fromUtf8(raw);
    isUtf8 = decoded.toUtf8() == raw;
    if (isUtf8)
        return decoded;
    QString shown;
    qsizetype i = 0;
    while (i < raw.size()) {
        // The longest prefix that is valid UTF-8 on its own is taken whole.
        qsizetype n = std::min<qsizetype>(4, raw.size() - i);
        for (; n > 0; --n) {
            const QByteArray piece = raw.mid(i, n);
            const QString text = QString::fromUtf8(piece);
            if (text.toUtf8() == piece) {
                shown += text;
                break;
            }
        }
        if (n == 0) {
            shown += QString::asprintf("\\x%02X", unsigned(uint8_t(raw[i])));
            n = 1;
        }
        i += n;
    }
    return shown;
}

struct DirCloser
{
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

FolderContents listFolder(const QString& folder)
{
    FolderContents contents;
    const QDir dir(folder);
    const QByteArray nativeFolder = QFile::encodeName(dir.path());
    const std::unique_ptr<DIR, DirCloser> handle(::opendir(nativeFolder.constData()));
    if (!handle) {
        const int err = errno;
        contents.missing = err == ENOENT || err == ENOTDIR;
        contents.error = qt_error_string(err);
        return contents;
    }
    errno = 0;
    while (const dirent* d = ::readdir(handle.get())) {
        const QByteArray raw(d->d_name);
        if (raw == "." || raw == "..")
            continue;
        FolderFile f;
        f.nativePath = nativeFolder + '/' + raw;
        f.name = shownName(raw, f.nameIsUtf8);
        f.path = dir.filePath(f.name);
        struct stat st;
        if (::stat(f.nativePath.constData(), &st) != 0) {
            f.detail = qt_error_string(errno);
        } else if (S_ISREG(st.st_mode)) {
            f.kind = FolderFile::Kind::Regular;
        } else if (S_ISDIR(st.st_mode)) {
            f.kind = FolderFile::Kind::Directory;
        } else {
            f.kind = FolderFile::Kind::Other;
            f.detail = notRegular(st.st_mode);
        }
        contents.files.push_back(std::move(f));
        errno = 0;
    }
    if (errno != 0)
        contents.error = qt_error_string(errno);
    std::sort(contents.files.begin(), contents.files.end(), [](const FolderFile& a, const FolderFile& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.nativePath < b.nativePath;
    });
    return contents;
}

bool openRegularFile(const QByteArray& nativePath, QFile& file, QString& error)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = qt_error_string(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = qt_error_string(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = notRegular(st.st_mode);
        ::close(fd);
        return false;
    }
    // Reads of a regular file never wait anyway; the flag goes so the handle is an ordinary one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace tessary
