// The start-up recovery: records that a dead run, or a flush that failed, left waiting beside
// the temporary files go to their measurement files.
#include "app/common/RunError.h"
#include "measurefile/DurableFile.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/RecordFiles.h"
#include "measurefile/TempRecordParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace korvalen {

using namespace measure;

namespace {

int CountRecords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray word = RecordWord.toLatin1();
    int records = 0;
    while (!file.atEnd()) {
        if (file.readLine().startsWith(word))
            ++records;
    }
    return records;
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
    const auto entryFor = [&](bool added) {
        return std::find_if(recovered.begin(), recovered.end(), [&](const auto &r) {
            return r.DataFileName == target && r.Added == added;
        });
    };
    QString cause;
    if (const auto failed = entryFor(false); failed != recovered.end()) {
        cause = failed->Cause; // newer records must not go before the older ones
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
    if (const auto added = entryFor(true); added != recovered.end())
        added->Records += records;
    else
        recovered.append({target, records, true, {}, {}});
}

} // namespace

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
