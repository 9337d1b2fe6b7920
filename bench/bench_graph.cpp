// The report graph's refills. FillGraph reads the records in view from a list page into the
// grid; the chart refills draw a grid into the chart offscreen, each series replaced in one
// call, with and without painting the view. Goals: 50 points × 8 sets within 5 ms, a Full view
// of 1,500 points within 20 ms.
#include "measurefile/MeasureWriter.h"
#include "report/GraphChart.h"
#include "report/GraphFill.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace korvalen;

// A grid of `sets` × `points` whose values and range change with `phase`, so that every
// refill is new and lays the value axis out again (the worst case of a scroll). With `gapEvery`
// every so many records read "N/A": each set's line breaks there.
report::GraphModel Grid(int sets, int points, int phase, int gapEvery = 0)
{
    report::GraphModel m;
    m.Reset(sets, points);
    m.TickEvery = report::TickSpacing(points);
    m.Title = report::GraphTitle(8, QStringLiteral("Benchmark"));
    m.ChartBase = 1000 + phase;
    for (int p = 1; p <= points; ++p) {
        const qint64 record = m.ChartBase + p;
        if (p == 1 || record % m.TickEvery == 0)
            m.Label(p) = QString::number(record);
        for (int s = 1; s <= sets; ++s)
            m.SetValue(
                s, p, static_cast<float>(100 * s + 20 * std::sin((p + phase) * 0.2) + 700 * phase));
        if (gapEvery > 0 && record % gapEvery == 0) {
            for (report::GraphSet &set : m.Sets)
                set.Extra[static_cast<size_t>(p - 1)] = 2;
        }
    }
    return m;
}

void Refill(benchmark::State &state, bool paint)
{
    const int sets = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    const int gapEvery = static_cast<int>(state.range(2));
    report::GraphChart chart;
    chart.resize(640, 420);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    const report::GraphModel grids[2] = {Grid(sets, points, 0, gapEvery),
                                         Grid(sets, points, 1, gapEvery)};
    int i = 0;
    for (auto _ : state) {
        chart.Draw(grids[i++ & 1]);
        if (paint) {
            // The chart lays itself out on a posted event, then paints once.
            QCoreApplication::sendPostedEvents();
            QPainter painter(&image);
            chart.render(&painter);
        }
        benchmark::ClobberMemory();
    }
    state.counters["points"] = sets * points;
}

void BM_ChartRefill(benchmark::State &state)
{
    Refill(state, false);
}
void BM_ChartRefillAndPaint(benchmark::State &state)
{
    Refill(state, true);
}
// Arguments: sets, points, a gap every so many records (0: none). A gap every 7 records
// breaks 8 × 50 points into 64 runs; every 3rd into 500 runs of two points, the most a
// Full view can have.
BENCHMARK(BM_ChartRefill)
    ->Args({8, 50, 0})
    ->Args({1, 1499, 0})
    ->Args({5, 299, 0})
    ->Args({8, 50, 7})
    ->Args({1, 1499, 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRefillAndPaint)
    ->Args({8, 50, 0})
    ->Args({1, 1499, 0})
    ->Args({5, 299, 0})
    ->Args({8, 50, 7})
    ->Args({1, 1499, 3})
    ->Unit(benchmark::kMillisecond);

// A full page of about 4,000 records with eight channels in use.
ReportState FullPage()
{
    ReportState s;
    measure::HeadFlags flags{true, true};
    measure::ReadingGrid grid;
    for (int c = 0; c < 8; ++c) {
        s.ChanKind[static_cast<size_t>(c)] = ChannelKind::Ion;
        s.ChanTempSensor[static_cast<size_t>(c)] = static_cast<int16_t>(c % 4 + 1);
        s.ChanSelected[static_cast<size_t>(c + 1)] = true;
        grid[static_cast<size_t>(c)] = {QStringLiteral("-123.4"), QStringLiteral("N/A"),
                                        QStringLiteral("40.1"), QStringLiteral("1.00E-03"),
                                        QStringLiteral("24.9")};
    }
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 7, 3));
    for (int r = 1; s.Pages.Last().LineCount() < measure::PageLineLimit; ++r) {
        const QByteArray block = measure::RecordBlock(r, QString(), grid, 8, flags, now);
        for (const QByteArray &line : block.split('\n')) {
            if (!line.isEmpty())
                s.Pages.Last().Append(line.chopped(1));
        }
        s.GraphRecords = r;
    }
    return s;
}

void BM_FillGraph(benchmark::State &state)
{
    static ReportState page = FullPage();
    const int points = static_cast<int>(state.range(0));
    page.ChanSelected.fill(points > 50 ? false : true);
    page.ChanSelected[1] = true;
    report::GraphModel model;
    int end = page.GraphRecords;
    for (auto _ : state) {
        // The window moves through the page as the scroll bar does.
        report::FillGraph(page, 8, {end, points}, model);
        end = end > points + 10 ? end - 10 : page.GraphRecords;
        benchmark::DoNotOptimize(model.Sets.data());
    }
}
BENCHMARK(BM_FillGraph)->Arg(50)->Arg(1499)->Unit(benchmark::kMillisecond);

} // namespace
