// The application object's state for the whole run: build-wide settings, the shared model, the
// averaging, the recording and report state, the port choice, and the seams. It belongs to no
// window; windows receive a reference to it. (The windows themselves are owned by
// Application, which holds one AppState.)
#pragma once

#include "common/Model.h"
#include "common/Seams.h"
#include "measurefile/MeasureWriter.h"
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

// Fixed by the start-up options before anything else runs.
struct AppConfig
{
    int ChannelCount = 4;       // 4 or 8
    bool SimulationMode = true; // generated signals; --instrument turns it off
    QString SettingsDir;        // folder of "FourCh.ini"
    QString SettingsWarning{};  // why the common settings file is not used; told at start-up
};

// One per run, never saved.
struct RecordingState
{
    QString DataFileName; // the measurement file being recorded
    QString TempFileName; // the temporary record file
    bool UnflushedRecords = false;
    HeadFlags Head; // set by the last CreateHeadLines
};

// The serial port choice (per-user store) and the last enumeration.
struct PortState
{
    int32_t BitRate = 9600;
    int16_t PortNumber = 1;
    QStringList PortList; // "COM" + number, ascending
    bool PortValid = false;
};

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
};

} // namespace korvalen
