// The default folder of measurement files and the file dialogs that name them.
#include "measurefile/RecordFiles.h"

#include "common/DurableFile.h"
#include "common/FileOps.h"
#include "common/Helpers.h"
#include "common/RunError.h"
#include "measurefile/MeasureFormat.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>

namespace korvalen::measure {

namespace {

// Whether new files can be made in the folder. Asking the file system by making one tells the
// truth also on read-only media and for a privileged user.
bool MayMakeFilesIn(const QString &folder)
{
    // A file without a name, where the file system offers them: nothing to remove afterwards.
    if (const int fd = fileops::Open(folder, O_TMPFILE | O_WRONLY, 0600); fd >= 0) {
        fileops::Close(fd);
        return true;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;
    }
    QString probe;
    const int fd =
        CreateExclusive(JoinPath(folder, QStringLiteral(".probe-")), QString(), 0600, 16, probe);
    if (fd < 0)
        return false;
    fileops::Close(fd);
    TryRemove(probe);
    return true;
}

// As MayMakeFilesIn, creating the folder when missing.
bool UsableFolder(const QString &folder)
{
    try {
        MakeFolder(folder, 0777);
    } catch (const RunError &) {
        return false;
    }
    return MayMakeFilesIn(folder);
}

} // namespace

QString GetDataDir(const QString &programDir, const QString &documentsDir)
{
    QString folder = JoinPath(programDir, QStringLiteral("Data"));
    if (!UsableFolder(folder)) {
        // An installed program's folder is usually not the user's to write in.
        folder = JoinPath(documentsDir.isEmpty() ? QDir::homePath() : documentsDir,
                          QStringLiteral("Data"));
        UsableFolder(folder);
    }
    QDir::setCurrent(folder);
    return folder;
}

QString StartingMeasurementFolder(const QString &own, const QString &shared, const QString &dataDir)
{
    if (!own.isEmpty())
        return own;
    // Never created: a folder that is gone may have been in another user's home.
    if (!shared.isEmpty() && QFileInfo(shared).isDir() && MayMakeFilesIn(shared))
        return shared;
    return dataDir;
}

FileDialogRequest DataFileDialog(int channelCount, bool save, const QString &folder)
{
    const QString suffix = measure::VariantSuffix(channelCount);
    FileDialogRequest request;
    request.save = save;
    request.title = save ? QStringLiteral("Save File As") : QStringLiteral("Open File");
    request.folder = folder;
    request.initialName = QStringLiteral("*.") + suffix;
    request.defaultSuffix = suffix;
    request.nameFilters = {QStringLiteral("Measurement Files (*.%1)").arg(suffix),
                           QStringLiteral("All Files (*)")}; // "*.*" hides names without a dot
    request.confirmOverwrite = true;
    return request;
}

QString ChooseDataFile(MessageSeam &messages, int channelCount, bool save,
                       QString &measurementFolder)
{
    const FileDialogRequest request = DataFileDialog(channelCount, save, measurementFolder);
    const QString name = messages.ChooseFile(request);
    // A name still holding the pattern is the initial "*.4ch" left standing: nothing chosen.
    if (name.isEmpty() || name.contains(QLatin1Char('*')))
        return {};
    const QFileInfo info(WithDefaultSuffix(name, request));
    measurementFolder = info.absolutePath();
    return info.absoluteFilePath();
}

} // namespace korvalen::measure
