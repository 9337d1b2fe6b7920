// The graph's behaviour around the grid: the scroll bar's range and its busy flag, the page
// tabs and Full view, and live recording across a page break.
#include "report/GraphDriver.h"
#include "GraphTestFile.h"
#include "report/ReportFollow.h"
#include "support/FakeMessages.h"

#include <gtest/gtest.h>

namespace korvalen::report {
namespace {

using test::LoadedState;
using test::MilliVoltsOf;
using test::MixedChannels;

int ValuedPoints(const GraphModel &m)
{
    int count = 0;
    for (int p = 1; p <= m.NumPoints(); ++p)
        count += m.HasValue(1, p) ? 1 : 0;
    return count;
}

TEST(GraphDriver, SettingTheScrollRangeNeverRefillsTheChart)
{
    for (const bool recorded : {false, true}) {
        ReportState state = LoadedState(MixedChannels(), 4, 120);
        state.ReportOnDataFile = recorded;
        test::FakeMessages messages;
        GraphDriver graph(state, 4, messages);
        int draws = 0;
        // The scroll bar reports the value it is given, as a real one does.
        GraphOutput out;
        out.Draw = [&] { ++draws; };
        out.ScrollChanged = [&] { graph.ScrollTo(graph.Scroll().Value); };
        graph.SetOutput(out);
        graph.InitGraphDraw(QString());
        EXPECT_EQ(draws, 1) << "one refill, none from the range";
        EXPECT_EQ(graph.Scroll().Minimum, 50);
        EXPECT_EQ(graph.Scroll().Maximum, 120);
        // An ordinary file opens on its first 50 records, the recorded one on its last 50.
        EXPECT_EQ(graph.Scroll().Value, recorded ? 120 : 50);
        EXPECT_EQ(graph.Model().Labels.first(), recorded ? QStringLiteral("71") : "1");

        graph.ScrollTo(80);
        EXPECT_EQ(draws, 2);
        EXPECT_EQ(graph.Model().ChartBase, 30);
        EXPECT_EQ(graph.DragCaption(95),
                  QStringLiteral("Report - /data/run.4ch [End With Record 95]"));
    }
}

TEST(GraphDriver, PageTabsMoveTheGraphAndFullViewKeepsThePointLimit)
{
    // Page 0 holds records 1..500, page 1 records 501..520: three sets of 500 reach 1,500.
    ReportState state = LoadedState(MixedChannels(), 4, 500);
    state.Pages.AddPage();
    for (int r = 501; r <= 520; ++r)
        test::AppendBlock(state, test::BlockOf(MixedChannels(), 4, r));
    test::FakeMessages messages;
    GraphDriver graph(state, 4, messages);
    int forced = 0;
    GraphOutput out;
    out.ViewForcedNormal = [&] { ++forced; };
    graph.SetOutput(out);
    graph.InitGraphDraw(QString());

    graph.GraphPageChanged(1);
    EXPECT_EQ(state.GraphPage, 1);
    EXPECT_EQ(state.GraphOffset, 500);
    EXPECT_EQ(state.GraphRecords, 20);
    EXPECT_EQ(graph.Scroll().Value, 20);
    EXPECT_EQ(graph.Model().ChartBase, 500);
    EXPECT_FLOAT_EQ(graph.Model().Value(1, 20), MilliVoltsOf(520, 1));
    EXPECT_FALSE(FullViewRefused(graph.NumSets(), state.GraphRecords));

    state.ViewMode = 0;
    graph.RedrawGraph();
    EXPECT_EQ(graph.Model().NumPoints(), 20);
    graph.GraphPageChanged(0);
    EXPECT_EQ(messages.LastPrompt(), TooManyPointsMessage);
    EXPECT_EQ(messages.Shown.last().Icon(), mb::Exclamation);
    EXPECT_EQ(forced, 1);
    EXPECT_EQ(state.ViewMode, 1);
    EXPECT_EQ(graph.Model().NumPoints(), 50) << "Normal view of the first 50 records";
    EXPECT_EQ(graph.Model().ChartBase, 0);

    messages.Clear();
    graph.GraphPageChanged(0);
    EXPECT_TRUE(messages.Shown.isEmpty()) << "the page shown is no change";
}

// Regression: a choice without sets never refused Full view, so a damaged page whose record
// numbers lie far apart asked for a grid of two thousand million points.
TEST(GraphDriver, FullViewOfAPageWithoutSetsKeepsThePointLimit)
{
    EXPECT_FALSE(FullViewRefused(0, MaxPlotPoints - 1));
    EXPECT_TRUE(FullViewRefused(0, MaxPlotPoints));

    ReportState state = LoadedState(test::TestChannels{}, 4, 0);
    state.Pages.AddPage();
    state.Pages.Last().Append(QByteArrayView("Record 1\tAt\t10:00:00 18.Dec.2026"));
    state.Pages.Last().Append(QByteArrayView("Record 2000000000\tAt\t10:00:10 18.Dec.2026"));
    test::FakeMessages messages;
    GraphDriver graph(state, 4, messages);
    graph.InitGraphDraw(QString());
    state.ViewMode = 0;
    graph.GraphPageChanged(1);
    EXPECT_EQ(graph.NumSets(), 0);
    EXPECT_EQ(state.GraphRecords, 2000000000);
    EXPECT_EQ(messages.LastPrompt(), TooManyPointsMessage);
    EXPECT_EQ(state.ViewMode, 1);
    EXPECT_EQ(graph.Model().NumPoints(), NormalPoints);
}

TEST(GraphDriver, LiveRecordingGoesOnInItsBlockAcrossAPageBreak)
{
    ReportState state = LoadedState(MixedChannels(), 4, 0);
    state.ReportOnDataFile = true;
    state.ReportAutoUpdate = true;
    test::FakeMessages messages;
    GraphDriver graph(state, 4, messages);
    int redraws = 0;
    // The window's page tabs: a tab selected in graph mode comes back as a page change.
    GraphOutput out;
    out.Draw = [&] { ++redraws; };
    out.SelectPageTab = [&](int page) { graph.GraphPageChanged(page); };
    graph.SetOutput(out);
    // As the report follows a record: its lines on the page, the point, and a new page when
    // the record's separator ends the page.
    const auto record = [&](int n) {
        const QByteArray block = test::BlockOf(MixedChannels(), 4, n);
        const bool ends = AppendRecordBlock(state.Pages, block);
        graph.DynUpdate(LiveValuesOfBlock(block, state, 4), n);
        if (ends) {
            state.Pages.AddPage();
            graph.FollowNewPage(n);
        }
    };
    int n = 0;
    while (state.LastPage() == 0)
        record(++n);
    const int broke = n;
    ASSERT_NE(broke % 50, 0) << "the break falls inside a block";
    EXPECT_EQ(redraws, broke) << "one draw per record, none for the empty page";
    EXPECT_EQ(state.GraphPage, 1);
    EXPECT_EQ(state.TextPage, 1);
    EXPECT_EQ(state.GraphOffset, broke);

    record(++n);
    const GraphModel &m = graph.Model();
    const int base = broke - (broke - 1) % 50 - 1;
    EXPECT_EQ(m.ChartBase, base);
    EXPECT_EQ(m.Labels.first(), QString::number(base + 1));
    EXPECT_FLOAT_EQ(m.Value(1, broke - base), MilliVoltsOf(broke, 1)) << "from the old page";
    EXPECT_FLOAT_EQ(m.Value(1, n - base), MilliVoltsOf(n, 1));
    EXPECT_FALSE(m.HasValue(1, n - base + 1));
    EXPECT_EQ(state.GraphRecords, 1);

    // A refill of the block (the selector's Apply) reads both pages onto the same points.
    graph.RedrawGraph();
    EXPECT_EQ(m.ChartBase, base);
    EXPECT_EQ(ValuedPoints(m), n - base);
    EXPECT_FLOAT_EQ(m.Value(1, broke - base), MilliVoltsOf(broke, 1));
    EXPECT_FLOAT_EQ(m.Value(1, n - base), MilliVoltsOf(n, 1));
    record(++n);
    EXPECT_FLOAT_EQ(m.Value(1, n - base), MilliVoltsOf(n, 1));
}

} // namespace
} // namespace korvalen::report
