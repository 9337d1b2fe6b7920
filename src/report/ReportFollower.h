// Following the file being recorded: "Update &Now" and "Update &Auto.", the check that the
// shown file is still the recorded one, the flush that comes before an update, and the records
// the recording appends while the report follows it. It exchanges the recording's signals
// (following, the update offered, the records appended, the catching up) and reaches the
// window only through FollowerWindow, so that no widget is needed here.
#pragma once

#include "report/ReportParts.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace korvalen::report {

class ReportLoadControl;

// What following asks of the window.
class FollowerWindow
{
public:
    virtual ~FollowerWindow() = default;

    // The check mark of "Update &Auto." alone.
    virtual void CheckUpdateAuto(bool on) = 0;
    // The check mark, and what following disables: "Update &Now" and the page tabs.
    virtual void ShowFollowing(bool on) = 0;
    virtual void UpdateScrollVisibility() = 0;
    virtual void EnableUpdateNowEntry(bool enabled) = 0;
    virtual void EnableUpdateAutoEntry(bool enabled) = 0;
    virtual void EnableReportMenus(bool on) = 0;
    // Shows the file at `path` from its start, in Normal view.
    virtual void ShowRecordedFile(const QString &path) = 0;
    // Before an update's load: no mode panel and no page tabs, the busy window and cursor.
    virtual void ShowUpdating() = 0;
    // The list of `page` is in front and scrolled to its end.
    virtual bool ListAtEnd(int page) = 0;
    // Lines were appended to `page`; `toEnd` keeps its end in sight.
    virtual void ShowAppendedLines(int page, bool toEnd) = 0;
    // A page was begun after record `recordBefore`: its tab, its list and the graph on it.
    virtual void ShowPageBegun(int32_t recordBefore) = 0;
    virtual void ShowRecordOnGraph(const QByteArray &block, int32_t record) = 0;
};

class ReportFollower final : public QObject
{
public:
    // `flush` appends the temporary record file to the recorded file (it shows its own message
    // and returns false when it fails); an empty one has nothing to flush.
    ReportFollower(ReportParts parts, std::function<bool()> flush, ReportLoadControl &load,
                   FollowerWindow &window);

    void UpdateNow();
    void UpdateAutoClicked();
    void SetAutoUpdate(bool on);
    // The window closes: the recording no longer waits for it.
    void StopFollowing();
    // Flushes before the shown recorded file is read; when the flush fails, following ends.
    bool FlushShownRecording();
    // The shown file is the one being recorded, and not an earlier file of its name.
    bool ShowsRecordedFile() const;

private:
    void EnableUpdateNow();
    void RecordAppended(const QByteArray &block, int32_t record);

    ReportParts state_;
    ReportState &R;
    std::function<bool()> flush_;
    ReportLoadControl &load_;
    FollowerWindow &window_;
};

} // namespace korvalen::report
