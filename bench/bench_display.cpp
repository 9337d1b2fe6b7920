// One read tick of the acquisition page with its display update, offscreen: the averaging,
// the conversion, the grid's texts and colours and the paint pass that follows. "Steady" is a
// reading that does not change (an instrument at rest, where only the heading blinks);
// "Changing" moves every channel's potential on every tick.
#include "mainwindow/AcquisitionPage.h"
#include "signal/SignalSource.h"
#include "support/TestRun.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace korvalen {
namespace {

class Silent final : public MessageSeam
{
public:
    int Show(const QString &, int, const QString &) override { return 0; }
    std::optional<QString> Prompt(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString ChooseFile(const FileDialogRequest &) override { return {}; }
};

class SteppedSource final : public SignalSource
{
public:
    float Sample(int slot) override { return slot >= FirstTempSlot ? 750.0f : MilliVolts; }
    int16_t Status() const override { return 1; }
    float MilliVolts = 100.0f;
};

// Four channels in use: two concentration electrodes, a pH and a Redox electrode, each with a
// temperature sensor; the page shown and its first readings painted.
struct ShownPage
{
    ShownPage()
    {
        AppConfig config;
        config.ChannelCount = 4;
        config.SimulationMode = false;
        state = std::make_unique<test::TestRun>(config, messages, clock);
        state->Averaging.SetSource(source);
        state->Data.Project.ProjectName = QStringLiteral("Bench");
        state->Data.Project.Analyst = QStringLiteral("Bench");
        state->Data.Hardware.MeasureAveragingNumber = 2;
        const std::array<const char *, 4> types{"Ca", "NO3", "H (pH)", "Redox"};
        std::array<int, MaxChannels> positions{};
        for (int c = 0; c < 4; ++c) {
            ElectrodeRecord &e = state->Data.Electrodes[c];
            e.ElectrodeType = QString::fromLatin1(types[c]);
            positions[c] = TypeListPosition(e.ElectrodeType);
            e.MolarMass = MolarMassOfPosition(positions[c]);
            e.ElectrodeSerial = QStringLiteral("SN-%1").arg(c + 1);
            e.TempSensor = static_cast<int16_t>(c + 1);
            CalibrationRecord &r = state->Data.Calibrations[c];
            r.CalibPointCount = 2;
            r.CalibStandards =
                c == 2 ? std::array<float, 6>{4.0f, 7.0f} : std::array<float, 6>{10.0f, 100.0f};
            r.CalibMilliVolts = {170.0f, 0.0f};
        }
        page = std::make_unique<AcquisitionPage>(state->Acquisition());
        page->Enter(positions);
        page->tmrRead()->stop(); // the benchmark gives the ticks itself
        page->show();
        QCoreApplication::processEvents(); // exposed and painted once
        Tick();
    }

    void Tick()
    {
        page->ReadTick();
        QCoreApplication::sendPostedEvents(); // the paint pass
    }

    Silent messages;
    SystemClock clock;
    SteppedSource source;
    std::unique_ptr<test::TestRun> state;
    std::unique_ptr<AcquisitionPage> page;
};

void BM_ReadTickSteady(benchmark::State &run)
{
    ShownPage shown;
    for (auto _ : run)
        shown.Tick();
}
BENCHMARK(BM_ReadTickSteady);

void BM_ReadTickChanging(benchmark::State &run)
{
    ShownPage shown;
    float step = 0.0f;
    for (auto _ : run) {
        step = step >= 50.0f ? 0.0f : step + 1.3f;
        shown.source.MilliVolts = 100.0f + step;
        shown.Tick();
    }
}
BENCHMARK(BM_ReadTickChanging);

} // namespace
} // namespace korvalen
