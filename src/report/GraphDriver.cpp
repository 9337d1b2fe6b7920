/*
 * Chooses which records of the report's current page the graph shows and keeps the grid model, the
 * scroll range and the shared report state in step. Opening a report, changing page and scrolling
 * ask for a window, given as its last record's position within the page and a number of points;
 * FillGraph puts it into model_, and Draw raises the revision and calls the optional hook.
 * DynUpdate adds a live record to the grid instead. The page's offset and record count come first,
 * then the scroll range, then the fill, because later steps read the earlier results.
 */
#include "report/GraphDriver.h"

#include "common/FlagGuard.h"

#include <algorithm>

namespace korvalen::report {

GraphDriver::GraphDriver(ReportState &state, int channelCount, MessageSeam &messages)
    : state_(state)
    , channelCount_(channelCount)
    , messages_(messages)
{
    model_.Reset(0, NormalPoints);
}

int GraphDriver::NumSets() const
{
    return static_cast<int>(SetSources(state_, channelCount_).size());
}

void GraphDriver::Draw()
{
    ++model_.Revision;
    if (out_.Draw)
        out_.Draw();
}

void GraphDriver::InitGraphDraw(const QString &projectName)
{
    SetPageRange(LoadedPage());
    SetGraphHead(projectName);
    state_.DataType = TypeMilliVolts;
    SetScrollRange(true);
    UpdateGraph(scroll_.Value, std::min(NormalPoints, state_.GraphRecords));
}

void GraphDriver::SetGraphHead(const QString &projectName)
{
    model_.Title = GraphTitle(channelCount_, projectName);
    model_.SetNumPoints(std::clamp(state_.PageRecordCount, 0, NormalPoints));
    // Set before the tab is selected, so that a GraphPageChanged call for this same page returns
    // at once.
    state_.GraphPage = LoadedPage();
    state_.TextPage = state_.GraphPage;
    if (out_.SelectPageTab)
        out_.SelectPageTab(state_.GraphPage);
}

int GraphDriver::LoadedPage() const
{
    return state_.ReportOnDataFile ? state_.LastPage() : 0;
}

// A page that starts at record 201 and holds 50 records gets offset 200 and count 50; its record
// 230 is then position 30 in scroll values and fill requests.
void GraphDriver::SetPageRange(int page)
{
    const measure::PageRange range = measure::GetPageRange(state_.Pages.At(page));
    // The record before the page's first record; 0 for a page without records.
    state_.GraphOffset = static_cast<int32_t>(std::max<qint64>(range.first - 1, 0));
    state_.GraphRecords = static_cast<int32_t>(range.count);
}

void GraphDriver::UpdateGraph(int end, int points, bool print)
{
    FillGraph(state_, channelCount_, FillRequest{end, points, print}, model_);
    if (!print)
        Draw();
}

FillRequest GraphDriver::RedrawRequest() const
{
    if (state_.ViewMode == 0)
        return FillRequest{state_.GraphRecords, state_.GraphRecords};
    return FillRequest{scroll_.Value, std::min(NormalPoints, state_.GraphRecords)};
}

void GraphDriver::RedrawGraph()
{
    const FillRequest request = RedrawRequest();
    UpdateGraph(request.End, request.Points);
}

int GraphDriver::ViewPoints() const
{
    return PlottedPoints(state_, RedrawRequest());
}

void GraphDriver::SetScrollRange(bool withValue)
{
    // ScrollTo returns at once while this flag is up, so a ScrollChanged handler that reports the
    // value back starts no fill.
    FlagGuard busy(state_.ScrollBusy);
    // The scroll value is the position of the window's last record, so the range starts where a
    // full window first fits. On a page shorter than NormalPoints both ends equal GraphRecords,
    // which also keeps the bounds in order for the clamps.
    scroll_.Minimum = std::min(NormalPoints, state_.GraphRecords);
    scroll_.Maximum = state_.GraphRecords;
    if (withValue)
        scroll_.Value = state_.ReportOnDataFile ? state_.GraphRecords : scroll_.Minimum;
    else
        scroll_.Value = std::clamp(scroll_.Value, scroll_.Minimum, scroll_.Maximum);
    if (out_.ScrollChanged)
        out_.ScrollChanged();
}

void GraphDriver::ScrollTo(int value)
{
    if (state_.ScrollBusy)
        return;
    scroll_.Value = std::clamp(value, scroll_.Minimum, scroll_.Maximum);
    UpdateGraph(scroll_.Value, NormalPoints);
}

QString GraphDriver::Caption() const
{
    return QStringLiteral("Report - ") + state_.ReportPath;
}

QString GraphDriver::DragCaption(int value) const
{
    return Caption() + QStringLiteral(" [End With Record ") +
           QString::number(static_cast<qint64>(state_.GraphOffset) + value) + QLatin1Char(']');
}

// Clears the grid for the block of NormalPoints records that holds record n. For n = NormalPoints
// + 1, j is 0 and base is NormalPoints, so the labels run from NormalPoints + 1 to twice
// NormalPoints.
void GraphDriver::DynResetGraph(bool labels, int32_t n)
{
    const int j = (n - 1) % NormalPoints;
    const qint64 base = static_cast<qint64>(n) - 1 - j;
    model_.SetNumPoints(NormalPoints);
    for (int p = 1; p <= NormalPoints; ++p) {
        if (labels)
            model_.Label(p) = QString::number(base + p);
        for (GraphSet &set : model_.Sets)
            set.Extra[static_cast<size_t>(p - 1)] = PointEmpty;
    }
    model_.TickEvery = 1;
    model_.ChartBase = base;
}

void GraphDriver::DynUpdate(const std::array<float, MaxChannels> &values, int32_t n)
{
    state_.GraphRecords = n - state_.GraphOffset;
    SetScrollRange(true);

    const std::vector<SetSource> sources = SetSources(state_, channelCount_);
    const int j = (n - 1) % NormalPoints; // the point within the block, from 0
    const qint64 base = static_cast<qint64>(n) - 1 - j;
    // Record 1 also gives j == 0, but it starts no new block here and goes through the check
    // below.
    if (j == 0 && n > NormalPoints) {
        DynResetGraph(true, n);
    } else if (model_.ChartBase != base || model_.NumSets() != static_cast<int>(sources.size())) {
        // The chart shows something else (a print filled it): the block again from the page,
        // which already holds this record.
        FillGraph(state_, channelCount_,
                  FillRequest{state_.GraphRecords, std::min(NormalPoints, state_.GraphRecords)},
                  model_);
    }
    if (n <= NormalPoints) {
        // The points only grow: a block padded to 10 points keeps its labelled slots.
        model_.SetNumPoints(std::max(model_.NumPoints(), static_cast<int>(n)));
        model_.Label(n) = QString::number(n);
    }
    for (size_t s = 0; s < sources.size() && static_cast<int>(s) < model_.NumSets(); ++s) {
        // Sensor numbers count from 1 and Channel is used as it stands: sensor 1 reads values[0],
        // as channel 0 does.
        const int slot = sources[s].Sensor > 0 ? sources[s].Sensor - 1 : sources[s].Channel;
        model_.SetReading(static_cast<int>(s) + 1, j + 1, values[static_cast<size_t>(slot)]);
    }
    Draw();
}

// The new page must already count in LastPage(). Selecting its tab may come back through
// GraphPageChanged, which under livePageBreak_ stops after storing the page number.
void GraphDriver::FollowNewPage(int32_t offset)
{
    {
        // The new page holds no more than the record just stored: the chart is not refilled.
        FlagGuard breaking(livePageBreak_);
        if (out_.SelectPageTab)
            out_.SelectPageTab(state_.LastPage());
    }
    state_.GraphPage = state_.LastPage();
    state_.TextPage = state_.GraphPage;
    state_.GraphOffset = offset;
    state_.GraphRecords = 0;
    state_.PageRecordCount = 0;
    SetScrollRange(true);
}

void GraphDriver::GraphPageChanged(int page)
{
    if (page == state_.GraphPage || page < 0 || page > state_.LastPage())
        return;
    state_.GraphPage = page;
    if (livePageBreak_)
        return;
    SetPageRange(page);
    state_.PageRecordCount = state_.GraphRecords;
    SetScrollRange(true);
    if (state_.ViewMode == 0 && FullViewRefused(NumSets(), state_.GraphRecords)) {
        // Changed before RedrawGraph, whose request depends on the view mode.
        state_.ViewMode = 1;
        ShowMessage(messages_, TooManyPointsMessage, mb::Exclamation);
        if (out_.ViewForcedNormal)
            out_.ViewForcedNormal();
    }
    RedrawGraph();
}

void GraphDriver::PointClicked(int set, int point)
{
    const std::optional<QString> text = PointClickText(model_, state_.DataType, set, point);
    if (text)
        messages_.Show(*text, mb::Information | mb::Silent, ProgramTitle);
}

void GraphDriver::FillForPrint(qint64 from, qint64 to, const QString &title)
{
    // Record numbers become page positions: with offset 200, records 221 to 250 ask for 30 points
    // ending at position 50.
    UpdateGraph(static_cast<int>(to - state_.GraphOffset), static_cast<int>(to - from + 1), true);
    model_.Title = title;
}

void GraphDriver::EndPrint()
{
    model_.SetNumPoints(NormalPoints);
    Draw();
}

} // namespace korvalen::report
