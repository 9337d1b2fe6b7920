// Showing a file: the full load and the update's load run in slices of about 10 ms, the window
// serving its events (ESC, the menus, the main window's timers) between them.
#include "report/Report.h"

#include "report/GraphPanel.h"
#include "report/PageModel.h"
#include "report/ReportFollow.h"
#include "report/ReportLoader.h"
#include "report/frmCommon.h"
#include "report/frmSrch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

namespace korvalen {

namespace {

constexpr int SliceMilliseconds = 10;
// The progress text and the shown list follow the load at most ten times a second.
constexpr qint64 ProgressEvery = 100;
// The full load shows "100%" this long before "Ready".
constexpr int FinalPause = 100;

qint64 NowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

void Report::ViewFile(const QString &path)
{
    state_.EnterRoutine(QStringLiteral("Report - ViewFile"));
    R.ReportPath = path;
    setWindowTitle(QStringLiteral("Report - ") + path);
    R.ReportOnDataFile = path == state_.Recording.DataFileName;
    SetReaderLoading(R.ReportOnDataFile);
    ShowModePanel(false);
    Pages_->hide();
    ResetPages();
    SetBusyCursor(true);
    // The boxes belong to the file shown: a file without a title line leaves them empty.
    for (int i = 0; i < 3; ++i)
        SetInfo(i, QString());
    StartLoad(path, true, 0);
}

void Report::ResetPages()
{
    R.Pages.Reset();
    R.ShownGaps = {};
    R.TextPage = 0;
    R.GraphPage = 0;
    R.ShownBytes = 0;
    R.FileChannels = 0;
    while (lists_.size() > 1) {
        delete lists_.back();
        lists_.pop_back();
        models_.pop_back();
    }
    {
        const QSignalBlocker blocker(Pages_);
        while (Pages_->count() > 1)
            Pages_->removeTab(Pages_->count() - 1);
        Pages_->setCurrentIndex(0);
    }
    models_[0]->Sync();
    listStack_->setCurrentWidget(lists_[0]);
}

void Report::CreateNewPage(bool select)
{
    R.Pages.AddPage();
    SyncPages(false);
    if (select)
        SelectPageTab(R.LastPage());
}

void Report::SyncPages(bool all)
{
    // The tabs and lists of pages the load has begun.
    while (static_cast<int>(lists_.size()) < R.Pages.PageCount()) {
        const int page = static_cast<int>(lists_.size());
        Pages_->addTab(QStringLiteral("List &") + QString::number(page + 1));
        lists_.push_back(MakeList(page));
    }
    if (all) {
        for (report::PageModel *model : models_)
            model->Sync();
    } else if (auto *shown = qobject_cast<QListView *>(listStack_->currentWidget())) {
        static_cast<report::PageModel *>(shown->model())->Sync();
    }
}

void Report::StartLoad(const QString &path, bool progress, qint64 from)
{
    report::LoadOptions options;
    options.Progress = progress;
    options.From = from;
    options.ChannelCount = state_.Config.ChannelCount;
    options.StepLineLimit = stepLineLimit_;
    report::LoadHooks hooks;
    hooks.InitGraphDraw = [this] { InitGraphDraw(); };
    hooks.SetScrollRange = [this](bool withValue) { graph_->SetScrollRange(withValue); };
    // Taken together with the opening, so that both see the same file.
    if (progress)
        R.ShownIdentity = report::IdentityOf(path);
    loader_ = std::make_unique<report::ReportLoader>(R, path, options, std::move(hooks));
    updateLoad_ = !progress;
    titleShown_ = false;
    loadIdle_ = false;
    if (!loader_->Open()) {
        EndLoad(report::LoadStatus::Failed);
        return;
    }
    state_.EnterRoutine(QStringLiteral("FillList"));
    lastProgressAt_ = NowMs();
    sliceTimer_->start();
}

void Report::RunLoadSlice()
{
    const report::LoadStatus status = loader_->Step(SliceMilliseconds);
    ShowTitle();
    if (status != report::LoadStatus::Running) {
        EndLoad(status);
        return;
    }
    if (NowMs() - lastProgressAt_ >= ProgressEvery) {
        lastProgressAt_ = NowMs();
        SyncPages(false);
        if (!updateLoad_)
            SetStatus(loader_->ProgressText());
    }
    sliceTimer_->start();
}

void Report::EndLoad(report::LoadStatus status)
{
    sliceTimer_->stop();
    SyncPages(true);
    R.ShownBytes = loader_->Position();
    switch (status) {
    case report::LoadStatus::Running:
        return;
    case report::LoadStatus::Failed:
        SetReaderLoading(false);
        Pages_->hide();
        SetStatus(QStringLiteral("Ready"));
        // The message must not show behind the busy window, which stays on top.
        CloseBusyWindow();
        state_.ShowMessage(loader_->NotRegularFile()
                               ? QStringLiteral("The file %1 is not a measurement file.")
                                     .arg(QDir::toNativeSeparators(R.ReportPath))
                               : QStringLiteral("Unexpected error - ") + loader_->Error() +
                                     QLatin1Char('\n') + QStringLiteral("Error location -- ") +
                                     state_.LastRoutine,
                           mb::Exclamation);
        if (updateLoad_)
            AfterUpdateLoad();
        else
            AfterFullLoad(QString());
        return;
    case report::LoadStatus::Stopped:
        // The record being read when the load stopped may be whole in the file.
        SetStatus(report::ReportLoader::StatusAfterLoad(R, false));
        SetReaderLoading(false);
        AfterFullLoad(QString());
        return;
    case report::LoadStatus::Finished:
        break;
    }
    if (!updateLoad_) {
        FinishFullLoad();
        return;
    }
    report::GraphDriver &graph = graph_->Graph();
    graph.SetPageRange(graph.LoadedPage());
    R.PageRecordCount = R.GraphRecords;
    graph.SetScrollRange(true);
    SetReaderLoading(false);
    state_.Recording.ReaderCaughtUp();
    // The records added may have ended one that the last load found torn.
    SetStatus(report::ReportLoader::StatusAfterLoad(R, true));
    AfterUpdateLoad();
}

void Report::FinishFullLoad()
{
    if (!loader_->Drawn())
        InitGraphDraw();
    SetStatus(report::ReportLoader::ProgressText(100));
    const QString name = QDir::toNativeSeparators(R.ReportPath);
    QString notice;
    if (loader_->Size() == 0)
        notice = QStringLiteral("The file %1 is empty.").arg(name);
    else if (!loader_->Title().Found)
        notice = QStringLiteral("The file %1 is not a measurement file.").arg(name);
    else if (loader_->RecordLines() == 0)
        notice = QStringLiteral("The file %1 holds no records.").arg(name);
    else if (loader_->Shrank())
        notice = QStringLiteral("The file %1 became shorter while it was read. The list shows "
                                "what was read.")
                     .arg(name);
    QTimer::singleShot(FinalPause, this, [this, notice] {
        SetStatus(report::ReportLoader::StatusAfterLoad(R, true));
        SetReaderLoading(false);
        // Only a load that follows a flush has every record: one opened with "&Open" may
        // leave records waiting in the temporary file.
        if (afterFlush_)
            state_.Recording.ReaderCaughtUp();
        AfterFullLoad(notice);
    });
}

void Report::AfterFullLoad(const QString &notice)
{
    loader_.reset();
    afterFlush_ = false;
    EnableReportMenus(true);
    ShowModePanel(true);
    loadIdle_ = true;
    SetBusyCursor(false);
    // The search lists the signals of the file now shown.
    if (search_)
        search_->ReportFileChanged();
    if (R.ReportOnDataFile) {
        if (QListView *list = lstData(R.TextPage))
            list->scrollToBottom();
    }
    if (!notice.isEmpty())
        state_.ShowMessage(notice, mb::Exclamation);
}

void Report::AfterUpdateLoad()
{
    loader_.reset();
    afterFlush_ = false;
    // The graph page is the recorded file's last page, its tab selected.
    graph_->SetGraphHead(txtInfo_[0]->text());
    graph_->UpdateGraph(graph_->Graph().Scroll().Value,
                        std::min<int32_t>(report::NormalPoints, R.PageRecordCount));
    CloseBusyWindow();
    Pages_->show();
    Pages_->raise();
    ShowModePanel(true);
    SetBusyCursor(false);
    loadIdle_ = true;
    // Following the recording: the newest records show.
    if (QListView *list = lstData(R.TextPage))
        list->scrollToBottom();
}

void Report::InitGraphDraw()
{
    // After record 51 the load is still in its first slices: the title may not show yet.
    SyncPages(false);
    ShowTitle();
    graph_->InitGraphDraw(txtInfo_[0]->text());
    Pages_->show();
    Pages_->raise();
    ShowModePanel(true);
    SetBusyCursor(false);
}

void Report::ShowTitle()
{
    // The head's columns are the file's own, once its head is read.
    if (R.FileChannels > 0)
        ShowColumnHead(R.FileChannels);
    if (titleShown_ || !loader_ || !loader_->Title().Found)
        return;
    titleShown_ = true;
    SetInfo(0, loader_->Title().ProjectName);
    SetInfo(1, loader_->Title().Analyst);
    SetInfo(2, loader_->Title().Created);
}

} // namespace korvalen
