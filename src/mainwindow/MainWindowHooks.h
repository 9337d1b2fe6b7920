// What the main window asks of the rest of the program: the windows it opens and the
// instrument link it enumerates and stops. The application object fills these in; a hook left
// empty means the window is not available in this build (the main window then says so).
#pragma once

#include <functional>

namespace korvalen {

struct MainWindowHooks
{
    std::function<void(int channel)> OpenCalibration; // single-electrode calibration
    std::function<void()> OpenSimultaneousCalibration;
    std::function<void()> OpenReport;          // "&View Data File"
    std::function<void()> EnumeratePorts;      // fills the port list of the run
    std::function<void()> ShowPortWindowModal; // the port set-up window as a dialog
    std::function<void()> StopInstrumentLink;  // at exit, instrument mode only
    std::function<void()> ShowAbout;           // the splash window as a modal dialog
    std::function<void()> Quit;                // end the program after the exit sequence
};

} // namespace korvalen
