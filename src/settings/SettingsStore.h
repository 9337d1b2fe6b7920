// The settings file "FourCh.ini": project details, hardware set-up, electrode records,
// calibrations, temperature-sensor matrices and the per-channel calibration archive.
#pragma once

#include "app/Model.h"
#include "settings/ProfileFile.h"

#include <QDateTime>
#include <QString>

namespace korvalen {

inline const QString SettingsFileName = QStringLiteral("FourCh.ini");
constexpr char ListSeparator = '\x0F';

// Field `field` (from 1) of a list value; part 1 before the first ";", part 2 after it (a
// field without ";" gives the whole field for either part); trimmed of control characters.
QString GetListField(const QString &value, int field, int part);

// The three kinds of list value. Parsing falls back as the settings reader does: an electrode
// line to "None", a calibration line to not calibrated; a matrix line returns false when the
// default matrix must be installed.
QString ElectrodeLine(const ElectrodeRecord &record);
void ParseElectrodeLine(const QString &value, ElectrodeRecord &record);
QString CalibrationLine(const CalibrationRecord &record); // empty when not calibrated
void ParseCalibrationLine(const QString &value, CalibrationRecord &record);
QString MatrixLine(const TempSensorMatrix &matrix);
bool ParseMatrixLine(const QString &value, TempSensorMatrix &matrix);

QString ChannelKey(int channel); // "Channel One" .. "Channel Eight"
QString SensorKey(int sensor);   // "Temp Sensor One" .. "Temp Sensor Four"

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
    void RestoreChannel(Model &model, int channel);

private:
    ProfileFile file_;
};

// Where the common settings file lives. `overrideDir` (from --settings-dir) wins; otherwise
// the machine-wide folder, and when that can be neither created nor written, the user's
// configuration folder, with a one-line notice for standard error in `notice`.
QString ResolveSettingsFolder(const QString &overrideDir, const QString &commonDir,
                              const QString &userDir, QString *notice);
inline const QString CommonSettingsDir = QStringLiteral("/var/lib/korvalen");

} // namespace korvalen
