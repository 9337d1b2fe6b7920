// The application object's state for the whole run: build-wide settings, the shared model, the
// averaging, the recording and report state, the port choice, and the seams. It belongs to no
// window; each window receives the parts it uses, never the whole. (The windows themselves are
// owned by Application, which holds one AppState.)
#pragma once

#include "calibration/CalibrationParts.h"
#include "common/Model.h"
#include "common/RunContext.h"
#include "common/Seams.h"
#include "instrument/InstrumentLink.h"
#include "instrument/PortState.h"
#include "mainwindow/MainWindowParts.h"
#include "recording/Recorder.h"
#include "recording/RecordingState.h"
#include "report/ReportParts.h"
#include "report/ReportState.h"
#include "signal/Averager.h"
#include "signal/SignalSource.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace korvalen {

class SettingsStore;
class TempRecordFile;

inline const QString VersionText = QStringLiteral("Version 6.4.44sa");

class AppState
{
public:
    AppState(AppConfig config, MessageSeam &messages, Clock &clock);
    ~AppState();
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    const AppConfig Config;
    MessageSeam &Messages;
    Clock &Time;

    Model Data;
    SimulatedSource Simulated;
    InstrumentSource Instrument;
    Averager Averaging;
    RecordingState Recording;
    ReportState Report;
    PortState Port;

    std::unique_ptr<SettingsStore> Settings;
    std::unique_ptr<TempRecordFile> TempFile;

    // The routine last entered, named in "Error location - " of error messages.
    QString LastRoutine;
    void EnterRoutine(const QString &name) { LastRoutine = name; }

    int ShowMessage(const QString &prompt, int codes = mb::OkOnly)
    {
        return korvalen::ShowMessage(Messages, prompt, codes);
    }

    // What each window and each subsystem object is handed.
    RunContext Run() { return {Config, Messages, Time, LastRoutine}; }
    MainWindowParts MainWindow()
    {
        return {Run(), Data, Averaging, Recording, TempFile, Settings, Port};
    }
    CalibrationParts Calibration() { return {Run(), Data, Averaging, Settings, Recording}; }
    report::ReportParts ReportWindow() { return {Run(), Data, Report, Recording}; }
    RecorderParts Recorder() { return {Run(), Data, Averaging, Recording, TempFile}; }
    InstrumentParts Link() { return {Run(), Data, Instrument, Port}; }
    PortWindowParts PortWindow() { return {Messages, Port}; }
};

} // namespace korvalen
