/*
 * Builds the run's shared state and picks the signal source for averaging.
 */
#include "app/AppState.h"

#include "recording/TempRecordFile.h"
#include "settings/SettingsStore.h"

namespace korvalen {

AppState::AppState(AppConfig config, MessageSeam &messages, Clock &clock)
    : Config(std::move(config))
    , Messages(messages)
    , Time(clock)
    , Instrument(Data.RawValues)
    , Averaging(Simulated)
{
    if (!Config.SimulationMode)
        Averaging.SetSource(Instrument);
}

// Defaulted here because deleting through the unique_ptr members needs SettingsStore and
// TempRecordFile complete.
AppState::~AppState() = default;

} // namespace korvalen
