// The window as a whole: opening, the fixed size, closing, the menus' enabling and the ESC key.
#include "report/Report.h"

#include "printing/frmPrint.h"
#include "report/frmCommon.h"
#include "report/frmSrch.h"
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QTabBar>
#include <QWindow>

namespace korvalen::report {

Report::Report(ReportParts parts, ReportWindowHooks hooks, QWidget *parent)
    : QMainWindow(parent)
    , state_(parts)
    , R(parts.Report)
    , hooks_(std::move(hooks))
    , launcher_(SystemLauncher())
    , exportCsv_(parts.Messages)
{
    setObjectName(QStringLiteral("Report"));
    // The casts are needed because LoadWindow and FollowerWindow are private bases:
    // std::make_unique could not convert the window itself. The load controller comes first, as
    // the follower made below is handed a reference to it.
    load_ = std::make_unique<ReportLoadControl>(parts, static_cast<LoadWindow &>(*this));
    new FixedOuterSize(this, QSize(OuterWidth, OuterHeight));

    // Nothing is shown yet: the pages of an earlier opening are gone.
    R.ReportPath.clear();
    R.ReportOnDataFile = false;
    R.PageRecordCount = 0;
    R.Pages.Reset();
    R.TextPage = 0;
    R.GraphPage = 0;
    R.ShownBytes = 0;
    R.ViewMode = 1;
    modeTab_ = 1;

    BuildMenus();
    BuildControls();
    setWindowTitle(NoReportCaption);
    SetStatus(QStringLiteral("Ready"));

    // The hook may be unset; a default status then stands in for it.
    const RecordingStatus recording = hooks_.Recording ? hooks_.Recording() : RecordingStatus{};
    // Both update entries need stored records, and the second also needs automatic recording. With
    // no reading active they stay as BuildMenus left them.
    if (recording.ReadingActive) {
        mnuUpdate_[0]->setEnabled(recording.RecordsStored);
        mnuUpdate_[1]->setEnabled(recording.RecordsStored && recording.AutoRecording);
    }

    follower_ = std::make_unique<ReportFollower>(parts, hooks_.FlushRecording, *load_,
                                                 static_cast<FollowerWindow &>(*this));

    // ESC anywhere in the window stops a load.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, load_.get(), &ReportLoadControl::RequestStop);
}

// A window deleted without being closed gets no closeEvent, so following and the open-reader flag
// are ended here as well; after an accepted close these calls run a second time. The busy cursor
// belongs to the whole application and would outlast the window if it were not restored.
Report::~Report()
{
    load_->Abandon();
    state_.Recording.SetReaderOpen(false);
    follower_->StopFollowing();
    SetBusyCursor(false);
}

void Report::EnableReportMenus(bool on)
{
    mnuFile_[5]->setEnabled(on);
    mnuFile_[6]->setEnabled(on);
    mnuView_[3]->setEnabled(on);
    // Worked out from the state at the time of the call: the first two view entries need the graph
    // tab and a report that is not on the data file.
    const bool views = on && modeTab_ == 1 && !R.ReportOnDataFile;
    mnuView_[0]->setEnabled(views);
    mnuView_[1]->setEnabled(views);
}

void Report::closeEvent(QCloseEvent *event)
{
    // Asked before anything is taken down, so a refused close leaves the follower and the child
    // windows as they were.
    if (RefuseWhileLoading()) {
        event->ignore();
        return;
    }
    follower_->StopFollowing();
    state_.Recording.SetReaderOpen(false);
    if (search_)
        search_->close();
    if (print_)
        print_->reject();
    CloseBusyWindow();
    event->accept();
}

// Null for a page that has no list, so callers can probe any index; the menu accessors below do
// the same.
QListView *Report::lstData(int page) const
{
    return page >= 0 && page < static_cast<int>(lists_.size()) ? lists_[static_cast<size_t>(page)]
                                                               : nullptr;
}

// Null once the window has been destroyed, since a QPointer clears itself.
frmCommon *Report::BusyWindow() const
{
    return busy_.data();
}

frmSrch *Report::SearchWindow() const
{
    return search_.data();
}

QAction *Report::mnuFile(int index) const
{
    return index >= 0 && index < 8 ? mnuFile_[static_cast<size_t>(index)] : nullptr;
}
QAction *Report::mnuView(int index) const
{
    return index >= 0 && index < 4 ? mnuView_[static_cast<size_t>(index)] : nullptr;
}
QAction *Report::mnuUpdate(int index) const
{
    return index >= 0 && index < 2 ? mnuUpdate_[static_cast<size_t>(index)] : nullptr;
}
QAction *Report::mnuTools(int index) const
{
    return index >= 0 && index < 4 ? mnuTools_[static_cast<size_t>(index)] : nullptr;
}

void Report::SetBusyCursor(bool on)
{
    // Qt stacks override cursors, so each set needs exactly one restore. Repeated calls with the
    // same value do nothing, which also lets the destructor switch off a cursor that was never
    // set.
    if (on == busyCursor_)
        return;
    busyCursor_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace korvalen::report
