/*
 * Updates the recording's flags and signals listeners, for some events only while a report is open
 * or following.
 */
#include "recording/RecordingState.h"

namespace korvalen {

void RecordingState::SetFollowed(bool on)
{
    if (followed_ == on)
        return;
    followed_ = on;
    Q_EMIT FollowingChanged(on);
}

void RecordingState::BeginTarget(const QString &dataFileName)
{
    // Only now: a flush puts the temporary file's lines into this file.
    DataFileName = dataFileName;
    UnflushedRecords = false;
}

void RecordingState::NoteRecord(const QByteArray &block, int32_t number)
{
    // Set before the signals, so a directly connected slot can clear it through ReaderCaughtUp.
    UnflushedRecords = true;
    Q_EMIT RecordStored(block, number);
    if (followed_)
        Q_EMIT RecordAppended(block, number);
}

void RecordingState::AnnounceAutoRecording(bool on)
{
    // With no report open the change is dropped, not kept for later.
    if (readerOpen_)
        Q_EMIT AutoRecordingChanged(on);
}

void RecordingState::OfferUpdate()
{
    if (readerOpen_)
        Q_EMIT UpdateOffered();
}

} // namespace korvalen
