// The recording of the run: the measurement file being recorded, the temporary record file,
// whether records wait in it, and what the report window tells the recording about itself.
// The recorder changes it and announces what happened through its signals; the report window
// listens, and tells it whether it is open, follows the file or loads it.
#pragma once

#include "measurefile/MeasureWriter.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

namespace korvalen {

// What the main window shows about its recording when the report opens.
struct RecordingStatus
{
    bool ReadingActive = false;
    bool RecordsStored = false; // the stored-record count shown is not 0
    bool AutoRecording = false; // automatic mode, the record button reads "&Stop"
};

class RecordingState : public QObject
{
    Q_OBJECT
public:
    QString DataFileName; // the measurement file being recorded
    QString TempFileName; // the temporary record file
    bool UnflushedRecords = false;
    measure::HeadFlags Head; // set by the last CreateHeadLines

    // The report window's side. A report is open ("&View Data File" until it closes); it
    // follows the recorded file ("Update &Auto." is checked: records then go straight into
    // the measurement file); it loads the recorded file (automatic records wait meanwhile).
    void SetReaderOpen(bool open) { readerOpen_ = open; }
    bool ReaderOpen() const { return readerOpen_; }
    void SetFollowed(bool on);
    bool Followed() const { return followed_; }
    void SetReaderLoading(bool on) { readerLoading_ = on; }
    bool ReaderLoading() const { return readerLoading_; }
    // The report read the waiting records through a flush of its own: none wait any more.
    void ReaderCaughtUp() { UnflushedRecords = false; }

    // The recorder's side.
    void BeginTarget(const QString &dataFileName);
    void HeadWritten() { Q_EMIT TargetChanged(DataFileName, TempFileName); }
    void NoteRecord(const QByteArray &block, int32_t number);
    void AnnounceAutoRecording(bool on);
    void OfferUpdate();

Q_SIGNALS:
    // A new measurement file begins; its head is in the temporary record file now.
    void TargetChanged(const QString &dataFileName, const QString &headFile);
    // A record is on the disk (in the temporary file, or in the measurement file while the
    // report follows it).
    void RecordStored(const QByteArray &block, int32_t number);
    // A record went straight into the measurement file while the report follows it.
    void RecordAppended(const QByteArray &block, int32_t number);
    // An automatic recording began, or the user ended it: "Update &Auto." is offered or not.
    void AutoRecordingChanged(bool on);
    // New records can be read with "Update &Now".
    void UpdateOffered();
    // The report starts or stops following the recorded file.
    void FollowingChanged(bool on);

private:
    bool readerOpen_ = false;
    bool followed_ = false;
    bool readerLoading_ = false;
};

} // namespace korvalen
