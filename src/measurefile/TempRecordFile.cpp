// The temporary record file, its flush into the measurement file, and the kept files of records
// that could not reach it (the files beside it: TempRecordParts.h).
#include "measurefile/RecordFiles.h"

#include "app/common/FileOps.h"
#include "app/common/Helpers.h"
#include "app/common/RunError.h"
#include "measurefile/DurableFile.h"
#include "measurefile/TempRecordParts.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace korvalen {

using namespace measure;

namespace {

// The lines of `temp` go to the end of `data`, then `temp` goes. A missing or empty `temp`
// brings nothing. Throws RunError; `data` then holds nothing of `temp`.
void AppendAndRemove(const QString &temp, const QString &data)
{
    if (FileSize(temp) > 0)
        AppendFileLines(temp, data);
    DiscardAppended(temp);
    SyncFolderOf(temp);
}

std::unique_ptr<QLockFile> LockOrThrow(const QString &path)
{
    auto lock = NewLock(path);
    if (!TryLockNow(*lock))
        throw RunError(QStringLiteral("Cannot lock %1")
                           .arg(QDir::toNativeSeparators(TempRecordFile::LockPathOf(path))));
    return lock;
}

struct LockedFile
{
    QString Path;
    std::unique_ptr<QLockFile> Lock;
};

// A new, empty file "<prefix>XXXXXX.tmp" that did not exist before. Throws RunError when the
// folder cannot take one.
QString CreateUnique(const QString &folder, const QString &prefix)
{
    QString path;
    const int fd = CreateExclusive(JoinPath(QFileInfo(folder).absoluteFilePath(), prefix),
                                   TempSuffix, S_IRUSR | S_IWUSR, 64, path);
    if (fd < 0)
        throw RunError(fileops::FailureText("create a temporary file in", folder, errno));
    fileops::Close(fd);
    return path;
}

LockedFile CreateLocked(const QString &folder, const QString &prefix)
{
    // A run that starts at the same moment may be recovering: it can take the lock of our new,
    // still unlocked file and remove it as empty. Then we simply take another name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = CreateUnique(folder, prefix);
        auto lock = NewLock(path);
        if (TryLockNow(*lock)) {
            if (FileSize(path) >= 0) {
                SyncFolderOf(path);
                return {path, std::move(lock)};
            }
            lock->unlock();
        } else if (lock->error() != QLockFile::LockFailedError) {
            TryRemove(path);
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
    // The temporary files hold the recording before it reaches its file: nobody else may
    // read them.
    MakeFolder(folder, S_IRWXU);
    LockedFile made = CreateLocked(folder, prefix);
    path_ = made.Path;
    lock_ = std::move(made.Lock);
}

TempRecordFile::~TempRecordFile()
{
    RemoveEmptyFile(path_);
    if (FileSize(path_) < 0)
        TryRemove(NotePathOf(path_));
    lock_->unlock();
}

void TempRecordFile::SetTarget(const QString &dataFileName)
{
    const QString target =
        dataFileName.isEmpty() ? QString() : QFileInfo(dataFileName).absoluteFilePath();
    QString previous;
    // Without it nobody could tell whether the waiting records belong to another file.
    if (!ReadNote(NotePathOf(path_), previous))
        throw RunError(fileops::FailureText("read", NotePathOf(path_), errno));
    // Records whose flush failed still belong to the previous file; the head of the next one
    // would overwrite them.
    if (!previous.isEmpty() && previous != target && FileSize(path_) > 0)
        Keep(previous);
    const QString note = NotePathOf(path_); // Keep moves on to a new temporary file
    if (target.isEmpty())
        TryRemove(note);
    else
        measure::WriteAtomically(note, target.toUtf8() + '\n');
}

FlushResult TempRecordFile::Flush(const QString &dataFileName)
{
    if (dataFileName.isEmpty()) {
        TryRemove(path_);
        return {};
    }
    const QString target = QFileInfo(dataFileName).absoluteFilePath();
    try {
        if (const auto kept = kept_.constFind(target); kept != kept_.cend()) {
            // Kept while the file could not be written; they come before the newer records.
            const QString keptPath = *kept;
            const auto lock = LockOrThrow(keptPath);
            AppendAndRemove(keptPath, target);
            TryRemove(NotePathOf(keptPath)); // a note left alone is removed at the next start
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
    const bool waiting = FileSize(path_) > 0;
    if (const auto kept = kept_.constFind(target); kept != kept_.cend()) {
        if (FileSize(*kept) >= 0) {
            // The recording went on after its records were kept: the newer ones go after them.
            if (waiting) {
                const auto lock = LockOrThrow(*kept);
                AppendAndRemove(path_, *kept);
            }
            return *kept;
        }
        // A kept file that is gone was taken by the recovery of a run started meanwhile.
        kept_.erase(kept);
    }
    if (!waiting)
        return path_;

    QString keptPath;
    for (int n = 1; keptPath.isEmpty(); ++n) {
        const QString name = KeptPathOf(path_, n);
        if (FileSize(name) < 0 && FileSize(NotePathOf(name)) < 0)
            keptPath = name;
    }
    {
        // Held while the kept file is being made, so that a start-up recovery running at the
        // same moment leaves it alone; once made it has no live lock and the next start takes it.
        const auto lock = LockOrThrow(keptPath);
        measure::WriteAtomically(NotePathOf(keptPath), target.toUtf8() + '\n');
        if (fileops::Rename(path_, keptPath) != 0) {
            const int error = errno;
            TryRemove(NotePathOf(keptPath));
            throw RunError(QStringLiteral("Cannot rename %1 to %2: %3")
                               .arg(QDir::toNativeSeparators(path_),
                                    QDir::toNativeSeparators(keptPath), fileops::Reason(error)));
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
        TryRemove(NotePathOf(path_)); // the kept file has a note of its own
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
            TryRemove(tempFileName);
            return true;
        }
        AppendAndRemove(tempFileName, dataFileName);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace korvalen
