#include "recording/Recorder.h"

#include "common/DurableFile.h"
#include "common/Helpers.h"
#include "common/RunError.h"
#include "measurefile/RecordFiles.h"
#include "recording/TempRecordFile.h"

#include <QScopeGuard>

#include <exception>

namespace korvalen {

namespace {

const QString RecordError = QStringLiteral("Unexpected error - ");
const QString ButtonRowError = QStringLiteral("Unexpected Error - ");

} // namespace

Recorder::Recorder(RecorderParts parts, std::function<void()> stopReading)
    : state_(parts)
    , stopReading_(std::move(stopReading))
{
}

QString Recorder::ButtonCaption() const
{
    return AutoRecording ? QStringLiteral("&Stop") : QStringLiteral("&Record");
}

void Recorder::ShowRunError(const QString &prefix, const QString &text, int icon)
{
    // Stopped before the box shows: its event loop would otherwise run the clock tick, which
    // would try the failing write again every second behind the box.
    AutoRecording = false;
    if (stopReading_)
        stopReading_();
    state_.ShowMessage(prefix + text + QLatin1Char('\n') + QStringLiteral("Error location - ") +
                           state_.LastRoutine,
                       icon);
}

RecordOutcome Recorder::Record(const QString &periodText, const QString &comment,
                               const measure::ReadingGrid &grid, bool readingLive)
{
    if (!readingLive) {
        // After a lost connection or an error the grid shows the last values read: stored now,
        // they would carry a time stamp they were never measured at.
        state_.ShowMessage(QStringLiteral("There is no current reading to record."),
                           mb::Exclamation);
        return RecordOutcome::NoReading;
    }
    if (Mode == RecordMode::Automatic) {
        RecordPeriod = static_cast<float>(LeadingNumber(periodText));
        if (!(RecordPeriod >= 1.0f)) {
            state_.ShowMessage(QStringLiteral("The period cannot be less than One second"),
                               mb::Information);
            return RecordOutcome::PeriodRefused;
        }
    }

    if (SessionFileName.isEmpty()) {
        const QString name = measure::ChooseDataFile(state_.Messages, state_.Config.ChannelCount,
                                                     true, state_.Data.Project.MeasurementFolder);
        if (name.isEmpty())
            return RecordOutcome::Cancelled;
        if (!BeginFile(name))
            return RecordOutcome::Failed;
    }

    // A failed record ends here: going on would switch automatic recording back on over a
    // file that cannot be written.
    if (!StoreRecord(comment, grid))
        return RecordOutcome::Failed;

    if (Mode == RecordMode::Automatic) {
        AutoRecording = true;
        LastRecordTime = state_.Time.Now();
        state_.Recording.AnnounceAutoRecording(true);
    }
    state_.Recording.OfferUpdate();
    BackEnabled = Mode == RecordMode::Manual;
    return RecordOutcome::Stored;
}

bool Recorder::BeginFile(const QString &name)
{
    RecordingState &rec = state_.Recording;
    try {
        // The note beside the temporary file names the file its records are for, so that the
        // next start can recover them; it is part of writing the new file's head.
        state_.EnterRoutine(QStringLiteral("CreateHeadLines"));
        if (state_.TempFile) {
            // Records still waiting for the previous file move aside, to a temporary file of
            // their own; should the note fail, they may have moved already.
            const auto follow = qScopeGuard([&] { rec.TempFileName = state_.TempFile->Path(); });
            state_.TempFile->SetTarget(name);
        }
        rec.BeginTarget(name);
        // The new recording replaces the chosen file (the dialog asked before overwriting).
        RemoveFile(name);
        measure::CreateHeadLines(rec.TempFileName, state_.Data, state_.Config.ChannelCount,
                                 state_.Time.Now(), rec.Head);
        SessionFileName = name;
        RecordCount = 0;
        rec.HeadWritten();
        return true;
    } catch (const RunError &e) {
        BeginFailed(e.Text());
    } catch (const std::exception &e) {
        BeginFailed(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Recorder::BeginFailed(const QString &text)
{
    // Without its head the file would be unreadable: the next "&Record" asks again.
    SessionFileName.clear();
    RecordCount = 0;
    ShowRunError(ButtonRowError, text, mb::Information);
}

bool Recorder::StoreRecord(const QString &comment, const measure::ReadingGrid &grid)
{
    RecordingState &rec = state_.Recording;
    const QString target = rec.Followed() ? SessionFileName : rec.TempFileName;
    const int32_t number = RecordCount + 1;
    QByteArray block;
    try {
        state_.EnterRoutine(QStringLiteral("SaveMeasure"));
        block = measure::SaveMeasure(target, number, comment, grid, state_.Config.ChannelCount,
                                     rec.Head, state_.Time.Now());
    } catch (const RunError &e) {
        ShowRunError(RecordError, e.Text(), mb::Exclamation);
        return false;
    } catch (const std::exception &e) {
        ShowRunError(RecordError, QString::fromLocal8Bit(e.what()), mb::Exclamation);
        return false;
    }
    // Counted only now that the record is on the disk: the number on screen never runs ahead
    // of what a recovery can give back.
    RecordCount = number;
    rec.NoteRecord(block, number);
    return true;
}

void Recorder::EndReportFollowing()
{
    // The report hears of it first and unchecks "Update &Auto.".
    state_.Recording.SetFollowed(false);
    state_.Recording.AnnounceAutoRecording(false);
}

void Recorder::Stop()
{
    BackEnabled = true;
    AutoRecording = false;
    EndReportFollowing();
}

bool Recorder::SetMode(RecordMode mode)
{
    if (mode == Mode)
        return false;
    if (mode == RecordMode::Manual) {
        // "< &Back" stays as it is: the next manual record enables it.
        AutoRecording = false;
        EndReportFollowing();
    }
    Mode = mode;
    return true;
}

TickOutcome Recorder::ClockTick(const QString &comment, const measure::ReadingGrid &grid,
                                bool readingLive)
{
    if (!AutoRecording)
        return TickOutcome::Idle;
    const QDateTime now = state_.Time.Now();
    // Whole seconds are the second boundaries passed, as the record stamps show them. Elapsed
    // time rounded down would make a tick that comes a little early wait for the next one, so
    // a one-second recording on a one-second clock would lose about every third record.
    const qint64 seconds = now.toSecsSinceEpoch() - LastRecordTime.toSecsSinceEpoch();
    if (static_cast<float>(seconds) < RecordPeriod)
        return TickOutcome::Idle;
    LastRecordTime = now;
    if (!state_.Averaging.AveragingReady || !readingLive || state_.Recording.ReaderLoading())
        return TickOutcome::Skipped;
    return StoreRecord(comment, grid) ? TickOutcome::Stored : TickOutcome::Failed;
}

void Recorder::EndVisit()
{
    AutoRecording = false;
    SessionFileName.clear();
    RecordCount = 0;
    BackEnabled = true;
}

QString FlushRecords(const RecorderParts &state)
{
    RecordingState &rec = state.Recording;
    if (!state.TempFile)
        return {}; // without a temporary file nothing was recorded
    const FlushResult result = state.TempFile->Flush(rec.DataFileName);
    rec.TempFileName = state.TempFile->Path();
    return result.Added ? QString() : FlushFailureMessage(rec.DataFileName, result);
}

bool FlushTempFile(const RecorderParts &state)
{
    const QString failure = FlushRecords(state);
    if (!failure.isEmpty())
        state.ShowMessage(failure, mb::Exclamation);
    return failure.isEmpty();
}

} // namespace korvalen
