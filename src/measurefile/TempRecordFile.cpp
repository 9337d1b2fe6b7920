// The temporary record file, its flush into the measurement file and the recovery of the files
// a dead run left behind.
//
// Beside every temporary file "4chXXXXXX.tmp" sit "<name>.lock", held by the run that writes
// it, and "<name>.note", which names the measurement file the records are meant for. A file
// whose lock nobody holds belongs to a run that ended without flushing it.
#include "measurefile/RecordFiles.h"

#include "app/common/Helpers.h"
#include "app/common/RunError.h"
#include "measurefile/DurableFile.h"
#include "measurefile/MeasureFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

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
    try {
        AppendFileLines(temp, target);
    } catch (const RunError &) {
        return; // the measurement file cannot take them now; try again at the next start
    }
    QFile::remove(temp);
    QFile::remove(note);
    SyncFolderOf(temp);
    if (records > 0)
        recovered.append({target, records});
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
{
    MakePrivateFolder(folder);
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
                path_ = path;
                lock_ = std::move(lock);
                SyncFolderOf(path_);
                return;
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

TempRecordFile::~TempRecordFile()
{
    RemoveEmptyFile(path_);
    if (!QFileInfo::exists(path_))
        QFile::remove(NotePathOf(path_));
    lock_->unlock();
}

void TempRecordFile::SetTarget(const QString &dataFileName)
{
    const QString note = NotePathOf(path_);
    const QString target =
        dataFileName.isEmpty() ? QString() : QFileInfo(dataFileName).absoluteFilePath();
    const QString previous = ReadNote(note);
    // Records whose flush failed still belong to the previous file; the head of the next one
    // would overwrite them. They go to their own file first, or the new target is refused.
    if (!previous.isEmpty() && previous != target && QFileInfo(path_).size() > 0) {
        AppendFileLines(path_, previous);
        QFile::remove(path_);
    }
    if (target.isEmpty())
        QFile::remove(note);
    else
        measure::WriteAtomically(note, target.toUtf8() + '\n');
}

bool FlushTempFile(const QString &tempFileName, const QString &dataFileName)
{
    try {
        if (tempFileName.isEmpty() || !QFileInfo::exists(tempFileName))
            return true;
        if (dataFileName.isEmpty()) {
            QFile::remove(tempFileName);
            return true;
        }
        AppendFileLines(tempFileName, dataFileName);
        // Should the removal fail, the next flush would append the same lines again.
        if (!QFile::remove(tempFileName))
            return false;
        SyncFolderOf(tempFileName);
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
    return QStringLiteral("The recording into ") + recovered.DataFileName +
           QStringLiteral(" ended unexpectedly. Its ") + QString::number(recovered.Records) +
           QStringLiteral(" unsaved records have been added to the file.");
}

} // namespace korvalen
