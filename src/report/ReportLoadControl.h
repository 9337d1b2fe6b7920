// A load of a measurement file into the report's pages, as the window runs it: the full load
// that shows a file and the update's load of what was added to it, each in slices of about
// 10 ms on single-shot timers so that ESC, the menus and the main window's timers are served
// between them; the progress, the status after the load and the messages that end it. The
// window is reached only through LoadWindow, so that no widget is needed here.
#pragma once

#include "report/ReportLoader.h"
#include "report/ReportParts.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace korvalen::report {

class GraphDriver;

// What a load asks of the window that shows it.
class LoadWindow
{
public:
    virtual ~LoadWindow() = default;

    // The tabs and lists of the pages the load has begun; `all` refreshes every list, else
    // only the one in front.
    virtual void ShowPages(bool all) = 0;
    virtual void ShowStatus(const QString &text) = 0;
    virtual void ShowColumnHead(int channels) = 0;
    virtual void ShowTitle(const TitleInfo &title) = 0;
    // After record 51: the graph's first points, the page tabs and the mode panel.
    virtual void ShowFirstGraph() = 0;
    virtual GraphDriver &GraphGrid() = 0;
    // A load that failed shows no page tabs.
    virtual void HidePages() = 0;
    virtual void CloseBusyWindow() = 0;
    // The window as a full load leaves it: menus, mode panel, cursor, search, the newest
    // records of a recorded file.
    virtual void ShowFullLoadDone() = 0;
    // The window as an update leaves it: the graph of the last page, the tabs, the newest
    // records.
    virtual void ShowUpdateLoadDone() = 0;
};

class ReportLoadControl final : public QObject
{
public:
    ReportLoadControl(ReportParts parts, LoadWindow &window);
    ~ReportLoadControl() override;

    // `progress`: a full load, with the title, the head and the progress text; else an
    // update, appending what the file holds from byte `from` on to the last page.
    void Start(const QString &path, bool progress, qint64 from);
    // ESC: the load stops after the line it reads.
    void RequestStop();
    // The window goes in the middle of a load: the main window must not go on skipping.
    void Abandon();
    bool Idle() const { return idle_; }
    // Shows "Press ESC to stop current data loading." while a load runs; true then.
    bool RefuseWhileLoading();
    // The load to come follows a flush of the temporary record file: it has every record.
    void SetAfterFlush() { afterFlush_ = true; }
    // ReportLoading, told to the recording too: its automatic records wait meanwhile.
    void SetReaderLoading(bool on);
    // Tests load in small slices, to act in the middle of a load.
    void SetStepLineLimit(int lines) { stepLineLimit_ = lines; }

private:
    void RunSlice();
    void End(LoadStatus status);
    void ShowFailure();
    void FinishFullLoad();
    void AfterFullLoad(const QString &notice);
    void AfterUpdateLoad();
    void InitGraphDraw();
    void ShowTitle();

    ReportParts state_;
    ReportState &R;
    LoadWindow &window_;

    std::unique_ptr<ReportLoader> loader_;
    QTimer *sliceTimer_ = nullptr;
    bool idle_ = true;
    bool updateLoad_ = false;
    bool titleShown_ = false;
    bool afterFlush_ = false;
    qint64 lastProgressAt_ = 0;
    int stepLineLimit_ = 0;
};

} // namespace korvalen::report
