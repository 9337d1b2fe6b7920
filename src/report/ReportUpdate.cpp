// Following the recording: "Update &Now", "Update &Auto." and the records that arrive while
// the report follows.
#include "report/Report.h"

#include "report/GraphPanel.h"
#include "report/PageModel.h"
#include "report/ReportFollow.h"
#include "report/frmCommon.h"

#include <QAction>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

namespace korvalen {

void Report::UpdateAutoClicked()
{
    if (!load_->Idle()) {
        mnuUpdate_[1]->setChecked(R.ReportAutoUpdate);
        UpdateNow();
        return;
    }
    SetAutoUpdate(!R.ReportAutoUpdate);
    EnableReportMenus(true);
    if (R.ReportAutoUpdate)
        UpdateNow();
}

void Report::EndAutoFollowing()
{
    SetAutoUpdate(false);
}

void Report::SetAutoUpdate(bool on)
{
    mnuUpdate_[1]->setChecked(on);
    mnuUpdate_[0]->setEnabled(!on);
    Pages_->setEnabled(!on);
    R.ReportAutoUpdate = on;
    state_.Recording.SetFollowed(on);
    UpdateScrollVisibility();
}

void Report::SetUpdateAutoEnabled(bool enabled)
{
    mnuUpdate_[1]->setEnabled(enabled);
}

void Report::EnableUpdateNow()
{
    // While the report follows, every record is in already.
    if (!R.ReportAutoUpdate)
        mnuUpdate_[0]->setEnabled(true);
}

bool Report::FlushShownRecording()
{
    if (!hooks_.FlushRecording || hooks_.FlushRecording())
        return true;
    // The records that could not be flushed wait elsewhere: new ones must not go into the
    // measurement file ahead of them.
    if (R.ReportAutoUpdate)
        SetAutoUpdate(false);
    return false;
}

bool Report::ShowsRecordedFile() const
{
    return R.ReportPath == state_.Recording.DataFileName &&
           report::IdentityOf(R.ReportPath) == R.ShownIdentity;
}

void Report::UpdateNow()
{
    // Since the shown file was loaded the recording may have moved on to another file, or
    // begun a new one under the same name: then the update shows that file, from its start.
    if (R.ReportOnDataFile && !ShowsRecordedFile()) {
        R.ReportOnDataFile = false;
        EnableReportMenus(true);
    }
    switch (report::ChooseUpdate(R.ReportOnDataFile, state_.Recording.UnflushedRecords,
                                 load_->Idle())) {
    case report::UpdateAction::AlreadyUpdated:
        state_.ShowMessage(QStringLiteral("The list has been updated."), mb::Exclamation);
        return;
    case report::UpdateAction::RefuseWhileLoad:
        RefuseWhileLoading();
        return;
    case report::UpdateAction::AppendNew:
        // The flush comes first: records that could not reach the file are not shown, and
        // its message is never hidden behind the busy window.
        if (!FlushShownRecording())
            return;
        load_->SetAfterFlush();
        // The flush may have made the file (it did not exist when it was shown), and
        // something else may have cut it: the pages then say nothing about it.
        if (!ShowsRecordedFile() || QFileInfo(R.ReportPath).size() < R.ShownBytes) {
            ReturnToNormalView();
            ViewFile(state_.Recording.DataFileName);
            return;
        }
        ShowModePanel(false);
        Pages_->hide();
        SetBusyCursor(true);
        ShowBusyWindow();
        load_->SetReaderLoading(true);
        load_->Start(R.ReportPath, false, R.ShownBytes);
        return;
    case report::UpdateAction::SwitchToDataFile:
        if (!FlushShownRecording())
            return;
        load_->SetAfterFlush();
        ReturnToNormalView();
        ViewFile(state_.Recording.DataFileName);
        return;
    }
}

void Report::RecordAppended(const QByteArray &block, int32_t record)
{
    // A load reads to the end of the file, this record included; and a record of another
    // file has no place in the pages.
    if (!load_->Idle() || !R.ReportAutoUpdate || !R.ReportOnDataFile)
        return;
    const int last = R.LastPage();
    QListView *list = lstData(last);
    const bool followBottom =
        list && listStack_->currentWidget() == list &&
        list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum();
    const bool endsPage = report::AppendRecordBlock(R.Pages, block);
    R.ShownBytes += block.size();
    if (R.LastPage() > last) {
        // The load that came before ended with a full page: this record begins the next.
        SyncPages(false);
        graph_->Graph().FollowNewPage(record - 1);
    } else {
        models_[static_cast<size_t>(last)]->Sync();
        if (followBottom)
            list->scrollToBottom();
    }
    graph_->RecordAppended(block, record);
    if (endsPage) {
        // Its separator ends the page: the next record begins a new one, as a fresh load of
        // the file has it.
        CreateNewPage(false);
        graph_->Graph().FollowNewPage(record);
    }
}

void Report::ShowBusyWindow()
{
    ShowBusyWindow(LoadingMessage);
}

void Report::ShowBusyWindow(const QString &message)
{
    if (busy_)
        return;
    busy_ = new frmCommon(CommonMode::Busy, LoadingCaption, message, this);
    // Also while this window is disabled (printing), the busy window is not greyed.
    busy_->setEnabled(true);
    busy_->ShowBusy();
}

void Report::CloseBusyWindow()
{
    delete busy_.data();
}

} // namespace korvalen
