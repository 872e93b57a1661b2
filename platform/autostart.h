// Starting with the session: an XDG autostart entry that starts the launcher, the layer in place
// of the value "norvane.exe" under the Run key.
#pragma once

#include <QString>

namespace platform {

// $XDG_CONFIG_HOME/autostart/norvane.desktop (by default ~/.config/autostart/norvane.desktop).
QString autostartEntryPath();
// The launcher beside the program when it is there, else the one on the PATH.
QString launcherCommand();

// Writes the entry (creating the autostart folder when needed) or removes it; removing an entry
// that is not there does nothing. Throws common::Error naming the file when it cannot.
void setAutostart(bool enabled, const QString& command = launcherCommand());
bool autostartEnabled();

}  // namespace platform
