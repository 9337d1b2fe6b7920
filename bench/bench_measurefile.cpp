// The cost of the measurement-file writers. SaveMeasure and CreateHeadLines flush to the disk
// (fsync) on every call, so their times depend mostly on the file system below the temporary
// folder; HeadLines alone shows the formatting cost.
#include "measurefile/MeasureWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace korvalen;

const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));

// Every channel in use and calibrated with six points: the longest head there is.
Model FullModel()
{
    Model m;
    m.Project.ProjectName = QStringLiteral("Benchmark");
    m.Project.Analyst = QStringLiteral("Bench");
    for (int c = 0; c < MaxChannels; ++c) {
        m.Electrodes[c].ElectrodeType = c == 1 ? QStringLiteral("H (pH)") : QStringLiteral("Ca");
        m.Electrodes[c].ElectrodeSerial = QStringLiteral("SN-%1").arg(c);
        m.Electrodes[c].TempSensor = static_cast<int16_t>(c % 4 + 1);
        CalibrationRecord &cal = m.Calibrations[c];
        cal.CalibDate = QStringLiteral("14:02:11 03.Mar.2026");
        cal.CalibPointCount = MaxCalibPoints;
        for (int k = 0; k < MaxCalibPoints; ++k) {
            cal.CalibStandards[k] = 0.001f * static_cast<float>(k + 1);
            cal.CalibMilliVolts[k] = -12.345f * static_cast<float>(k);
        }
    }
    return m;
}

measure::ReadingGrid FullGrid()
{
    measure::ReadingGrid grid;
    for (measure::ChannelReadings &r : grid)
        r = {QStringLiteral("-23.4"), QStringLiteral("7.00"), QStringLiteral("40.1"),
             QStringLiteral("1.00E-03"), QStringLiteral("24.9")};
    return grid;
}

void BM_HeadLines(benchmark::State &state)
{
    const Model model = FullModel();
    const int channels = static_cast<int>(state.range(0));
    measure::HeadFlags flags;
    for (auto _ : state)
        benchmark::DoNotOptimize(measure::HeadLines(model, channels, Now, flags));
}
BENCHMARK(BM_HeadLines)->Arg(4)->Arg(8);

void BM_CreateHeadLines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("4chBench.tmp"));
    const Model model = FullModel();
    measure::HeadFlags flags;
    for (auto _ : state)
        measure::CreateHeadLines(path, model, 8, Now, flags);
}
BENCHMARK(BM_CreateHeadLines);

// One record appended and flushed to the disk: what every automatic record costs.
void BM_SaveMeasure(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.8ch"));
    const measure::ReadingGrid grid = FullGrid();
    const measure::HeadFlags flags{true, true};
    int number = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            measure::SaveMeasure(path, ++number, QStringLiteral("bench"), grid, 8, flags, Now));
    state.SetItemsProcessed(number);
}
BENCHMARK(BM_SaveMeasure);

} // namespace
