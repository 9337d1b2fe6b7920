// The report's load of a large measurement file (100,000 records of 4 channels, about 800,000
// lines) into list pages, without the window, against a baseline that only reads the same
// file in the same blocks and counts its lines with memchr. The loader's counters give both
// times (the best of the runs), their ratio (goal: at most 3), and the memory the pages add
// as a multiple of the file's size (goal: at most 3). The CSV export of the same file is
// measured against the same baseline and the loader, run for run.
#include "GeneratedFile.h"
#include "measurefile/CsvExport.h"
#include "report/ReportLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <unistd.h>

namespace {

using namespace korvalen;
using Clock = std::chrono::steady_clock;

struct LargeFile
{
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

const LargeFile &File()
{
    static const std::unique_ptr<LargeFile> file = [] {
        auto f = std::make_unique<LargeFile>();
        f->path = f->dir.filePath(QStringLiteral("large.4ch"));
        generated::FileOptions options; // 100,000 records, 4 channels
        generated::WriteFile(f->path, options);
        f->size = QFile(f->path).size();
        return f;
    }();
    return *file;
}

qint64 CountLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray block(measure::LineReader::BlockSize, Qt::Uninitialized);
    qint64 lines = 0;
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got <= 0)
            break;
        const char *p = block.constData();
        const char *end = p + got;
        while ((p = static_cast<const char *>(std::memchr(p, '\n', end - p)))) {
            ++lines;
            ++p;
        }
    }
    return lines;
}

qint64 ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<qint64>(resident) * sysconf(_SC_PAGESIZE);
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Load(ReportState &report, const QString &path)
{
    report::ReportLoader loader(report, path, {}, {});
    if (!loader.Open())
        return;
    while (loader.Step(std::numeric_limits<int>::max()) == report::LoadStatus::Running) {
    }
}

void BM_CountLinesBaseline(benchmark::State &state)
{
    const LargeFile &file = File();
    qint64 lines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lines = CountLines(file.path));
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_CountLinesBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadPages(benchmark::State &state)
{
    const LargeFile &file = File();
    double best = std::numeric_limits<double>::max();
    double pagesBytes = 0;
    double residentAdded = 0;
    bool measured = false;
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        const Clock::time_point start = Clock::now();
        auto report = std::make_unique<ReportState>();
        Load(*report, file.path);
        best = std::min(best, Seconds(Clock::now() - start));
        if (!measured) {
            measured = true;
            residentAdded = static_cast<double>(ResidentBytes() - before);
            pagesBytes = static_cast<double>(report->Pages.ByteSize());
        }
        state.PauseTiming();
        report.reset();
        state.ResumeTiming();
    }
    // The baseline as often, in the same run, best time kept likewise.
    double baseline = std::numeric_limits<double>::max();
    for (int i = 0; i < std::max<int>(3, static_cast<int>(state.iterations())); ++i) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(CountLines(file.path));
        baseline = std::min(baseline, Seconds(Clock::now() - start));
    }
    const double size = static_cast<double>(file.size);
    state.counters["loader_ms"] = best * 1000.0;
    state.counters["baseline_ms"] = baseline * 1000.0;
    state.counters["ratio"] = best / baseline;
    state.counters["file_MB"] = size / 1e6;
    state.counters["rss_x_file"] = residentAdded / size;
    state.counters["pages_x_file"] = pagesBytes / size;
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_LoadPages)->Unit(benchmark::kMillisecond);

// The CSV export, streamed: the conversion alone (into a sink that drops the bytes) and the
// whole export with its write, sync and rename, each timed, the best of the runs; then the
// loader and the baseline as often in the same run.
struct DroppedBytes final : measure::CsvSink
{
    qint64 Bytes = 0;
    void Write(QByteArrayView bytes) override { Bytes += bytes.size(); }
};

void BM_ExportCsv(benchmark::State &state)
{
    const LargeFile &file = File();
    const QString out = file.dir.filePath(QStringLiteral("large.csv"));
    double bestConvert = std::numeric_limits<double>::max();
    double bestTotal = std::numeric_limits<double>::max();
    qint64 records = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        {
            measure::CsvExporter exporter(file.path);
            DroppedBytes sink;
            while (exporter.Step(sink)) {
            }
            benchmark::DoNotOptimize(sink.Bytes);
        }
        bestConvert = std::min(bestConvert, Seconds(Clock::now() - start));
        start = Clock::now();
        const measure::CsvExportResult result = measure::ExportCsv(file.path, out);
        if (!result.Ok) {
            state.SkipWithError(result.Error.toStdString().c_str());
            break;
        }
        bestTotal = std::min(bestTotal, Seconds(Clock::now() - start));
        records = result.Records;
    }
    const int runs = std::max<int>(3, static_cast<int>(state.iterations()));
    double loader = std::numeric_limits<double>::max();
    double baseline = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        auto report = std::make_unique<ReportState>();
        Clock::time_point start = Clock::now();
        Load(*report, file.path);
        loader = std::min(loader, Seconds(Clock::now() - start));
        start = Clock::now();
        benchmark::DoNotOptimize(CountLines(file.path));
        baseline = std::min(baseline, Seconds(Clock::now() - start));
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["export_ms"] = bestTotal * 1000.0;
    state.counters["convert_ms"] = bestConvert * 1000.0;
    state.counters["loader_ms"] = loader * 1000.0;
    state.counters["baseline_ms"] = baseline * 1000.0;
    state.counters["export_x_baseline"] = bestTotal / baseline;
    state.counters["export_x_loader"] = bestTotal / loader;
    state.counters["input_MB_per_s"] = static_cast<double>(file.size) / 1e6 / bestTotal;
    state.counters["csv_MB"] = static_cast<double>(QFile(out).size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

} // namespace
