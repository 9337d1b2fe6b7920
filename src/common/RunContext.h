// What every part of the program shares for the run: the start-up choices, the message and
// clock seams, and the routine last entered (named in "Error location - " of error messages).
// The application object owns them; each window receives this context inside its parts.
#pragma once

#include "common/Seams.h"

#include <QString>

namespace korvalen {

// Fixed by the start-up options before anything else runs.
struct AppConfig
{
    int ChannelCount = 4;       // 4 or 8
    bool SimulationMode = true; // generated signals; --instrument turns it off
    QString SettingsDir;        // folder of "FourCh.ini"
    QString SettingsWarning{};  // why the common settings file is not used; told at start-up
};

struct RunContext
{
    const AppConfig &Config;
    MessageSeam &Messages;
    Clock &Time;
    QString &LastRoutine;

    void EnterRoutine(const QString &name) const { LastRoutine = name; }

    int ShowMessage(const QString &prompt, int codes = mb::OkOnly) const
    {
        return korvalen::ShowMessage(Messages, prompt, codes);
    }
};

} // namespace korvalen
