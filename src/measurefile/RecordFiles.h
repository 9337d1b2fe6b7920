// The data folder and the measurement files' dialog presets.
#pragma once

#include "common/Seams.h"

#include <QString>

namespace korvalen::measure {

// "Data" under the program folder, created when missing and made the current folder; when the
// program folder cannot hold it, "Data" in the user's documents folder. Never throws: when
// neither can be created the documents' "Data" is still returned, and the first write into it
// reports the reason.
QString GetDataDir(const QString &programDir, const QString &documentsDir);

// The folder the file dialogs first open in: this user's own (`own`, from the per-user store);
// without one, the folder the shared settings name when this user may make files there (it may
// be another user's); else `dataDir`.
QString StartingMeasurementFolder(const QString &own, const QString &shared,
                                  const QString &dataDir);

// The dialog presets of a variant; ChooseDataFile shows it and fixes up the chosen name
// (default extension appended when the name has none) and moves `measurementFolder` to the
// chosen file's folder. Empty text when cancelled.
FileDialogRequest DataFileDialog(int channelCount, bool save, const QString &folder);
QString ChooseDataFile(MessageSeam &messages, int channelCount, bool save,
                       QString &measurementFolder);

} // namespace korvalen::measure
