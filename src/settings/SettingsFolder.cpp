// The settings file is shared by every user of the machine, as the Windows folder held it;
// on a machine where that folder cannot be written the user's own folder keeps it instead.
#include "settings/ProfileStorage.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace korvalen {

namespace {

// Permissions alone do not tell (root ignores them, read-only mounts do not show in them):
// only creating a file proves the folder can be written.
bool CanCreateFiles(const QString &dir)
{
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".korvalen-probe-XXXXXX")));
    return probe.open(); // removed again when the probe goes
}

// A folder everybody may write lets them replace each other's files only without the sticky bit.
bool EverybodyMayReplace(const QString &dir)
{
    struct stat st;
    return ::stat(QFile::encodeName(dir).constData(), &st) == 0 && (st.st_mode & S_IWOTH) &&
           !(st.st_mode & S_ISVTX);
}

QString Chosen(const QString &overrideDir, const QString &commonDir, const QString &userDir,
               QString *notice)
{
    if (!overrideDir.isEmpty()) {
        if (!QDir().mkpath(overrideDir) && notice)
            *notice =
                QStringLiteral("korvalen: cannot create the settings folder %1.").arg(overrideDir);
        return overrideDir;
    }
    if (!commonDir.isEmpty()) {
        const bool existed = QFileInfo(commonDir).isDir();
        if (existed || QDir().mkpath(commonDir)) {
            // Every lab user shares the file, but none may replace another one's files or links.
            if (!existed)
                ::chmod(QFile::encodeName(commonDir).constData(), 01777);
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

} // namespace

QString ResolveSettingsFolder(const QString &overrideDir, const QString &commonDir,
                              const QString &userDir, QString *notice, QString *warning)
{
    if (notice)
        notice->clear();
    if (warning)
        warning->clear();
    const QString chosen = Chosen(overrideDir, commonDir, userDir, notice);
    if (chosen == userDir)
        return chosen;
    const QString file = QDir(chosen).filePath(SettingsFileName);
    if (const QString why = profile::UnusableFile(file); !why.isEmpty()) {
        QDir().mkpath(userDir);
        if (warning)
            *warning = QStringLiteral("The settings file ") + why +
                       QStringLiteral(". The program neither reads nor writes it; this user's "
                                      "settings are kept in ") +
                       QDir(userDir).filePath(SettingsFileName) + QStringLiteral(" instead.");
        return userDir;
    }
    if (EverybodyMayReplace(chosen) && warning)
        *warning = QStringLiteral("The settings folder ") + chosen +
                   QStringLiteral(" lets every user replace the files of the others, ") +
                   SettingsFileName +
                   QStringLiteral(" among them. Ask the administrator to give it the sticky bit "
                                  "(chmod 1777 ") +
                   chosen + QStringLiteral(").");
    return chosen;
}

} // namespace korvalen
