#include "report/ReportFollower.h"

#include "report/ReportFollow.h"
#include "report/ReportLoadControl.h"

#include <QFileInfo>

namespace korvalen::report {

ReportFollower::ReportFollower(ReportParts parts, std::function<bool()> flush,
                               ReportLoadControl &load, FollowerWindow &window)
    : state_(parts)
    , R(parts.Report)
    , flush_(std::move(flush))
    , load_(load)
    , window_(window)
{
    // What the recording announces while the window is open.
    RecordingState *followed = &state_.Recording;
    connect(followed, &RecordingState::AutoRecordingChanged, this,
            [this](bool enabled) { window_.EnableUpdateAutoEntry(enabled); });
    connect(followed, &RecordingState::UpdateOffered, this, &ReportFollower::EnableUpdateNow);
    connect(followed, &RecordingState::FollowingChanged, this, [this](bool on) {
        if (!on && R.ReportAutoUpdate)
            SetAutoUpdate(false);
    });
    connect(followed, &RecordingState::RecordAppended, this, &ReportFollower::RecordAppended);
}

void ReportFollower::UpdateAutoClicked()
{
    if (!load_.Idle()) {
        window_.CheckUpdateAuto(R.ReportAutoUpdate);
        UpdateNow();
        return;
    }
    SetAutoUpdate(!R.ReportAutoUpdate);
    window_.EnableReportMenus(true);
    if (R.ReportAutoUpdate)
        UpdateNow();
}

void ReportFollower::SetAutoUpdate(bool on)
{
    window_.ShowFollowing(on);
    R.ReportAutoUpdate = on;
    state_.Recording.SetFollowed(on);
    window_.UpdateScrollVisibility();
}

void ReportFollower::StopFollowing()
{
    R.ReportAutoUpdate = false;
    state_.Recording.SetFollowed(false);
}

void ReportFollower::EnableUpdateNow()
{
    // While the report follows, every record is in already.
    if (!R.ReportAutoUpdate)
        window_.EnableUpdateNowEntry(true);
}

bool ReportFollower::FlushShownRecording()
{
    if (!flush_ || flush_())
        return true;
    // The records that could not be flushed wait elsewhere: new ones must not go into the
    // measurement file ahead of them.
    if (R.ReportAutoUpdate)
        SetAutoUpdate(false);
    return false;
}

bool ReportFollower::ShowsRecordedFile() const
{
    return R.ReportPath == state_.Recording.DataFileName &&
           IdentityOf(R.ReportPath) == R.ShownIdentity;
}

void ReportFollower::UpdateNow()
{
    // Since the shown file was loaded the recording may have moved on to another file, or
    // begun a new one under the same name: then the update shows that file, from its start.
    if (R.ReportOnDataFile && !ShowsRecordedFile()) {
        R.ReportOnDataFile = false;
        window_.EnableReportMenus(true);
    }
    switch (ChooseUpdate(R.ReportOnDataFile, state_.Recording.UnflushedRecords, load_.Idle())) {
    case UpdateAction::AlreadyUpdated:
        state_.ShowMessage(QStringLiteral("The list has been updated."), mb::Exclamation);
        return;
    case UpdateAction::RefuseWhileLoad:
        load_.RefuseWhileLoading();
        return;
    case UpdateAction::AppendNew:
        // The flush comes first: records that could not reach the file are not shown, and
        // its message is never hidden behind the busy window.
        if (!FlushShownRecording())
            return;
        load_.SetAfterFlush();
        // The flush may have made the file (it did not exist when it was shown), and
        // something else may have cut it: the pages then say nothing about it.
        if (!ShowsRecordedFile() || QFileInfo(R.ReportPath).size() < R.ShownBytes) {
            window_.ShowRecordedFile(state_.Recording.DataFileName);
            return;
        }
        window_.ShowUpdating();
        load_.SetReaderLoading(true);
        load_.Start(R.ReportPath, false, R.ShownBytes);
        return;
    case UpdateAction::SwitchToDataFile:
        if (!FlushShownRecording())
            return;
        load_.SetAfterFlush();
        window_.ShowRecordedFile(state_.Recording.DataFileName);
        return;
    }
}

void ReportFollower::RecordAppended(const QByteArray &block, int32_t record)
{
    // A load reads to the end of the file, this record included; and a record of another
    // file has no place in the pages.
    if (!load_.Idle() || !R.ReportAutoUpdate || !R.ReportOnDataFile)
        return;
    const int last = R.LastPage();
    const bool toEnd = window_.ListAtEnd(last);
    const bool endsPage = AppendRecordBlock(R.Pages, block);
    R.ShownBytes += block.size();
    if (R.LastPage() > last) {
        // The load that came before ended with a full page: this record begins the next.
        window_.ShowPageBegun(record - 1);
    } else {
        window_.ShowAppendedLines(last, toEnd);
    }
    window_.ShowRecordOnGraph(block, record);
    if (endsPage) {
        // Its separator ends the page: the next record begins a new one, as a fresh load of
        // the file has it.
        R.Pages.AddPage();
        window_.ShowPageBegun(record);
    }
}

} // namespace korvalen::report
