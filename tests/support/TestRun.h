// One run's objects, as the application object owns them, for the tests and benchmarks that
// drive windows or the recording: each test hands a window only the parts it would get in the
// program.
#pragma once

#include "calibration/CalibrationParts.h"
#include "common/Model.h"
#include "common/RunContext.h"
#include "instrument/InstrumentLink.h"
#include "instrument/PortState.h"
#include "mainwindow/MainWindowParts.h"
#include "recording/Recorder.h"
#include "recording/RecordingState.h"
#include "recording/TempRecordFile.h"
#include "report/ReportParts.h"
#include "report/ReportState.h"
#include "settings/SettingsStore.h"
#include "signal/Averager.h"
#include "signal/SignalSource.h"

#include <memory>

namespace korvalen::test {

struct TestRun
{
    // In instrument mode the averaging reads the instrument, as in the program.
    TestRun(AppConfig config, MessageSeam &messages, Clock &clock)
        : Config(std::move(config))
        , Messages(messages)
        , Time(clock)
    {
        if (!Config.SimulationMode)
            Averaging.SetSource(Instrument);
    }
    TestRun(const TestRun &) = delete;
    TestRun &operator=(const TestRun &) = delete;

    // The run's context.
    const AppConfig Config;
    MessageSeam &Messages;
    Clock &Time;
    QString LastRoutine;
    void EnterRoutine(const QString &name) { Run().EnterRoutine(name); }
    int ShowMessage(const QString &prompt, int codes = mb::OkOnly)
    {
        return Run().ShowMessage(prompt, codes);
    }

    // The model and the signal chain that reads into it.
    Model Data;
    SimulatedSource Simulated;
    InstrumentSource Instrument{Data.RawValues};
    Averager Averaging{Simulated};

    // What the windows and the recorder keep for the run.
    RecordingState Recording;
    std::unique_ptr<TempRecordFile> TempFile;
    ReportState Report;
    PortState Port;
    std::unique_ptr<SettingsStore> Settings;

    RunContext Run() { return RunContext{Config, Messages, Time, LastRoutine}; }
    MainWindowParts MainWindow()
    {
        return MainWindowParts{Run(), Data, Averaging, Recording, TempFile, Settings, Port};
    }
    AcquisitionParts Acquisition() { return MainWindow().Acquisition(); }
    CalibrationParts Calibration()
    {
        return CalibrationParts{Run(), Data, Averaging, Settings, Recording};
    }
    report::ReportParts ReportWindow()
    {
        return report::ReportParts{Run(), Data, Report, Recording};
    }
    InstrumentParts Link() { return InstrumentParts{Run(), Data, Instrument, Port}; }
    PortWindowParts PortWindow() { return PortWindowParts{Messages, Port}; }
};

} // namespace korvalen::test
