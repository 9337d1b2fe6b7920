// What the two calibration dialogs work on: the model (electrodes, calibrations), the averaging
// they read through, the settings file the calibration archive goes into, and the recording
// (its file names the calibration's printout).
#pragma once

#include "common/Model.h"
#include "common/RunContext.h"
#include "recording/RecordingState.h"
#include "signal/Averager.h"

#include <memory>

namespace korvalen {

class SettingsStore;

struct CalibrationParts : RunContext
{
    Model &Data;
    Averager &Averaging;
    std::unique_ptr<SettingsStore> &Settings;
    const RecordingState &Recording;
};

} // namespace korvalen
