// The temporary record file, its flush into the measurement file and the recovery of the files
// a dead run left behind.
//
// Beside every temporary file "4chXXXXXX.tmp" sit "<name>.lock", held by the run that writes
// it, and "<name>.note", which names the measurement file the records are meant for. A file
// whose lock nobody holds belongs to a run that ended without flushing it. Records that could
// not reach their measurement file wait in "<name>-<n>.tmp" with a note of their own.
#include "measurefile/RecordFiles.h"

#include "app/common/Helpers.h"
#include "app/common/RunError.h"
#include "measurefile/DurableFile.h"
#include "measurefile/MeasureFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

namespace korvalen {

using measure::AppendFileLines;
using measure::SyncFolderOf;

namespace {

const QString TempSuffix = QStringLiteral(".tmp");
const QString NoteSuffix = QStringLiteral(".note");
const QString LockSuffix = QStringLiteral(".lock");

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

std::unique_ptr<QLockFile> NewLock(const QString &tempPath)
{
    auto lock = std::make_unique<QLockFile>(TempRecordFile::LockPathOf(tempPath));
    // Our runs last for days; only a dead owner makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

QString ReadNote(const QString &notePath)
{
    QFile note(notePath);
    if (!note.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(note.readLine()).trimmed();
}

int CountRecords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray word = measure::RecordWord.toLatin1();
    int records = 0;
    while (!file.atEnd()) {
        if (file.readLine().startsWith(word))
            ++records;
    }
    return records;
}

void RemoveEmptyFile(const QString &path)
{
    if (QFileInfo::exists(path) && QFileInfo(path).size() == 0)
        QFile::remove(path);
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

// "4chAbc123-2.tmp": records kept after a failed flush.
bool IsKeptName(const QString &name)
{
    static const QRegularExpression kept(QStringLiteral("-[0-9]+\\.tmp$"));
    return kept.match(name).hasMatch();
}

// Called with the file's lock held.
void RecoverOne(const QString &temp, QList<RecoveredRecording> &recovered)
{
    const QString note = TempRecordFile::NotePathOf(temp);
    RemoveEmptyFile(temp);
    if (!QFileInfo::exists(temp)) {
        // Flushed (or never used) before the run ended: only the note is left over.
        QFile::remove(note);
        return;
    }
    const QString target = ReadNote(note);
    if (target.isEmpty())
        return; // nobody knows where these lines belong: keep them
    const int records = CountRecords(temp);
    const auto earlier = std::find_if(recovered.begin(), recovered.end(),
                                      [&](const auto &r) { return r.DataFileName == target; });
    QString cause;
    if (earlier != recovered.end() && !earlier->Added) {
        cause = earlier->Cause; // newer records must not go before the older ones
    } else {
        try {
            AppendFileLines(temp, target);
        } catch (const RunError &error) {
            cause = error.Text();
        }
    }
    if (!cause.isEmpty()) {
        // The measurement file cannot take them now; they stay for the next start.
        if (records > 0)
            recovered.append({target, records, false, cause, temp});
        return;
    }
    QFile::remove(temp);
    QFile::remove(note);
    SyncFolderOf(temp);
    if (records == 0)
        return;
    if (earlier != recovered.end())
        earlier->Records += records;
    else
        recovered.append({target, records, true, {}, {}});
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

QList<RecoveredRecording> RecoverUnflushed(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("4ch*"), QStringLiteral("8ch*")}, QDir::Files, QDir::Name);
    QStringList temps;
    for (const QString &name : names) {
        QString base = name;
        if (base.endsWith(NoteSuffix))
            base.chop(NoteSuffix.size());
        else if (base.endsWith(LockSuffix))
            base.chop(LockSuffix.size());
        if (base.endsWith(TempSuffix) && !temps.contains(base))
            temps << base;
    }

    // Records of one measurement file can wait in two files: the kept file of a failed flush
    // and the temporary file of the run that went on. Kept files hold the older records (a
    // run's records after a failed flush go to its temporary file); older runs' files go first.
    std::stable_sort(temps.begin(), temps.end(), [&dir](const QString &a, const QString &b) {
        const bool keptA = IsKeptName(a);
        const bool keptB = IsKeptName(b);
        if (keptA != keptB)
            return keptA;
        return QFileInfo(dir.absoluteFilePath(a)).lastModified() <
               QFileInfo(dir.absoluteFilePath(b)).lastModified();
    });

    QList<RecoveredRecording> recovered;
    for (const QString &name : temps) {
        const QString temp = dir.absoluteFilePath(name);
        const auto lock = NewLock(temp);
        if (!lock->tryLock(0))
            continue; // a live run
        RecoverOne(temp, recovered);
        lock->unlock();
    }
    return recovered;
}

QString RecoveryMessage(const RecoveredRecording &recovered)
{
    if (!recovered.Added)
        return QStringLiteral("The ") + QString::number(recovered.Records) +
               QStringLiteral(" unsaved records for ") + recovered.DataFileName +
               QStringLiteral(" could not be added to it: ") + recovered.Cause +
               QStringLiteral(". They are kept in ") + recovered.KeptPath + QLatin1Char('.');
    return QStringLiteral("The recording into ") + recovered.DataFileName +
           QStringLiteral(" ended unexpectedly. Its ") + QString::number(recovered.Records) +
           QStringLiteral(" unsaved records have been added to the file.");
}

} // namespace korvalen
