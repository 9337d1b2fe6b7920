// The start-up recovery: records that a dead run, or a flush that failed, left waiting beside
// the temporary files go to their measurement files.
#include "common/DurableFile.h"
#include "common/FileOps.h"
#include "common/RunError.h"
#include "measurefile/MeasureFormat.h"
#include "recording/TempRecordFile.h"
#include "recording/TempRecordParts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <tuple>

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
        const char *from = chunk.constData();
        const char *const end = from + n;
        while (from < end) {
            if (start.size() < word.size()) {
                const qsizetype take = std::min<qsizetype>(word.size() - start.size(), end - from);
                const char *lf = static_cast<const char *>(std::memchr(from, '\n', take));
                start.append(from, (lf ? lf : from + take) - from);
                if (start == word)
                    ++records;
                if (lf) {
                    start.clear();
                    from = lf + 1;
                    continue;
                }
                from += take;
            }
            // The rest of the line does not matter.
            const char *lf = static_cast<const char *>(std::memchr(from, '\n', end - from));
            if (!lf)
                break;
            start.clear();
            from = lf + 1;
        }
    }
    const int error = errno;
    fileops::Close(fd);
    if (n < 0)
        throw RunError(fileops::FailureText("read", path, error));
    return records;
}

// Called with the file's lock held.
void RecoverOne(const QString &temp, const QStringList &noteSiblings,
                QList<RecoveredRecording> &recovered)
{
    const QString notePath = TempRecordFile::NotePathOf(temp);
    for (const QString &sibling : noteSiblings)
        TryRemove(sibling); // a note whose writing the end of the run cut short
    RemoveEmptyFile(temp);
    if (FileSize(temp) < 0) {
        // Flushed (or never used) before the run ended: only the note is left over.
        TryRemove(notePath);
        return;
    }
    Note note;
    if (!ReadNote(notePath, note)) {
        recovered.append(
            {QString(), -1, false, fileops::FailureText("read", notePath, errno), temp});
        return;
    }
    const QString &target = note.Target;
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
            AppendOnce(temp, target, NoteAfter::Removed);
    } catch (const RunError &error) {
        cause = error.Text();
    }
    if (!cause.isEmpty()) {
        // The measurement file cannot take them now; they stay for the next start.
        if (records != 0)
            recovered.append({target, records, false, cause, temp});
        return;
    }
    if (records == 0)
        return;
    if (const auto added = entryFor(true); added != recovered.end())
        added->Records += records;
    else
        recovered.append({target, records, true, {}, {}});
}

// Where a waiting file goes in the order of recovery. Records of one measurement file can wait
// in several files: the kept files of failed flushes and the temporary file of the run that
// went on. Kept files hold the older records (a run's records after a failed flush go to its
// temporary file), and a run's kept files go in the order they were made, which their numbers
// give where their times may be equal; older runs' files go first.
struct Turn
{
    bool Temporary = false; // not a kept file
    QDateTime Since;        // of the file, or of the first kept file of its run
    QString Run;            // the name kept files are numbered under
    int Number = 0;         // of a kept file

    bool operator<(const Turn &other) const
    {
        return std::tie(Temporary, Since, Run, Number) <
               std::tie(other.Temporary, other.Since, other.Run, other.Number);
    }
};

QList<QPair<Turn, QString>> InTurn(const QDir &dir, const QStringList &names)
{
    QList<QPair<Turn, QString>> turns;
    QHash<QString, QDateTime> firstKept;
    for (const QString &name : names) {
        Turn turn;
        turn.Since = QFileInfo(dir.absoluteFilePath(name)).lastModified();
        turn.Run = name;
        if (IsKeptName(name)) {
            const QString stem = name.chopped(TempSuffix.size());
            const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
            turn.Run = stem.left(dash);
            turn.Number = stem.mid(dash + 1).toInt();
            QDateTime &first = firstKept[turn.Run];
            if (!first.isValid() || turn.Since < first)
                first = turn.Since;
        } else {
            turn.Temporary = true;
        }
        turns.append({turn, name});
    }
    for (auto &[turn, name] : turns) {
        if (!turn.Temporary)
            turn.Since = firstKept.value(turn.Run);
    }
    std::sort(turns.begin(), turns.end());
    return turns;
}

} // namespace

QList<RecoveredRecording> RecoverUnflushed(const QString &folder)
{
    const QDir dir(folder);
    fileops::NoteUncovered("QDir::entryList");
    const QStringList names =
        dir.entryList({QStringLiteral("4ch*"), QStringLiteral("8ch*")}, QDir::Files, QDir::Name);
    QStringList temps;
    QHash<QString, QStringList> noteSiblings; // temporary file -> what notes' writes left
    for (const QString &name : names) {
        QString base = name;
        if (IsNoteSibling(name)) {
            base.truncate(name.indexOf(TempSuffix + NoteSuffix) + TempSuffix.size());
            noteSiblings[base].append(dir.absoluteFilePath(name));
        } else if (base.endsWith(NoteSuffix)) {
            base.chop(NoteSuffix.size());
        } else if (base.endsWith(LockSuffix)) {
            base.chop(LockSuffix.size());
        }
        if (base.endsWith(TempSuffix) && !temps.contains(base))
            temps << base;
    }

    QList<RecoveredRecording> recovered;
    for (const auto &[turn, name] : InTurn(dir, temps)) {
        const QString temp = dir.absoluteFilePath(name);
        const auto lock = NewLock(temp);
        if (!TryLockNow(*lock))
            continue; // a live run
        RecoverOne(temp, noteSiblings.value(name), recovered);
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
