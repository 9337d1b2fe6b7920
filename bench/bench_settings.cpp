// Loading a settings file that another tool has damaged: the program's own keys stand behind a
// long run of blank lines, "[" lines without "]", lines of "=", one endless line or many keys
// of different names, so that every look-up has to pass the damage. The load must stay in
// proportion to the file's size (the splash window is up meanwhile): 1 MiB well under 50 ms.
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace
