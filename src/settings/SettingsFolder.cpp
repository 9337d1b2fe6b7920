// The settings file is shared by every user of the machine, as the Windows folder held it;
// on a machine where that folder cannot be written the user's own folder keeps it instead.
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace korvalen {

namespace {

// Permissions alone do not tell (root ignores them, read-only mounts do not show in them):
// only creating a file proves the folder can be written.
bool CanCreateFiles(const QString &dir)
{
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".korvalen-probe-XXXXXX")));
    return probe.open(); // removed again when the probe goes
}

} // namespace

QString ResolveSettingsFolder(const QString &overrideDir, const QString &commonDir,
                              const QString &userDir, QString *notice)
{
    if (notice)
        notice->clear();
    if (!overrideDir.isEmpty()) {
        if (!QDir().mkpath(overrideDir) && notice)
            *notice =
                QStringLiteral("korvalen: cannot create the settings folder %1.").arg(overrideDir);
        return overrideDir;
    }
    if (!commonDir.isEmpty()) {
        const bool existed = QFileInfo(commonDir).isDir();
        if (existed || QDir().mkpath(commonDir)) {
            // A folder we create must let the other users replace the shared file too.
            if (!existed)
                QFile::setPermissions(
                    commonDir,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
            if (CanCreateFiles(commonDir))
                return commonDir;
        }
    }
    QDir().mkpath(userDir);
    if (notice)
        *notice = QStringLiteral("korvalen: cannot write the common settings folder %1; using %2 "
                                 "instead.")
                      .arg(commonDir, userDir);
    return userDir;
}

} // namespace korvalen
