// What the main window and its two pages work on. The application object owns each of these
// for the run; the windows hold references only.
#pragma once

#include "common/Model.h"
#include "common/RunContext.h"
#include "instrument/PortState.h"
#include "recording/Recorder.h"
#include "recording/RecordingState.h"
#include "signal/Averager.h"

#include <memory>

namespace korvalen {

class SettingsStore;
class TempRecordFile;

// The set-up page: the model it edits and the settings file it checks and saves.
struct SetupParts : RunContext
{
    Model &Data;
    std::unique_ptr<SettingsStore> &Settings; // made at start-up; empty in some tests
};

// The acquisition page uses what its recorder uses.
using AcquisitionParts = RecorderParts;

struct MainWindowParts : RunContext
{
    Model &Data;
    Averager &Averaging;
    RecordingState &Recording;
    std::unique_ptr<TempRecordFile> &TempFile; // made by the window's load
    std::unique_ptr<SettingsStore> &Settings;
    const PortState &Port;

    const RunContext &Run() const { return *this; }
    SetupParts Setup() const { return {Run(), Data, Settings}; }
    AcquisitionParts Acquisition() const { return {Run(), Data, Averaging, Recording, TempFile}; }
};

} // namespace korvalen
