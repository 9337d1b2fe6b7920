#include "mainwindow/ExitFiles.h"

#include "recording/Recorder.h"
#include "settings/SettingsStore.h"

#include <exception>

namespace korvalen {

QStringList SaveFilesAtExit(const MainWindowParts &state, const std::function<void()> &stopReading)
{
    QStringList failures;
    const auto told = [&failures](const QString &message) {
        if (!message.isEmpty())
            failures.append(message);
    };
    if (state.Settings) {
        try {
            told(state.Settings->SaveSettings(state.Data, state.Config.ChannelCount));
        } catch (const std::exception &e) {
            told(SettingsSaveFailureMessage(state.Settings->Path(),
                                            QString::fromLocal8Bit(e.what())));
        }
    }
    try {
        if (stopReading)
            stopReading();
    } catch (const std::exception &) {
        // Reading stops with the program anyway.
    }
    // Files are opened and closed inside the routines that use them: none is open here.
    told(FlushRecords(state.Acquisition())); // never throws: records that cannot be added are kept
    return failures;
}

} // namespace korvalen
