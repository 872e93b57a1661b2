// A table of named markers that every program of this user can see, in place of
// the desktop's global atom table: one file per marker in a per-user runtime folder.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class GlobalAtoms
{
public:
    // `folder` empty: $XDG_RUNTIME_DIR/norvane-atoms, else <temp>/norvane-atoms-<uid>.
    explicit GlobalAtoms(QString folder = {});

    bool add(const QString& name);
    bool find(const QString& name) const;
    bool remove(const QString& name);
    QStringList names() const;
    // Removes every marker whose name contains `part`; returns how many went.
    int removeContaining(const QString& part);
    QString folder() const { return m_folder; }

private:
    QString fileFor(const QString& name) const;
    QString m_folder;
};

// The terminal's run marker "NorvaneRUN" + "Norvane is run".
class RunMarker
{
public:
    static QString markerName() { return QStringLiteral("NorvaneRUNNorvane is run"); }
    explicit RunMarker(GlobalAtoms& atoms) : m_atoms(atoms) { }
    // Deletes every "NorvaneRUN" marker (twice, as another instance may be adding one), then adds ours.
    void publish();
    void remove();

private:
    GlobalAtoms& m_atoms;
};

}  // namespace platform
