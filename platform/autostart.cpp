// The XDG autostart entry.
#include "platform/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "common/errors.h"

namespace platform {

QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/norvane.desktop");
}

QString launcherCommand()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/norvane-launcher");
    return QFileInfo(beside).isExecutable() ? beside : QStringLiteral("norvane-launcher");
}

void setAutostart(bool enabled, const QString& command)
{
    const QString path = autostartEntryPath();
    if (!enabled) {
        QFile f(path);
        if (f.exists() && !f.remove())
            throw common::Error(QStringLiteral("Не удалось удалить файл ") + path + QStringLiteral(": ")
                                + f.errorString());
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw common::Error(QStringLiteral("Не удалось создать папку ") + folder);
    // Exec takes the command quoted, so a path with blanks still starts it.
    QString quoted = command;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Norvane\n"
                                            "Comment=NORVANE сервент-терминал\n"
                                            "Exec=\"%1\"\n"
                                            "Icon=norvane\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n")
                                 .arg(quoted)
                                 .toUtf8();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(entry) != entry.size() || !f.commit())
        throw common::Error(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ")
                            + f.errorString());
}

bool autostartEnabled() { return QFileInfo::exists(autostartEntryPath()); }

}  // namespace platform
