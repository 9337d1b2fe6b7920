// Following the recording: what the window shows of "Update &Now", "Update &Auto." and the
// records that arrive while the report follows; the busy window of a load.
#include "report/Report.h"

#include "report/GraphPanel.h"
#include "report/PageModel.h"
#include "report/frmCommon.h"

#include <QAction>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

namespace korvalen::report {

void Report::CheckUpdateAuto(bool on)
{
    mnuUpdate_[1]->setChecked(on);
}

void Report::ShowFollowing(bool on)
{
    CheckUpdateAuto(on);
    mnuUpdate_[0]->setEnabled(!on);
    Pages_->setEnabled(!on);
}

void Report::EnableUpdateNowEntry(bool enabled)
{
    mnuUpdate_[0]->setEnabled(enabled);
}

void Report::EnableUpdateAutoEntry(bool enabled)
{
    mnuUpdate_[1]->setEnabled(enabled);
}

void Report::ShowRecordedFile(const QString &path)
{
    ReturnToNormalView();
    ViewFile(path);
}

void Report::ShowUpdating()
{
    ShowModePanel(false);
    Pages_->hide();
    SetBusyCursor(true);
    ShowBusyWindow();
}

bool Report::ListAtEnd(int page)
{
    QListView *list = lstData(page);
    return list && listStack_->currentWidget() == list &&
           list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum();
}

void Report::ShowAppendedLines(int page, bool toEnd)
{
    models_[static_cast<size_t>(page)]->Sync();
    if (toEnd)
        lstData(page)->scrollToBottom();
}

void Report::ShowPageBegun(int32_t recordBefore)
{
    SyncPages(false);
    graph_->Graph().FollowNewPage(recordBefore);
}

void Report::ShowRecordOnGraph(const QByteArray &block, int32_t record)
{
    graph_->RecordAppended(block, record);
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

} // namespace korvalen::report
