#include "report/ReportLoadControl.h"

#include "report/GraphDriver.h"
#include "report/ReportFollow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

namespace korvalen::report {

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

ReportLoadControl::ReportLoadControl(ReportParts parts, LoadWindow &window)
    : state_(parts)
    , R(parts.Report)
    , window_(window)
{
    sliceTimer_ = new QTimer(this);
    sliceTimer_->setSingleShot(true);
    sliceTimer_->setInterval(0);
    connect(sliceTimer_, &QTimer::timeout, this, &ReportLoadControl::RunSlice);
}

ReportLoadControl::~ReportLoadControl() = default;

void ReportLoadControl::Abandon()
{
    sliceTimer_->stop();
    if (!idle_)
        SetReaderLoading(false);
}

void ReportLoadControl::RequestStop()
{
    if (!idle_ && loader_)
        loader_->RequestStop();
}

bool ReportLoadControl::RefuseWhileLoading()
{
    if (idle_)
        return false;
    state_.ShowMessage(QStringLiteral("Press ESC to stop current data loading."), mb::Exclamation);
    return true;
}

void ReportLoadControl::SetReaderLoading(bool on)
{
    R.ReportLoading = on;
    state_.Recording.SetReaderLoading(on);
}

void ReportLoadControl::Start(const QString &path, bool progress, qint64 from)
{
    LoadOptions options;
    options.Progress = progress;
    options.From = from;
    options.ChannelCount = state_.Config.ChannelCount;
    options.StepLineLimit = stepLineLimit_;
    LoadHooks hooks;
    hooks.InitGraphDraw = [this] { InitGraphDraw(); };
    hooks.SetScrollRange = [this](bool withValue) {
        window_.GraphGrid().SetScrollRange(withValue);
    };
    // Taken together with the opening, so that both see the same file.
    if (progress)
        R.ShownIdentity = IdentityOf(path);
    loader_ = std::make_unique<ReportLoader>(R, path, options, std::move(hooks));
    updateLoad_ = !progress;
    titleShown_ = false;
    idle_ = false;
    if (!loader_->Open()) {
        End(LoadStatus::Failed);
        return;
    }
    state_.EnterRoutine(QStringLiteral("FillList"));
    lastProgressAt_ = NowMs();
    sliceTimer_->start();
}

void ReportLoadControl::RunSlice()
{
    const LoadStatus status = loader_->Step(SliceMilliseconds);
    ShowTitle();
    if (status != LoadStatus::Running) {
        End(status);
        return;
    }
    if (NowMs() - lastProgressAt_ >= ProgressEvery) {
        lastProgressAt_ = NowMs();
        window_.ShowPages(false);
        if (!updateLoad_)
            window_.ShowStatus(loader_->ProgressText());
    }
    sliceTimer_->start();
}

void ReportLoadControl::End(LoadStatus status)
{
    sliceTimer_->stop();
    window_.ShowPages(true);
    R.ShownBytes = loader_->Position();
    switch (status) {
    case LoadStatus::Running:
        return;
    case LoadStatus::Failed:
        ShowFailure();
        return;
    case LoadStatus::Stopped:
        // The record being read when the load stopped may be whole in the file.
        window_.ShowStatus(ReportLoader::StatusAfterLoad(R, false));
        SetReaderLoading(false);
        AfterFullLoad(QString());
        return;
    case LoadStatus::Finished:
        break;
    }
    if (!updateLoad_) {
        FinishFullLoad();
        return;
    }
    GraphDriver &graph = window_.GraphGrid();
    graph.SetPageRange(graph.LoadedPage());
    R.PageRecordCount = R.GraphRecords;
    graph.SetScrollRange(true);
    SetReaderLoading(false);
    state_.Recording.ReaderCaughtUp();
    // The records added may have ended one that the last load found torn.
    window_.ShowStatus(ReportLoader::StatusAfterLoad(R, true));
    AfterUpdateLoad();
}

void ReportLoadControl::ShowFailure()
{
    SetReaderLoading(false);
    window_.HidePages();
    window_.ShowStatus(QStringLiteral("Ready"));
    // The message must not show behind the busy window, which stays on top.
    window_.CloseBusyWindow();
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
}

void ReportLoadControl::FinishFullLoad()
{
    if (!loader_->Drawn())
        InitGraphDraw();
    window_.ShowStatus(ReportLoader::ProgressText(100));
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
        window_.ShowStatus(ReportLoader::StatusAfterLoad(R, true));
        SetReaderLoading(false);
        // Only a load that follows a flush has every record: one opened with "&Open" may
        // leave records waiting in the temporary file.
        if (afterFlush_)
            state_.Recording.ReaderCaughtUp();
        AfterFullLoad(notice);
    });
}

void ReportLoadControl::AfterFullLoad(const QString &notice)
{
    loader_.reset();
    afterFlush_ = false;
    idle_ = true;
    window_.ShowFullLoadDone();
    if (!notice.isEmpty())
        state_.ShowMessage(notice, mb::Exclamation);
}

void ReportLoadControl::AfterUpdateLoad()
{
    loader_.reset();
    afterFlush_ = false;
    idle_ = true;
    window_.ShowUpdateLoadDone();
}

void ReportLoadControl::InitGraphDraw()
{
    // After record 51 the load is still in its first slices: the title may not show yet.
    window_.ShowPages(false);
    ShowTitle();
    window_.ShowFirstGraph();
}

void ReportLoadControl::ShowTitle()
{
    // The head's columns are the file's own, once its head is read.
    if (R.FileChannels > 0)
        window_.ShowColumnHead(R.FileChannels);
    if (titleShown_ || !loader_ || !loader_->Title().Found)
        return;
    titleShown_ = true;
    window_.ShowTitle(loader_->Title());
}

} // namespace korvalen::report
