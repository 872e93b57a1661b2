// A temporary working folder for one test.
#include "tests/support/workdir.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testsupport {

// The old current directory is captured before the body moves into the temporary folder, so the
// destructor can go back to it.
WorkDir::WorkDir() : m_previous(QDir::currentPath())
{
    // A folder that was not created or cannot be entered makes the constructor throw, so the
    // destructor never runs to restore anything.
    if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path()))
        throw std::runtime_error("cannot enter a temporary working folder");
}

WorkDir::~WorkDir() { QDir::setCurrent(m_previous); }

void WorkDir::makeDirs(const QStringList& relativeDirs) const
{
    for (const QString& d : relativeDirs)
        QDir(m_dir.path()).mkpath(d);
}

void WorkDir::writeFile(const QString& relativePath, const QByteArray& bytes) const
{
    const QString full = m_dir.filePath(relativePath);
    // Missing parent folders are made first, so a file like "newhashs/sub/x.dat" needs no earlier
    // makeDirs call.
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray WorkDir::readFile(const QString& relativePath) const
{
    QFile f(m_dir.filePath(relativePath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WorkDir::copySkeleton() const
{
    const QString root = sourcePath(QStringLiteral("skeleton"));
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        // Each path relative to the skeleton root is rebuilt below the working folder; folders are
        // always made, and files named ".keep" are left out.
        const QString rel = QDir(root).relativeFilePath(fi.filePath());
        if (fi.isDir())
            QDir(m_dir.path()).mkpath(rel);
        else if (fi.fileName() != QLatin1String(".keep"))
            QFile::copy(fi.filePath(), m_dir.filePath(rel));
    }
}

QString sourcePath(const QString& relative)
{
    QString root = qEnvironmentVariable("NORVANE_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(NORVANE_SOURCE_DIR_DEFAULT);
    return QDir(root).filePath(relative);
}

}  // namespace testsupport
