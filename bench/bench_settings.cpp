// Loading a settings file that another tool has damaged: the program's own keys stand behind a
// long run of blank lines, "[" lines without "]", lines of "=", one endless line or many keys
// of different names, so that every look-up has to pass the damage. The load must stay in
// proportion to the file's size (the splash window is up meanwhile): 1 MiB well under 50 ms.
//
// Large files: any user may leave a huge file in the common folder. Loading and saving one up
// to the size bound must cost memory near the file's size (peak_x: the resident memory the
// load added at its peak, as a multiple of the file's size), and one above the bound must be
// refused without reading it.
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

using namespace korvalen;

const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));

enum Damage { BlankLines, OpenBrackets, Equals, OneLongLine, ManyKeys };

QByteArray DamagedFile(Damage damage, qsizetype size)
{
    QByteArray unit;
    switch (damage) {
    case BlankLines:
        unit = "\r\n";
        break;
    case OpenBrackets:
        unit = "[\r\n";
        break;
    case Equals:
        unit = "=\r\n";
        break;
    case OneLongLine:
        unit = "x";
        break;
    case ManyKeys:
        break;
    }
    QByteArray bytes = "[Project Info]\r\n";
    bytes.reserve(size + 4096);
    for (int n = 0; bytes.size() < size; ++n)
        bytes += damage == ManyKeys ? "Key " + QByteArray::number(n) + "=1\r\n" : unit;
    bytes += "\r\nProject Name=Soil run 7\r\n"
             "[Hardware]\r\nPort Number=3\r\n"
             "[Electrodes Info]\r\nChannel One=Ca\x0F"
             "C-1\x0FNone\x0F\x0F"
             "40.078\x0F"
             "1\r\n"
             "[Calibration Info]\r\nChannel One=14:02:11 03.Mar.2026\x0F"
             "3\x0F"
             "0\x0F"
             "1;10\x0F"
             "10;39.6\x0F"
             "100;69.2\r\n"
             "[Temperature Sensor Calibration Matrix]\r\n";
    for (const char *sensor : {"One", "Two", "Three", "Four"})
        bytes += QByteArray("Temp Sensor ") + sensor + "=2\x0F" + "80;205.5\x0F" + "0;966.8\r\n";
    return bytes;
}

void BM_LoadDamagedSettings(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    const QByteArray bytes =
        DamagedFile(static_cast<Damage>(state.range(0)), static_cast<qsizetype>(state.range(1)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    file.close();
    SettingsStore store(path);
    for (auto _ : state) {
        Model model;
        store.LoadSettings(model, 4, QStringLiteral("/data"), Now);
        benchmark::DoNotOptimize(model.Electrodes[0].MolarMass);
        if (model.Hardware.PortSetting != 3 || model.Calibrations[0].CalibPointCount != 3) {
            state.SkipWithError("the keys behind the damage were not read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_LoadDamagedSettings)
    ->ArgNames({"damage", "bytes"})
    ->ArgsProduct({{BlankLines, OpenBrackets, Equals, OneLongLine, ManyKeys}, {64 << 10, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

// One look-up of a missing key: the whole file is read and indexed.
void BM_ReadOneKey(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    const QByteArray bytes = DamagedFile(static_cast<Damage>(state.range(0)), 1 << 20);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    file.close();
    const ProfileFile profile(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.Read("Window Status", "X"));
}
BENCHMARK(BM_ReadOneKey)
    ->ArgName("damage")
    ->DenseRange(BlankLines, ManyKeys)
    ->Unit(benchmark::kMillisecond);

// Resident memory in bytes, now (VmRSS) or at its peak since the last ResetPeak (VmHWM).
int64_t StatusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    const std::string name = std::string(field) + ':';
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, name.size(), name) == 0)
            return std::stoll(line.substr(name.size())) * 1024;
    }
    return 0;
}

// Returns the memory freed so far to the system and starts a new peak at the resident size.
int64_t ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusBytes("VmRSS");
}

enum Shape { Zeros, Archive, ManyNames, ManySections };

// A file of up to `size` bytes: NUL bytes (a sparse file, made without writing them), a
// calibration archive of many electrodes, keys of different names or sections of different
// names.
bool MakeLargeFile(const QString &path, Shape shape, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (shape == Zeros)
        return file.resize(size);
    QByteArray bytes = shape == ManySections ? "" : "[All Calibration Info]\r\n";
    bytes.reserve(size + 256);
    for (int n = 0;; ++n) {
        const QByteArray number = QByteArray::number(n);
        QByteArray line;
        if (shape == Archive)
            line = "Chan" + QByteArray::number(n % 8 + 1) + "_Cali_E" + number +
                   "=14:02:11 03.Mar.2026\x0F"
                   "3\x0F"
                   "0\x0F"
                   "1;10\x0F"
                   "10;39.6\x0F"
                   "100;69.2\r\n";
        else if (shape == ManyNames)
            line = "K" + number + "=1\r\n";
        else
            line = "[S" + number + "]\r\n";
        if (bytes.size() + line.size() > size)
            break;
        bytes += line;
    }
    return file.write(bytes) == bytes.size();
}

struct Peak
{
    int64_t Most = 0;
    void Measure(int64_t before) { Most = std::max(Most, StatusBytes("VmHWM") - before); }
    void Report(benchmark::State &state, qsizetype size) const
    {
        state.counters["peak_MiB"] = double(Most) / (1 << 20);
        state.counters["peak_x"] = double(Most) / double(size);
    }
};

// Times `call` and adds the memory it took to `peak`, measured outside the timing.
template <typename Call> void WithPeak(benchmark::State &state, Peak &peak, Call call)
{
    state.PauseTiming();
    const int64_t before = ResetPeak();
    state.ResumeTiming();
    call();
    state.PauseTiming();
    peak.Measure(before);
    state.ResumeTiming();
}

// The start-up's load, which also writes the default matrices into a file that lacks them.
void BM_LoadLargeSettings(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    const auto shape = static_cast<Shape>(state.range(0));
    // Room below the bound for the default matrices the load adds.
    const qsizetype size = (qsizetype(state.range(1)) << 20) - 4096;
    SettingsStore store(path);
    Peak peak;
    for (auto _ : state) {
        state.PauseTiming();
        if (!MakeLargeFile(path, shape, size)) {
            state.SkipWithError("cannot write the settings file");
            break;
        }
        state.ResumeTiming();
        Model model;
        WithPeak(state, peak, [&] {
            benchmark::DoNotOptimize(store.LoadSettings(model, 4, QStringLiteral("/data"), Now));
        });
    }
    peak.Report(state, size);
}
BENCHMARK(BM_LoadLargeSettings)
    ->ArgNames({"shape", "MiB"})
    ->ArgsProduct({{Zeros, Archive, ManyNames, ManySections}, {1, 16}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The exit's save: every key is written on its own, each write reading the file again.
void BM_SaveLargeSettings(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    const qsizetype size = (qsizetype(state.range(0)) << 20) - 4096;
    if (!MakeLargeFile(path, Archive, size)) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    SettingsStore store(path);
    Model model;
    store.LoadSettings(model, 4, QStringLiteral("/data"), Now);
    Peak peak;
    int run = 0;
    for (auto _ : state) {
        model.Project.ProjectName = QStringLiteral("Run %1").arg(++run); // something to save
        WithPeak(state, peak, [&] { benchmark::DoNotOptimize(store.SaveSettings(model, 4)); });
    }
    peak.Report(state, size);
}
BENCHMARK(BM_SaveLargeSettings)
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(16)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A file above the size bound, as planted in the common folder: refused before it is read.
void BM_RefuseOversizedSettings(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SettingsFileName);
    const qsizetype size = qsizetype(state.range(0)) << 20;
    if (!MakeLargeFile(path, Zeros, size)) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    SettingsStore store(path);
    Peak peak;
    for (auto _ : state) {
        Model model;
        WithPeak(state, peak, [&] {
            benchmark::DoNotOptimize(store.LoadSettings(model, 4, QStringLiteral("/data"), Now));
        });
    }
    peak.Report(state, size);
}
BENCHMARK(BM_RefuseOversizedSettings)
    ->ArgName("MiB")
    ->Arg(64)
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

} // namespace
