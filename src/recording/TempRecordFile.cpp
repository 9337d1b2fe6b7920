// The temporary record file, its flush into the measurement file, and the kept files of records
// that could not reach it (the files beside it: TempRecordParts.h).
#include "recording/TempRecordFile.h"

#include "common/DurableFile.h"
#include "common/FileOps.h"
#include "common/Helpers.h"
#include "common/RunError.h"
#include "recording/TempRecordParts.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace korvalen {

namespace {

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

void AppendOnce(const QString &source, const QString &target, NoteAfter after)
{
    const QString notePath = TempRecordFile::NotePathOf(source);
    Note note;
    // Without it nobody could tell whether the measurement file already holds part of these.
    if (!ReadNote(notePath, note))
        throw RunError(fileops::FailureText("read", notePath, errno));
    if (FileSize(source) > 0) {
        AppendJournal journal;
        // Only bytes that are a copy of these lines are taken out again: an append of an
        // earlier batch whose note could not be renewed stays.
        if (note.Target == target && note.AppendFrom >= 0 &&
            HoldsStartOfLines(target, note.AppendFrom, source))
            journal.CutTo = note.AppendFrom;
        journal.Started = [&](qint64 length) {
            if (note.Target != target || note.AppendFrom != length) {
                note = {target, length};
                WriteNote(notePath, note);
            }
        };
        AppendFileLines(source, target, journal);
    }
    DiscardAppended(source);
    SyncFolderOf(source);
    if (FileSize(source) > 0)
        return; // still there: the note tells the next flush or start that they arrived
    if (after == NoteAfter::Removed) {
        TryRemove(notePath);
    } else if (note.Target != target || note.AppendFrom >= 0) {
        try {
            WriteNote(notePath, {target, -1});
        } catch (const RunError &) {
            // The next batch begins otherwise than this one, so its append takes nothing out.
        }
    }
}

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
    keptStem_ = path_;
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
    Note previous;
    // Without it nobody could tell whether the waiting records belong to another file.
    if (!ReadNote(NotePathOf(path_), previous))
        throw RunError(fileops::FailureText("read", NotePathOf(path_), errno));
    // Records whose flush failed still belong to the previous file; the head of the next one
    // would overwrite them.
    if (!previous.Target.isEmpty() && previous.Target != target && FileSize(path_) > 0)
        Keep(previous.Target);
    const QString note = NotePathOf(path_); // Keep moves on to a new temporary file
    if (target.isEmpty())
        TryRemove(note);
    else if (previous.Target != target)
        WriteNote(note, {target, -1});
}

FlushResult TempRecordFile::Flush(const QString &dataFileName)
{
    if (dataFileName.isEmpty()) {
        TryRemove(path_);
        return {};
    }
    const QString target = QFileInfo(dataFileName).absoluteFilePath();
    try {
        // Kept while the file could not be written; they come before the newer records, the
        // oldest first.
        for (QStringList &kept = kept_[target]; !kept.isEmpty(); kept.removeFirst()) {
            const auto lock = LockOrThrow(kept.first());
            AppendOnce(kept.first(), target, NoteAfter::Removed);
        }
        kept_.remove(target);
        AppendOnce(path_, target, NoteAfter::NamesTarget);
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
    QStringList &kept = kept_[target];
    // A kept file that is gone was taken by the recovery of a run started meanwhile.
    kept.removeIf([](const QString &path) { return FileSize(path) < 0; });
    if (FileSize(path_) <= 0)
        return kept.isEmpty() ? path_ : kept.last();

    // All kept files of a run are numbered under its first name, in the order they were made,
    // which is the order their records were recorded in.
    QString keptPath;
    do {
        keptPath = KeptPathOf(keptStem_, ++keptNumber_);
    } while (FileSize(keptPath) >= 0 || FileSize(NotePathOf(keptPath)) >= 0);
    // An append of these records that failed half-way and could not be cut back is still
    // told of: the kept file carries the line on.
    Note note;
    ReadNote(NotePathOf(path_), note);
    {
        // Held while the kept file is being made, so that a start-up recovery running at the
        // same moment leaves it alone; once made it has no live lock and the next start takes it.
        // Each failed flush makes a kept file of its own: a rename is done or not done, where
        // adding to an earlier kept file could be cut short.
        const auto lock = LockOrThrow(keptPath);
        WriteNote(NotePathOf(keptPath),
                  {target, note.Target == target ? note.AppendFrom : qint64(-1)});
        if (fileops::Rename(path_, keptPath) != 0) {
            const int error = errno;
            TryRemove(NotePathOf(keptPath));
            throw RunError(QStringLiteral("Cannot rename %1 to %2: %3")
                               .arg(QDir::toNativeSeparators(path_),
                                    QDir::toNativeSeparators(keptPath), fileops::Reason(error)));
        }
        SyncFolderOf(keptPath);
    }
    kept.append(keptPath);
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
        WriteNote(NotePathOf(path_), {target, -1});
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
        // A note beside it (the run's own temporary file) stays; one that was not there goes.
        Note note;
        ReadNote(TempRecordFile::NotePathOf(tempFileName), note);
        AppendOnce(tempFileName, QFileInfo(dataFileName).absoluteFilePath(),
                   note.Target.isEmpty() ? NoteAfter::Removed : NoteAfter::NamesTarget);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace korvalen
