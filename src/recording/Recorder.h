// The recording side of the acquisition page: the record mode, the measurement file of the
// visit, the record counter and the automatic records on the one-second clock. Records are
// built from the grid texts the page passes in, so this runs without a window; messages go
// through the message seam and the time comes from the clock seam. What happened is announced
// through the recording state's signals.
#pragma once

#include "common/Model.h"
#include "common/RunContext.h"
#include "measurefile/MeasureWriter.h"
#include "recording/RecordingState.h"
#include "signal/Averager.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace korvalen {

enum class RecordMode { Manual = 0, Automatic = 1 };

class TempRecordFile;

// What the recorder works on: the run's model and averaging, the recording and its temporary
// record file (made by the main window's load; empty when it could not be made).
struct RecorderParts : RunContext
{
    Model &Data;
    Averager &Averaging;
    RecordingState &Recording;
    std::unique_ptr<TempRecordFile> &TempFile;
};

enum class RecordOutcome {
    Stored,        // a record is on the disk
    NoReading,     // reading is stopped: the grid holds old values
    PeriodRefused, // automatic mode with a period below one second
    Cancelled,     // no file chosen in the save dialog
    Failed,        // an error was shown; reading and automatic recording are stopped
};

enum class TickOutcome {
    Idle,    // not recording automatically, or not due yet
    Skipped, // due, but the averages are refilling or the report is loading the file
    Stored,
    Failed,
};

class Recorder
{
public:
    // `stopReading` runs before any error message is shown, so that no further read or
    // record happens behind the message box.
    Recorder(RecorderParts parts, std::function<void()> stopReading);

    // "&Record": the reading and period checks, the file of the visit on its first record, the
    // record. `readingLive` is false while reading is stopped.
    RecordOutcome Record(const QString &periodText, const QString &comment,
                         const measure::ReadingGrid &grid, bool readingLive);
    // "&Stop": back to automatic idle.
    void Stop();
    // The record-mode list; false when the mode did not change.
    bool SetMode(RecordMode mode);
    // Writes one record; false after an error (shown, reading stopped).
    bool StoreRecord(const QString &comment, const measure::ReadingGrid &grid);
    // The recording part of the clock tick. `readingLive` is false while reading is stopped:
    // the grid then holds old values, which must not be recorded as new ones.
    TickOutcome ClockTick(const QString &comment, const measure::ReadingGrid &grid,
                          bool readingLive);
    // Leaving the page: the next visit starts a new file.
    void EndVisit();
    // After an error elsewhere in the button row.
    void StopAutoRecording() { AutoRecording = false; }

    QString ButtonCaption() const;

    RecordMode Mode = RecordMode::Manual;
    bool AutoRecording = false;
    float RecordPeriod = 0.0f; // seconds between automatic records
    QDateTime LastRecordTime;
    int32_t RecordCount = 0; // the last record written to the current file
    QString SessionFileName; // the measurement file of this visit; empty until the first record
    bool BackEnabled = true;

private:
    bool BeginFile(const QString &name);
    void BeginFailed(const QString &text);
    void EndReportFollowing();
    void ShowRunError(const QString &prefix, const QString &text, int icon);

    RecorderParts state_;
    std::function<void()> stopReading_;
};

// The flush of the run's temporary file into the current measurement file, on "< &Back", at exit
// and from the report window's update commands. Records that cannot be added move to a kept
// file that the next start adds to their file, and the run goes on with a new temporary file
// (`TempFileName` follows). Returns the message that tells the user so, empty when the records
// reached their file.
QString FlushRecords(const RecorderParts &state);
// FlushRecords, with its message shown (exclamation icon); true when the records reached their
// file.
bool FlushTempFile(const RecorderParts &state);

} // namespace korvalen
