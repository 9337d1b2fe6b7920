// The start-up recovery: records that a dead run, or a flush that failed, left waiting beside
// the temporary files go to their measurement files.
#include "app/common/FileOps.h"
#include "app/common/RunError.h"
#include "measurefile/DurableFile.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/RecordFiles.h"
#include "measurefile/TempRecordParts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace korvalen {

using namespace measure;

namespace {

// The records of a file: lines that begin with "Record ". Throws RunError when the file cannot
// be read.
int CountRecords(const QString &path)
{
    const int fd = fileops::Open(path, O_RDONLY);
    if (fd < 0)
        throw RunError(fileops::FailureText("open", path, errno));
    const QByteArray word = RecordWord.toLatin1();
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    QByteArray start; // the first bytes of the line being read, up to the word's length
    int records = 0;
    ssize_t n;
    while ((n = fileops::Read(fd, chunk.data(), chunk.size())) > 0) {
        for (const char c : QByteArrayView(chunk.constData(), n)) {
            if (c == '\n') {
                start.clear();
            } else if (start.size() < word.size()) {
                start.append(c);
                if (start == word)
                    ++records;
            }
        }
    }
    const int error = errno;
    fileops::Close(fd);
    if (n < 0)
        throw RunError(fileops::FailureText("read", path, error));
    return records;
}

// Called with the file's lock held.
void RecoverOne(const QString &temp, QList<RecoveredRecording> &recovered)
{
    const QString note = TempRecordFile::NotePathOf(temp);
    RemoveEmptyFile(temp);
    if (FileSize(temp) < 0) {
        // Flushed (or never used) before the run ended: only the note is left over.
        TryRemove(note);
        return;
    }
    QString target;
    if (!ReadNote(note, target)) {
        recovered.append({QString(), -1, false, fileops::FailureText("read", note, errno), temp});
        return;
    }
    if (target.isEmpty())
        return; // nobody knows where these lines belong: keep them
    const auto entryFor = [&](bool added) {
        return std::find_if(recovered.begin(), recovered.end(), [&](const auto &r) {
            return r.DataFileName == target && r.Added == added;
        });
    };
    int records = -1;
    QString cause;
    try {
        records = CountRecords(temp);
        if (const auto failed = entryFor(false); failed != recovered.end())
            cause = failed->Cause; // newer records must not go before the older ones
        else
            AppendFileLines(temp, target);
    } catch (const RunError &error) {
        cause = error.Text();
    }
    if (!cause.isEmpty()) {
        // The measurement file cannot take them now; they stay for the next start.
        if (records != 0)
            recovered.append({target, records, false, cause, temp});
        return;
    }
    DiscardAppended(temp);
    TryRemove(note);
    SyncFolderOf(temp);
    if (records == 0)
        return;
    if (const auto added = entryFor(true); added != recovered.end())
        added->Records += records;
    else
        recovered.append({target, records, true, {}, {}});
}

} // namespace

QList<RecoveredRecording> RecoverUnflushed(const QString &folder)
{
    const QDir dir(folder);
    fileops::NoteUncovered("QDir::entryList");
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
        if (!TryLockNow(*lock))
            continue; // a live run
        RecoverOne(temp, recovered);
        lock->unlock();
    }
    return recovered;
}

QString RecoveryMessage(const RecoveredRecording &recovered)
{
    if (recovered.DataFileName.isEmpty())
        return QStringLiteral("The unsaved records in ") + recovered.KeptPath +
               QStringLiteral(" could not be recovered: ") + recovered.Cause +
               QStringLiteral(". They stay there for the next start.");
    if (!recovered.Added)
        return QStringLiteral("The ") +
               (recovered.Records >= 0 ? QString::number(recovered.Records) + QLatin1Char(' ')
                                       : QString()) +
               QStringLiteral("unsaved records for ") + recovered.DataFileName +
               QStringLiteral(" could not be added to it: ") + recovered.Cause +
               QStringLiteral(". They are kept in ") + recovered.KeptPath + QLatin1Char('.');
    return QStringLiteral("The recording into ") + recovered.DataFileName +
           QStringLiteral(" ended unexpectedly. Its ") + QString::number(recovered.Records) +
           QStringLiteral(" unsaved records have been added to the file.");
}

} // namespace korvalen
