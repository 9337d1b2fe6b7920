// The report's load of a large measurement file into list pages, without the window, against
// a baseline that only reads the same file in blocks and counts its lines with memchr, the file
// in the page cache for both.
//
// BM_FirstOpen is what a user gets from the first open in a fresh program: every open, and
// every baseline count, runs in a process forked for it alone, so that no open finds memory an
// earlier one touched. The two run in turn, and the counters are medians: the loader's and the
// baseline's times, the ratio of each pair (goal: at most 3), the peak resident memory the
// open adds and the bytes the pages hold, each as a multiple of the file's size (goal: at most
// 1.2). 100,000 records of 4 channels make about 55 MB, 1,000,000 about 550 MB. Each size runs
// twice: with the transparent huge pages the system offers, and with them refused to the child
// (as on a system that has them off, or whose memory is too fragmented to give any).
//
// The CSV export of the 100,000-record file is measured against the same baseline and the
// loader, run for run, in this process.
#include "GeneratedFile.h"
#include "measurefile/CsvExport.h"
#include "report/ReportLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>
#include <vector>

namespace {

using namespace korvalen;
using Clock = std::chrono::steady_clock;

struct LargeFile
{
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

// The made-up file of `records` records, written once per run of the benchmarks.
const LargeFile &File(int records = 100000)
{
    static std::map<int, std::unique_ptr<LargeFile>> files;
    std::unique_ptr<LargeFile> &file = files[records];
    if (!file) {
        file = std::make_unique<LargeFile>();
        file->path = file->dir.filePath(QStringLiteral("large.4ch"));
        generated::FileOptions options; // 4 channels
        options.Records = records;
        generated::WriteFile(file->path, options);
        file->size = QFile(file->path).size();
    }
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

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 StatusBytes(const char *key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ':';
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stoll(line.substr(prefix.size())) * 1024;
    }
    return -1;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Load(ReportState &report, const QString &path)
{
    report::ReportLoader loader(report, path, {}, {});
    if (!loader.Open())
        return;
    while (loader.Step(std::numeric_limits<int>::max()) == report::LoadStatus::Running) {
    }
}

// What one fresh process measured of its work.
struct Sample
{
    double Seconds = -1;      // negative: the child failed
    double ResidentAdded = 0; // peak resident bytes over those before the work
    double PagesBytes = 0;
};

// Runs `work` in a child process forked for it, which times it and reports through a pipe.
template <class Work> Sample InFreshProcess(bool hugePages, Work work)
{
    Sample sample;
    int fds[2];
    if (::pipe(fds) != 0)
        return sample;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
#ifdef __linux__
        if (!hugePages)
            ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#else
        (void)hugePages;
#endif
        Sample measured;
        const qint64 before = StatusBytes("VmRSS");
        const Clock::time_point start = Clock::now();
        measured.PagesBytes = work();
        measured.Seconds = Seconds(Clock::now() - start);
        measured.ResidentAdded = static_cast<double>(StatusBytes("VmHWM") - before);
        const bool written = ::write(fds[1], &measured, sizeof measured) == sizeof measured;
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    if (child > 0) {
        if (::read(fds[0], &sample, sizeof sample) != sizeof sample)
            sample = Sample{};
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    ::close(fds[0]);
    return sample;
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

void BM_FirstOpen(benchmark::State &state)
{
    const LargeFile &file = File(static_cast<int>(state.range(0)));
    const bool hugePages = state.range(1) != 0;
    state.SetLabel(hugePages ? "huge pages as the system offers" : "huge pages refused");
    const QString path = file.path;
    std::vector<double> loader, baseline, ratio, resident, pages;
    for (auto _ : state) {
        const Sample count = InFreshProcess(hugePages, [&] {
            benchmark::DoNotOptimize(CountLines(path));
            return 0.0;
        });
        const Sample open = InFreshProcess(hugePages, [&] {
            ReportState report;
            Load(report, path);
            return static_cast<double>(report.Pages.ByteSize());
        });
        if (count.Seconds < 0 || open.Seconds < 0) {
            state.SkipWithError("a child process failed");
            break;
        }
        state.SetIterationTime(open.Seconds);
        loader.push_back(open.Seconds);
        baseline.push_back(count.Seconds);
        ratio.push_back(open.Seconds / count.Seconds);
        resident.push_back(open.ResidentAdded);
        pages.push_back(open.PagesBytes);
    }
    const double size = static_cast<double>(file.size);
    state.counters["loader_ms"] = Median(loader) * 1000.0;
    state.counters["baseline_ms"] = Median(baseline) * 1000.0;
    state.counters["ratio"] = Median(ratio);
    state.counters["file_MB"] = size / 1e6;
    state.counters["rss_x_file"] = Median(resident) / size;
    state.counters["pages_x_file"] = Median(pages) / size;
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BM_FirstOpen)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpen)
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
