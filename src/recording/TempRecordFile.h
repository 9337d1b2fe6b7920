// The temporary record file of a run with its note and lock, the flush into the measurement
// file, and the recovery of a recording that a dead run left behind.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace korvalen {

// The folder of temporary record files: it survives a reboot (the user's local data folder).
QString RecordingFolder();

// What a flush did with the records waiting in the temporary file.
struct FlushResult
{
    bool Added = true; // they are in the measurement file (or none were waiting)
    QString Cause;     // why they could not be added
    QString KeptPath;  // the file that holds them now
};

// The temporary record file of this run: created atomically with a unique name that begins
// with the variant's prefix, locked for the run, with a note beside it naming the measurement
// file its records are meant for.
//
// Records that cannot reach their measurement file move to a kept file of their own beside it
// ("<first temporary name>-<n>.tmp", numbered on through the run, with its own note and no lock
// held), which the next flush for that file or the next start adds to it; the run goes on with
// a new temporary file, so that no recording has to wait for them.
//
// Every append into a measurement file happens once, whatever ends the run on the way: before
// its first byte goes in, the note gives the measurement file's length, and the next flush or
// start takes out what a cut-short append left before it appends again.
class TempRecordFile
{
public:
    // Creates the folder (owner only) when missing. Throws RunError when the folder cannot hold
    // the file.
    TempRecordFile(const QString &folder, const QString &prefix);
    // Releases the lock. The note goes too once the file has been flushed away; while the file
    // still holds records, the note stays so that the next start can recover them.
    ~TempRecordFile();
    TempRecordFile(const TempRecordFile &) = delete;
    TempRecordFile &operator=(const TempRecordFile &) = delete;

    // Changes when waiting records move to a kept file.
    const QString &Path() const { return path_; }
    // Writes the note naming the measurement file (atomically, flushed to the disk); an empty
    // name removes it. Call it before CreateHeadLines writes the head of a new measurement file:
    // records still waiting for another file move to a kept file first, since the head would
    // overwrite them. Throws RunError when they cannot be moved or the note cannot be written;
    // the note then still names the previous file.
    void SetTarget(const QString &dataFileName);
    // Appends the waiting records to `dataFileName` (creating it), after any records kept
    // earlier in this run for the same file, flushed to the disk, and deletes them, each batch
    // once. An empty name discards them. Never throws: records that cannot be added go to a new
    // kept file of their measurement file.
    FlushResult Flush(const QString &dataFileName);

    // The note and the lock that sit beside a temporary record file.
    static QString NotePathOf(const QString &tempPath);
    static QString LockPathOf(const QString &tempPath);

private:
    QString Keep(const QString &target);
    void Renew(const QString &target);

    QString folder_;
    QString prefix_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    QHash<QString, QStringList> kept_; // measurement file -> its kept files, oldest first
    QString keptStem_;                 // the first temporary file's name: kept files go by it
    int keptNumber_ = 0;               // of the last kept file made
};

// "The records for " + file + " could not be added to it: " + cause + ". They are kept in " +
// kept path + " and will be added at the next start."
QString FlushFailureMessage(const QString &dataFileName, const FlushResult &result);

// Appends the temporary file to the measurement file (creating it), once and flushed to the
// disk, then deletes the temporary file. Never throws and never reports: a missing or empty
// temporary file leaves the measurement file as it is, a missing measurement file name discards
// the temporary file. The temporary file is deleted only after its lines are safely in the
// measurement file; false when they could not be put there (the temporary file is then kept
// and the measurement file left as it was). A note beside the temporary file stays, naming the
// measurement file; one that was not there before is gone again afterwards.
bool FlushTempFile(const QString &tempFileName, const QString &dataFileName);

struct RecoveredRecording
{
    QString DataFileName; // empty when the note naming it could not be read
    int Records = 0;      // -1 when the file could not be read to count them
    bool Added = true;    // false: the measurement file could not take them
    QString Cause;        // why not
    QString KeptPath;     // where they stay meanwhile
};
// Temporary record files in `folder` left by a run that died before flushing them, and kept
// files (no live lock), are appended to the measurement files their notes name, the oldest
// first, then deleted with note and lock. An append that the end of a run (a flush's or an
// earlier recovery's) cut short is taken out first, so that every record arrives once. A note
// that only names its file, as earlier versions wrote them, has its records appended after
// whatever the file holds. A file whose note is missing, or whose note or measurement file
// cannot be used now, stays. Lists the recordings that brought records, added or not, and the
// files that could not be read.
QList<RecoveredRecording> RecoverUnflushed(const QString &folder);
// Added: "The recording into " + path + " ended unexpectedly. Its " + n + " unsaved records
// have been added to the file." Not added: "The " + n + " unsaved records for " + path + " could
// not be added to it: " + cause + ". They are kept in " + kept path + "." (without n when they
// could not be counted). Without a readable note: "The unsaved records in " + kept path +
// " could not be recovered: " + cause + ". They stay there for the next start."
QString RecoveryMessage(const RecoveredRecording &recovered);

} // namespace korvalen
