// The report window loading the large file (100,000 records of 4 channels) in its text view,
// on the offscreen platform: the longest gap between two served turns of the event loop while
// the load runs (goal: at most 100 ms), and the time of the whole load.
#include "GeneratedFile.h"
#include "report/Report.h"
#include "support/TestRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace korvalen;

class NoMessages final : public MessageSeam
{
public:
    int Show(const QString &, int, const QString &) override { return mb::Ok; }
    std::optional<QString> Prompt(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString ChooseFile(const FileDialogRequest &) override { return {}; }
};

void BM_WindowLoadGap(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.4ch"));
    generated::WriteFile(path, {});
    NoMessages messages;
    SystemClock clock;
    AppConfig config;
    test::TestRun app(config, messages, clock);

    qint64 longestGap = 0;
    double loadMs = 0;
    for (auto _ : state) {
        report::Report report(app.ReportWindow(), {});
        report.show();
        report.TabStripClicked(2); // the text view, which grows while the file loads
        QCoreApplication::processEvents();

        // A probe that runs on every turn of the loop: the gap between two of its runs is
        // the longest the loop was kept from serving events.
        QElapsedTimer sinceTurn;
        qint64 gap = 0;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { gap = std::max(gap, sinceTurn.restart()); });
        QElapsedTimer load;
        load.start();
        report.ViewFile(path);
        sinceTurn.start();
        probe.start();
        while (!report.LoadIdle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        probe.stop();
        loadMs = static_cast<double>(load.elapsed());
        longestGap = std::max(longestGap, gap);
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
    state.counters["load_ms"] = loadMs;
}
BENCHMARK(BM_WindowLoadGap)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
