// The temporary record file, its flush into the measurement file, and the kept files of records
// that could not reach it (the files beside it: TempRecordParts.h).
#include "measurefile/RecordFiles.h"

#include "app/common/Helpers.h"
#include "app/common/RunError.h"
#include "measurefile/DurableFile.h"
#include "measurefile/TempRecordParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace korvalen {

using namespace measure;

namespace {

// The temporary files hold the recording before it reaches its file: nobody else may read them.
void MakePrivateFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    const QFileInfo info(folder);
    QDir().mkpath(info.absolutePath());
    if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
        !QFileInfo(folder).isDir())
        throw RunError(
            QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
}

// The lines of `temp` go to the end of `data`, then `temp` goes. A missing or empty `temp`
// brings nothing. Throws RunError; `data` then holds nothing of `temp`.
void AppendAndRemove(const QString &temp, const QString &data)
{
    if (QFileInfo(temp).size() > 0)
        AppendFileLines(temp, data);
    // Should the file stay, the next flush would append the same lines again.
    if (QFileInfo::exists(temp) && !QFile::remove(temp))
        QFile::resize(temp, 0);
    SyncFolderOf(temp);
}

std::unique_ptr<QLockFile> LockOrThrow(const QString &path)
{
    auto lock = NewLock(path);
    if (!lock->tryLock(0))
        throw RunError(QStringLiteral("Cannot lock %1")
                           .arg(QDir::toNativeSeparators(TempRecordFile::LockPathOf(path))));
    return lock;
}

struct LockedFile
{
    QString Path;
    std::unique_ptr<QLockFile> Lock;
};

LockedFile CreateLocked(const QString &folder, const QString &prefix)
{
    // A run that starts at the same moment may be recovering: it can take the lock of our new,
    // still unlocked file and remove it as empty. Then we simply take another name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QTemporaryFile file(JoinPath(folder, prefix + QStringLiteral("XXXXXX") + TempSuffix));
        file.setAutoRemove(false);
        if (!file.open())
            throw RunError(QStringLiteral("Cannot create a temporary file in %1: %2")
                               .arg(QDir::toNativeSeparators(folder), file.errorString()));
        const QString path = QFileInfo(file.fileName()).absoluteFilePath();
        file.close();
        auto lock = NewLock(path);
        if (lock->tryLock(0)) {
            if (QFileInfo::exists(path)) {
                SyncFolderOf(path);
                return {path, std::move(lock)};
            }
            lock->unlock();
        } else if (lock->error() != QLockFile::LockFailedError) {
            QFile::remove(path);
            break;
        }
    }
    throw RunError(
        QStringLiteral("Cannot lock a temporary file in %1").arg(QDir::toNativeSeparators(folder)));
}

} // namespace

QString RecordingFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = JoinPath(QDir::tempPath(), QStringLiteral("korvalen"));
    return JoinPath(base, QStringLiteral("recording"));
}

QString TempRecordFile::NotePathOf(const QString &tempPath)
{
    return tempPath + NoteSuffix;
}

QString TempRecordFile::LockPathOf(const QString &tempPath)
{
    return tempPath + LockSuffix;
}

TempRecordFile::TempRecordFile(const QString &folder, const QString &prefix)
    : folder_(folder)
    , prefix_(prefix)
{
    MakePrivateFolder(folder);
    LockedFile made = CreateLocked(folder, prefix);
    path_ = made.Path;
    lock_ = std::move(made.Lock);
}

TempRecordFile::~TempRecordFile()
{
    RemoveEmptyFile(path_);
    if (!QFileInfo::exists(path_))
        QFile::remove(NotePathOf(path_));
    lock_->unlock();
}

void TempRecordFile::SetTarget(const QString &dataFileName)
{
    const QString target =
        dataFileName.isEmpty() ? QString() : QFileInfo(dataFileName).absoluteFilePath();
    const QString previous = ReadNote(NotePathOf(path_));
    // Records whose flush failed still belong to the previous file; the head of the next one
    // would overwrite them.
    if (!previous.isEmpty() && previous != target && QFileInfo(path_).size() > 0)
        Keep(previous);
    const QString note = NotePathOf(path_);
    if (target.isEmpty())
        QFile::remove(note);
    else
        measure::WriteAtomically(note, target.toUtf8() + '\n');
}

FlushResult TempRecordFile::Flush(const QString &dataFileName)
{
    if (dataFileName.isEmpty()) {
        QFile::remove(path_);
        return {};
    }
    const QString target = QFileInfo(dataFileName).absoluteFilePath();
    try {
        if (const auto kept = kept_.constFind(target); kept != kept_.cend()) {
            // Kept while the file could not be written; they come before the newer records.
            const QString keptPath = *kept;
            const auto lock = LockOrThrow(keptPath);
            AppendAndRemove(keptPath, target);
            QFile::remove(NotePathOf(keptPath));
            kept_.remove(target);
        }
        AppendAndRemove(path_, target);
        return {};
    } catch (const RunError &error) {
        FlushResult result{false, error.Text(), path_};
        try {
            result.KeptPath = Keep(target);
        } catch (const RunError &) {
            // They stay in the temporary file, whose note still names their file.
        }
        return result;
    }
}

// Moves the waiting records to the kept file of `target` and returns its name. Throws RunError;
// the records then stay where they were.
QString TempRecordFile::Keep(const QString &target)
{
    const bool waiting = QFileInfo(path_).size() > 0;
    // A kept file that is gone was taken by the recovery of a run started meanwhile.
    if (const auto kept = kept_.constFind(target);
        kept != kept_.cend() && !QFileInfo::exists(*kept))
        kept_.remove(target);
    if (const auto kept = kept_.constFind(target); kept != kept_.cend()) {
        // The recording went on after its records were kept: the newer ones go after them.
        if (waiting) {
            const auto lock = LockOrThrow(*kept);
            AppendAndRemove(path_, *kept);
        }
        return *kept;
    }
    if (!waiting)
        return path_;

    QString base = path_;
    base.chop(TempSuffix.size());
    QString keptPath;
    for (int n = 1; keptPath.isEmpty(); ++n) {
        const QString name = base + QLatin1Char('-') + QString::number(n) + TempSuffix;
        if (!QFileInfo::exists(name) && !QFileInfo::exists(NotePathOf(name)))
            keptPath = name;
    }
    {
        // Held while the kept file is being made, so that a start-up recovery running at the
        // same moment leaves it alone; once made it has no live lock and the next start takes it.
        const auto lock = LockOrThrow(keptPath);
        measure::WriteAtomically(NotePathOf(keptPath), target.toUtf8() + '\n');
        if (!QFile::rename(path_, keptPath)) {
            QFile::remove(NotePathOf(keptPath));
            throw RunError(
                QStringLiteral("Cannot rename %1 to %2")
                    .arg(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(keptPath)));
        }
        SyncFolderOf(keptPath);
    }
    kept_.insert(target, keptPath);
    Renew(target);
    return keptPath;
}

// A new temporary file for the records that follow; its note names `target`, so that a
// recording that goes on stays recoverable. When no new file can be made, the old name, still
// locked, serves on.
void TempRecordFile::Renew(const QString &target)
{
    try {
        LockedFile fresh = CreateLocked(folder_, prefix_);
        QFile::remove(NotePathOf(path_));
        lock_->unlock();
        path_ = fresh.Path;
        lock_ = std::move(fresh.Lock);
    } catch (const RunError &) {
    }
    try {
        measure::WriteAtomically(NotePathOf(path_), target.toUtf8() + '\n');
    } catch (const RunError &) {
        // Without its note a record left behind by a crash stays where it is, untouched.
    }
}

QString FlushFailureMessage(const QString &dataFileName, const FlushResult &result)
{
    return QStringLiteral("The records for ") + dataFileName +
           QStringLiteral(" could not be added to it: ") + result.Cause +
           QStringLiteral(". They are kept in ") + result.KeptPath +
           QStringLiteral(" and will be added at the next start.");
}

bool FlushTempFile(const QString &tempFileName, const QString &dataFileName)
{
    try {
        if (tempFileName.isEmpty())
            return true;
        if (dataFileName.isEmpty()) {
            QFile::remove(tempFileName);
            return true;
        }
        AppendAndRemove(tempFileName, dataFileName);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace korvalen
