// A temporary working folder for one test: the process's current directory
// moves into it for the test's lifetime and back afterwards.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class WorkDir
{
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    QString path() const { return m_dir.path(); }
    // Creates folders below the working folder ("base/p2p" etc.).
    void makeDirs(const QStringList& relativeDirs) const;
    // Writes bytes to a file below the working folder, creating its folder.
    void writeFile(const QString& relativePath, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relativePath) const;
    // Lays out the shipped working-folder skeleton (folders and default files).
    void copySkeleton() const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Path of a file in the source tree, e.g. sourcePath("skeleton").
QString sourcePath(const QString& relative);

}  // namespace testsupport
