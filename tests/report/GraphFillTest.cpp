// The graph grid as the algorithms fill it: the windows of records in Normal, Full and live
// view, the padding, the labels and tick spacing, the sets of a choice, and a clicked point.
#include "GraphTestFile.h"
#include "report/GraphDriver.h"
#include "support/FakeMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace korvalen::report {
namespace {

using test::LoadedState;
using test::MilliVoltsOf;
using test::MixedChannels;

// Points 1..n that carry a value, as "first-last" ("" for none); a gap shows as a second run.
std::string ValuedRuns(const GraphModel &m, int set)
{
    std::string runs;
    for (int p = 1; p <= m.NumPoints(); ++p) {
        if (!m.HasValue(set, p) || m.HasValue(set, p - 1))
            continue;
        int q = p;
        while (m.HasValue(set, q + 1))
            ++q;
        runs += (runs.empty() ? "" : ",") + std::to_string(p) + "-" + std::to_string(q);
    }
    return runs;
}

struct Case
{
    const char *name;
    int records;
    std::function<void(ReportState &)> setUp; // before the first draw
    std::function<void(ReportState &, GraphDriver &)> act;
    int points;
    const char *legends;
    const char *valued; // of set 1
    std::vector<std::pair<int, const char *>> labels;
    std::vector<std::tuple<int, int, float>> values; // set, point, value
    const char *click = nullptr;                     // of set 2, point 5
};

TEST(GraphFill, EdgeCasesOfTheRecordWindows)
{
    const auto none = [](ReportState &) {};
    const auto idle = [](ReportState &, GraphDriver &) {};
    const auto live = [](int upTo) {
        return [upTo](ReportState &s, GraphDriver &g) {
            for (int n = 1; n <= upTo; ++n) {
                const QByteArray block = test::BlockOf(MixedChannels(), 4, n);
                test::AppendBlock(s, block);
                g.DynUpdate(LiveValuesOfBlock(block, s, 4), n);
            }
        };
    };
    const auto recordedEmpty = [](ReportState &s) {
        s.ReportOnDataFile = true;
        s.ReportAutoUpdate = true;
    };
    const std::vector<Case> cases = {
        {"20 records: 20 points, no padding",
         20,
         none,
         idle,
         20,
         "Ch. 1,Ch. 2,Ch. 3",
         "1-20",
         {{1, "1"}, {2, "2"}, {20, "20"}},
         {{1, 20, MilliVoltsOf(20, 1)}, {3, 1, 3010.0f}}},
        {"7 records: padded to 10 points without values",
         7,
         none,
         idle,
         10,
         "Ch. 1,Ch. 2,Ch. 3",
         "1-7",
         {{7, "7"}, {8, "8"}, {9, "9"}, {10, "10"}},
         {}},
        {"120 records: the first 50",
         120,
         none,
         idle,
         50,
         "Ch. 1,Ch. 2,Ch. 3",
         "1-50",
         {{1, "1"}, {50, "50"}},
         {{2, 50, MilliVoltsOf(50, 2)}}},
        {"Full view of 300: ticks every 10",
         300,
         none,
         [](ReportState &s, GraphDriver &g) {
             s.ViewMode = 0;
             g.RedrawGraph();
             EXPECT_EQ(g.Model().TickEvery, 10);
         },
         300,
         "Ch. 1,Ch. 2,Ch. 3",
         "1-300",
         {{1, "1"}, {2, ""}, {9, ""}, {10, "10"}, {11, ""}, {290, "290"}, {300, "300"}},
         {{1, 300, MilliVoltsOf(300, 1)}}},
        {"degrees C: two channels on sensor 1 make one set",
         20,
         [](ReportState &s) {
             s.ChanSelected = {false, true, false, false};
         },
         [](ReportState &s, GraphDriver &g) {
             s.DataType = TypeTemperature;
             g.RedrawGraph();
         },
         20,
         "Temp. 1",
         "1-20",
         {{1, "1"}},
         {{1, 1, 21.001f}, {1, 20, 21.02f}}},
        {"comments naming a record or a unit are no record lines",
         20,
         none,
         [](ReportState &s, GraphDriver &g) {
             // Rebuilt with the comments: the walk must neither start a record at them nor
             // read their text as the unit row.
             s = LoadedState(MixedChannels(), 4, 20, [](int r) {
                 return r == 3 ? QStringLiteral("Record 9 mV\t777") : QStringLiteral("Record");
             });
             g.InitGraphDraw(QString());
         },
         20,
         "Ch. 1,Ch. 2,Ch. 3",
         "1-20",
         {{20, "20"}},
         {{1, 3, MilliVoltsOf(3, 1)}, {1, 9, MilliVoltsOf(9, 1)}, {1, 10, MilliVoltsOf(10, 1)}}},
        {"live record 50: 50 points",
         0,
         recordedEmpty,
         live(50),
         50,
         "Ch. 1,Ch. 2,Ch. 3",
         "1-50",
         {{1, "1"}, {50, "50"}},
         {{1, 50, MilliVoltsOf(50, 1)}}},
        {"live record 51: a new block with one value",
         0,
         recordedEmpty,
         live(51),
         50,
         "Ch. 1,Ch. 2,Ch. 3",
         "1-1",
         {{1, "51"}, {2, "52"}, {50, "100"}},
         {{1, 1, MilliVoltsOf(51, 1)}, {3, 1, MilliVoltsOf(51, 3)}}},
        {"click on set 2, point 5, channels 1 and 3, scroll 80",
         120,
         [](ReportState &s) { s.ChanSelected[2] = false; },
         [](ReportState &, GraphDriver &g) { g.ScrollTo(80); },
         50,
         "Ch. 1,Ch. 3",
         "1-50",
         {{1, "31"}, {50, "80"}},
         {{2, 5, MilliVoltsOf(35, 3)}},
         "Chan. 3, Record 35, Value =3350.00"},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportState state = LoadedState(MixedChannels(), 4, c.records);
        c.setUp(state);
        test::FakeMessages messages;
        GraphDriver graph(state, 4, messages);
        if (c.records > 0)
            graph.InitGraphDraw(QStringLiteral("Soil"));
        c.act(state, graph);

        const GraphModel &m = graph.Model();
        EXPECT_EQ(m.NumPoints(), c.points);
        QStringList legends;
        for (const GraphSet &s : m.Sets)
            legends << s.Legend;
        EXPECT_EQ(legends.join(QLatin1Char(',')), QString::fromLatin1(c.legends));
        for (int s = 1; s <= m.NumSets(); ++s)
            EXPECT_EQ(ValuedRuns(m, s), c.valued) << "set " << s;
        for (const auto &[point, label] : c.labels)
            EXPECT_EQ(m.Labels.value(point - 1), QString::fromLatin1(label)) << "point " << point;
        for (const auto &[set, point, value] : c.values)
            EXPECT_FLOAT_EQ(m.Value(set, point), value) << "set " << set << " point " << point;
        if (c.click) {
            graph.PointClicked(2, 5);
            ASSERT_EQ(messages.Shown.size(), 1);
            EXPECT_EQ(messages.LastPrompt(), QString::fromLatin1(c.click));
            EXPECT_EQ(messages.Shown[0].Title, QStringLiteral("Four Channel Data Acquisition"));
            EXPECT_EQ(messages.Shown[0].Icon(), mb::Information);
            EXPECT_TRUE(messages.Shown[0].Codes & mb::Silent) << "a click does not beep";
        }
    }
}

// Regression: a record whose field read "NA", "N/A" or "Error" went into the grid as 0, and its
// set's line dropped to the axis and back. The point is left without a value, the line breaks
// there, and a click there says the record holds none.
TEST(GraphFill, AFieldWithoutANumberBreaksItsSetsLineInsteadOfReadingZero)
{
    for (const char *text : {"NA", "N/A", "Error"}) {
        for (const bool live : {false, true}) {
            SCOPED_TRACE(std::string(text) + (live ? " live" : " loaded"));
            const test::GridEdit edit = [text](int record, measure::ReadingGrid &grid) {
                if (record == 5)
                    grid[0].MilliVolts = QString::fromLatin1(text);
            };
            ReportState state = LoadedState(MixedChannels(), 4, live ? 0 : 20, {}, edit);
            test::FakeMessages messages;
            GraphDriver graph(state, 4, messages);
            if (live) {
                state.ReportOnDataFile = true;
                state.ReportAutoUpdate = true;
                for (int n = 1; n <= 20; ++n) {
                    const QByteArray block = test::BlockOf(MixedChannels(), 4, n, {}, edit);
                    test::AppendBlock(state, block);
                    graph.DynUpdate(LiveValuesOfBlock(block, state, 4), n);
                }
            } else {
                graph.InitGraphDraw(QString());
            }
            const GraphModel &m = graph.Model();
            EXPECT_EQ(ValuedRuns(m, 1), "1-4,6-20");
            EXPECT_TRUE(m.IsMissing(1, 5));
            EXPECT_EQ(ValuedRuns(m, 2), "1-20") << "the other sets keep their point";
            EXPECT_EQ(PointClickText(m, TypeMilliVolts, 1, 5),
                      QStringLiteral("Chan. 1, Record 5, no value"));
            graph.PointClicked(1, 5);
            EXPECT_EQ(messages.LastPrompt(), QStringLiteral("Chan. 1, Record 5, no value"));
        }
    }
    // A point without a record (the fill-up of a short page) is no click on anything.
    ReportState state = LoadedState(MixedChannels(), 4, 7);
    test::FakeMessages messages;
    GraphDriver graph(state, 4, messages);
    graph.InitGraphDraw(QString());
    EXPECT_FALSE(graph.Model().IsMissing(1, 8));
    EXPECT_EQ(PointClickText(graph.Model(), TypeMilliVolts, 1, 8), std::nullopt);
}

TEST(GraphFill, TickSpacingFollowsThePointCount)
{
    const std::pair<int, int> cases[] = {{0, 1},    {54, 1},    {55, 5},   {109, 5},
                                         {110, 5},  {219, 5},   {220, 10}, {274, 10},
                                         {300, 10}, {1485, 30}, {1539, 30}};
    for (const auto &[points, tick] : cases)
        EXPECT_EQ(TickSpacing(points), tick) << points;
}

// Regression: Full view of 1,499 points gave every point a short tick, a third of a pixel
// apart, and they merged into a thick black bar. Where short ticks would stand closer than
// 3 pixels only the labelled points get one.
TEST(GraphFill, ShortTicksGiveWayWhereTheyWouldStandCloserThanThreePixels)
{
    const struct
    {
        int points;
        double width;
        int ticks;
        bool everyPoint;
    } cases[] = {
        {50, 500.0, 50, true},     // 10 pixels apart
        {200, 600.0, 200, true},   // 3 pixels apart
        {201, 600.0, 41, false},   // labels every 5th record, and the first
        {1499, 560.0, 50, false},  // labels every 30th
        {1499, 1000.0, 50, false}, // the print's chart
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.points);
        QStringList labels;
        const int t = TickSpacing(c.points);
        for (int p = 1; p <= c.points; ++p)
            labels << (p == 1 || p % t == 0 ? QString::number(p) : QString());
        const std::vector<PointTick> ticks = PointAxisTicks(labels, 40.0, c.width);
        ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
        const double step = c.width / c.points;
        for (const PointTick &tick : ticks) {
            EXPECT_DOUBLE_EQ(tick.X, 40.0 + (tick.Point - 0.5) * step);
            EXPECT_EQ(tick.Labelled, !labels[tick.Point - 1].isEmpty());
            EXPECT_TRUE(c.everyPoint || tick.Labelled) << tick.Point;
        }
    }
    EXPECT_TRUE(PointAxisTicks(QStringList(), 0.0, 500.0).empty());
}

TEST(GraphFill, LiveValuesCarryTheReportsDataType)
{
    test::TestChannels channels = MixedChannels();
    channels[4] = {ChannelKind::Ion, 4}; // beyond the 4-channel variant: never read
    ReportState state = LoadedState(channels, 4, 0);
    // A comment that names units is never taken for a unit's line.
    const QByteArray block = test::BlockOf(channels, 4, 12, QStringLiteral("pH mV ppm \u00B0C"));
    const float no = NoReading;
    const struct
    {
        int16_t type;
        std::array<float, 8> values;
    } cases[] = {
        {TypeMilliVolts, {1120, 2120, 3120, 0, 0, 0, 0, 0}},
        {TypePH, {no, 2.12f, no, 0, 0, 0, 0, 0}}, // "N/A" on the ion channels is no reading
        {TypePpm, {12.1f, no, 12.3f, 0, 0, 0, 0, 0}},
        {TypeMolPerLitre, {1e-4f, no, 3e-4f, 0, 0, 0, 0, 0}},
        // Sensor 1 from channel 1 (not channel 2), sensor 2 from channel 3; sensor 3 belongs
        // only to channel 4, which has no electrode: never read.
        {TypeTemperature, {21.012f, 23.012f, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        state.DataType = c.type;
        const std::array<float, 8> values = LiveValuesOfBlock(block, state, 4);
        for (size_t i = 0; i < 8; ++i) {
            if (std::isnan(c.values[i])) {
                EXPECT_TRUE(std::isnan(values[i])) << "type " << c.type << " slot " << i;
            } else {
                EXPECT_FLOAT_EQ(values[i], c.values[i]) << "type " << c.type << " slot " << i;
            }
        }
    }
}

// Regression: a value beyond the single-float range went into the grid as infinite, and the
// chart's scale became NaN. Neither it nor a field without a number is a reading.
TEST(GraphFill, ANumberBeyondTheFloatRangeIsNoValue)
{
    const QByteArrayView line("mV             \t1E39        \t-3.4E38      \t-1e39       "
                              "\t -.5        \tNA          \t");
    const struct
    {
        int field;
        std::optional<float> value; // nothing: no reading
    } cases[] = {{0, {}}, {1, -3.4e38f}, {2, {}}, {3, -0.5f}, {4, {}}, {5, {}}, {6, {}}};
    for (const auto &c : cases) {
        const float v = FieldValue(line, c.field);
        if (c.value) {
            EXPECT_EQ(v, *c.value) << c.field;
        } else {
            EXPECT_TRUE(std::isnan(v)) << c.field << " reads " << v;
        }
    }
}

} // namespace
} // namespace korvalen::report
