// One read tick of the acquisition page: an averaging update over the twelve slots, then the
// conversion of all of them through a fully calibrated eight-channel set-up.
#include "signal/Averager.h"
#include "signal/Conversion.h"

#include <benchmark/benchmark.h>

namespace korvalen {
namespace {

Model CalibratedModel()
{
    Model model;
    // Six-point concentration tables, roughly Nernstian, alternating cation and anion response.
    const char *types[] = {"K", "Na", "Ca", "Cl", "NO3", "F"};
    for (int ch = 0; ch < 6; ++ch) {
        model.Electrodes[ch].ElectrodeType = QString::fromLatin1(types[ch]);
        model.Electrodes[ch].TempSensor = static_cast<int16_t>(ch % TempSensorCount + 1);
        CalibrationRecord &c = model.Calibrations[ch];
        c.CalibPointCount = MaxCalibPoints;
        const float slope = ch % 2 == 0 ? 57.5f : -56.0f;
        float standard = 0.01f;
        for (int p = 0; p < MaxCalibPoints; ++p) {
            c.CalibStandards[p] = standard;
            c.CalibMilliVolts[p] = 100.0f + slope * static_cast<float>(p) + 0.7f * p * p;
            standard *= 10.0f;
        }
    }
    model.Electrodes[6].ElectrodeType = QStringLiteral("H (pH)");
    CalibrationRecord &ph = model.Calibrations[6];
    ph.CalibPointCount = 3;
    ph.CalibStandards = {4.01f, 7.0f, 10.01f};
    ph.CalibMilliVolts = {171.2f, -2.5f, -176.9f};
    model.Electrodes[7].ElectrodeType = QStringLiteral("Redox");
    return model;
}

void BM_ReadTick(benchmark::State &state)
{
    Model model = CalibratedModel();
    SimulatedSource source;
    Averager averager(source);
    averager.Reset(static_cast<int16_t>(state.range(0)));
    ActiveSlots active;
    active.fill(true);
    SlotValues averaged{};
    SlotValues converted{};
    averager.AcquireAveraged(averaged); // the fill happens once, outside the measured loop

    for (auto _ : state) {
        averager.AcquireAveraged(averaged);
        ConvertSlots(model, active, averaged, converted);
        benchmark::DoNotOptimize(converted);
    }
}
BENCHMARK(BM_ReadTick)->Arg(2)->Arg(50);

} // namespace
} // namespace korvalen
