// The settings file "FourCh.ini": project details, hardware set-up, electrode records,
// calibrations, temperature-sensor matrices and the per-channel calibration archive.
// Text values are Windows-1252 bytes in the file. Write failures are not reported: the model
// in memory stays the truth for the run.
#pragma once

#include "app/common/Model.h"
#include "settings/ProfileFile.h"

#include <QDateTime>
#include <QString>

namespace korvalen {

inline const QString SettingsFileName = QStringLiteral("FourCh.ini");
constexpr char ListSeparator = '\x0F';

inline const QString DefaultProjectName =
    QStringLiteral("< Please type the name of this project >");
inline const QString DefaultAnalyst = QStringLiteral("< Please type the name of analyst >");

// Field `field` (from 1) of a list value; part 1 before the first ";", part 2 after it (a
// field without ";" gives the whole field for either part); trimmed of control characters.
QString GetListField(const QString &value, int field, int part);

// The three kinds of list value. Parsing falls back as the settings reader does: an electrode
// line to "None", a calibration line to not calibrated; a matrix line that cannot be used
// installs the default matrix in `matrix` and returns false, so that the caller writes the
// default line to the file.
QString ElectrodeLine(const ElectrodeRecord &record);
void ParseElectrodeLine(const QString &value, ElectrodeRecord &record);
QString CalibrationLine(const CalibrationRecord &record); // empty when not calibrated
void ParseCalibrationLine(const QString &value, CalibrationRecord &record);
QString MatrixLine(const TempSensorMatrix &matrix);
bool ParseMatrixLine(const QString &value, TempSensorMatrix &matrix);

// Keys by model index: channel 0..7 → "Channel One" .. "Channel Eight", sensor 0..3 →
// "Temp Sensor One" .. "Temp Sensor Four"; empty text outside those ranges.
QString ChannelKey(int channel);
QString SensorKey(int sensor);
// Archive keys of channel index 0..7: "Chan1_Electrodes_NO3", "Chan1_Cali_NO3".
QString ArchiveElectrodeKey(int channel, const QString &type);
QString ArchiveCalibrationKey(int channel, const QString &type);

class SettingsStore
{
public:
    explicit SettingsStore(QString filePath)
        : file_(std::move(filePath))
    {
    }

    const QString &Path() const { return file_.Path(); }

    // Reads the whole file into the model. `dataDir` is the default measurement folder; `now`
    // the default experiment date. Recomputes CalibSlopes of every calibrated channel.
    void LoadSettings(Model &model, int channelCount, const QString &dataDir, const QDateTime &now);
    void SaveSettings(const Model &model, int channelCount);
    void ArchiveChannel(const Model &model, int channel);
    // Also recomputes the restored calibration's slopes.
    void RestoreChannel(Model &model, int channel);

private:
    void WriteText(const char *section, const QString &key, const QString &value);

    ProfileFile file_;
};

// Where the common settings file lives. `overrideDir` (from --settings-dir) wins; otherwise
// the machine-wide folder, and when that can be neither created nor written, the user's
// configuration folder, with a one-line notice for standard error in `notice`.
QString ResolveSettingsFolder(const QString &overrideDir, const QString &commonDir,
                              const QString &userDir, QString *notice);
inline const QString CommonSettingsDir = QStringLiteral("/var/lib/korvalen");

} // namespace korvalen
