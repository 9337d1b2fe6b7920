// The report graph's behaviour without a widget: the first draw after a load, the refills for
// the scroll bar, the view modes and the page tabs, the live points while the report follows
// the recording, and the message of a clicked point. It owns the grid and the scroll bar's
// range and value; the window draws them when told to.
#pragma once

#include "common/Seams.h"
#include "report/GraphFill.h"
#include "report/GraphModel.h"
#include "report/ReportState.h"

#include <array>
#include <cstdint>
#include <functional>

namespace korvalen::report {

// The scroll bar under the chart: its value is the position, within the graph page, of the
// last record shown.
struct GraphScroll
{
    int Minimum = 0;
    int Maximum = 0;
    int Value = 0;
};

// What the window does for the graph. An empty member is skipped.
struct GraphOutput
{
    std::function<void()> Draw;          // the grid changed: draw it
    std::function<void()> ScrollChanged; // the scroll bar's range or value changed
    // Selects the page's tab (which comes back as GraphPageChanged in graph mode).
    std::function<void(int page)> SelectPageTab;
    // A page change in Full view would plot too many points: the view went back to Normal.
    std::function<void()> ViewForcedNormal;
};

class GraphDriver
{
public:
    GraphDriver(ReportState &state, int channelCount, MessageSeam &messages);

    void SetOutput(GraphOutput output) { out_ = std::move(output); }

    // The first draw after a load: the page range, the head, mV, the scroll bar, the refill.
    void InitGraphDraw(const QString &projectName);
    // The title, the point count and the graph page after a load or an update.
    void SetGraphHead(const QString &projectName);
    // The graph page after a load or an update: the recorded file's last page, else the first.
    int LoadedPage() const;
    // GraphOffset and GraphRecords for page `page`.
    void SetPageRange(int page);
    // Refills the grid for records up to position `end` of the graph page and draws it
    // unless `print`.
    void UpdateGraph(int end, int points, bool print = false);
    // Refills for the current view mode.
    void RedrawGraph();
    // The points that refill plots: every record of the graph page in Full view, else the
    // window of up to 50. The selector's point limit counts these, not what the chart holds
    // now (a print leaves it at 50 points whatever the view).
    int ViewPoints() const;
    // Sets the scroll bar's range (minimum min(50, GraphRecords), maximum GraphRecords) and,
    // when asked, its value: the last record for the recorded file, else the first window.
    void SetScrollRange(bool withValue);
    // The user moved the scroll bar to `value`; nothing while its range is being set.
    void ScrollTo(int value);
    // The window caption while the thumb is dragged to `value`, and after.
    QString DragCaption(int value) const;
    QString Caption() const;

    // Adds record n live with the eight values of the report's data type (NoReading for a
    // field without a number).
    void DynUpdate(const std::array<float, MaxChannels> &values, int32_t n);
    // The live recording goes on in a new last page, which begins after record `offset`: the
    // graph page and the text page follow it, its tab is selected, and the block on the chart
    // goes on as it is.
    void FollowNewPage(int32_t offset);
    // Begins a new block of 50 points at record n: labels (when asked) and no values.
    void DynResetGraph(bool labels, int32_t n);

    // The page tab `page` was selected in graph mode.
    void GraphPageChanged(int page);

    // A click on a plotted point (set and point from 1): the information message.
    void PointClicked(int set, int point);

    // Fills the grid with records from..to of the graph page for the printer, titled `title`,
    // without drawing it.
    void FillForPrint(qint64 from, qint64 to, const QString &title);
    // After a print the chart keeps the printed content, cut or padded to 50 points, and
    // shows it until the next refill.
    void EndPrint();

    const GraphModel &Model() const { return model_; }
    GraphModel &Model() { return model_; }
    const GraphScroll &Scroll() const { return scroll_; }
    // The sets the current choice plots (the chart's set count).
    int NumSets() const;

private:
    void Draw();
    FillRequest RedrawRequest() const;

    ReportState &state_;
    int channelCount_;
    MessageSeam &messages_;
    GraphOutput out_;
    GraphModel model_;
    GraphScroll scroll_;
    bool livePageBreak_ = false; // the live recording moves on to a new page
};

} // namespace korvalen::report
