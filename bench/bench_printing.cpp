// The cost of laying out the table print of one full list page (about 32,700 lines, 4,670
// records of the 8-channel variant), without the painting: the part that runs between the
// print's pauses for pending events.
#include "printing/TableLayout.h"

#include <benchmark/benchmark.h>

namespace {

using namespace korvalen;

measure::PageSet FullPage()
{
    measure::PageSet pages;
    measure::Page &page = pages.At(0);
    const QByteArray dashes(150, '-');
    QByteArray values = "mV             ";
    for (int c = 0; c < 8; ++c)
        values += "\t-123.4      ";
    page.Append(dashes);
    for (int n = 1; page.LineCount() < measure::PageLineLimit; ++n) {
        page.Append("Record " + QByteArray::number(n) + "\tAt\t09:07:03 05.Mar.2026");
        page.Append("Comment:\t");
        for (int row = 0; row < 4; ++row)
            page.Append(values);
        page.Append(dashes);
    }
    return pages;
}

void BM_LayoutFullPage(benchmark::State &state)
{
    const measure::PageSet pages = FullPage();
    printing::TableInput input;
    input.Pages = &pages;
    input.From = measure::GetPageRange(pages.At(0)).first;
    input.To = measure::GetPageRange(pages.At(0)).last;
    input.ChannelCount = 8;
    input.Title = printing::ReportTitle(8, QStringLiteral("Bench"), QStringLiteral("Table"));
    input.Date = QStringLiteral("05-Mar-2026");
    // A4 at 600 dots per inch, 9 pt text.
    const printing::TableMetrics metrics{94.0, 60.0, 30.0};
    const printing::TableGeometry geometry{4724.0, 6780.0, 4961.0};
    const auto width = [](const QString &text, printing::TextStyle) { return 30.0 * text.size(); };
    qsizetype printed = 0;
    for (auto _ : state) {
        const auto layout = printing::LayoutTable(input, metrics, geometry, width);
        printed = layout.size();
        benchmark::DoNotOptimize(layout.constData());
    }
    state.counters["pages"] = static_cast<double>(printed);
    state.counters["lines"] = static_cast<double>(pages.At(0).LineCount());
}
BENCHMARK(BM_LayoutFullPage)->Unit(benchmark::kMillisecond);

} // namespace
