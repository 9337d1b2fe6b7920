// The settings file "FourCh.ini": project details, hardware set-up, electrode records,
// calibrations, temperature-sensor matrices and the per-channel calibration archive.
// Text values are Windows-1252 bytes in the file. The file is the lab's calibration store: a
// save that fails comes back as a message for the user, naming the file and the cause.
#pragma once

#include "common/Model.h"
#include "settings/ProfileFile.h"

#include <QDateTime>
#include <QString>

#include <functional>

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

// This user's own measurement folder, kept in the per-user store beside the port choice: the
// shared file names one folder for every user of the machine, which may be another user's.
struct UserFolderStore
{
    QString FileName;                                 // named when it cannot be written
    std::function<QString()> Read;                    // empty text: none kept yet
    std::function<bool(const QString &folder)> Write; // false: the store could not be written
};

class SettingsStore
{
public:
    // Without a per-user store (tools, tests) the shared file alone keeps the folder.
    explicit SettingsStore(QString filePath, UserFolderStore userFolder = {})
        : file_(std::move(filePath))
        , userFolder_(std::move(userFolder))
    {
    }

    const QString &Path() const { return file_.Path(); }

    // Reads the whole file into the model. `dataDir` is the default measurement folder; `now`
    // the default experiment date. With a per-user store the measurement folder is this user's
    // own; without one kept yet, the file's when this user may make files in it. Recomputes
    // CalibSlopes of every calibrated channel. A file that is there but cannot be read leaves the
    // model at its defaults, returns the message that says so, and makes SaveSettings leave the
    // file alone for the run: the defaults must not overwrite the lab's values.
    QString LoadSettings(Model &model, int channelCount, const QString &dataDir,
                         const QDateTime &now);
    // Each key is written on its own (each holds its old or its new value whatever fails), and
    // the measurement folder to the per-user store as well; the message that tells the user
    // what could not be saved, or empty text.
    QString SaveSettings(const Model &model, int channelCount);
    // As SaveSettings.
    QString ArchiveChannel(const Model &model, int channel);
    // Also recomputes the restored calibration's slopes.
    void RestoreChannel(Model &model, int channel);

private:
    void ReadProject(const ProfileSnapshot &file, ProjectInfo &project, const QString &dataDir,
                     const QDateTime &now) const;
    QString SaveShared(const Model &model, int channelCount);
    void WriteText(const char *section, const QString &key, const QString &value);
    QString TakeSaveFailure();

    ProfileFile file_;
    UserFolderStore userFolder_;
    QString loadFailure_; // why the file could not be read at start-up
    QString saveFailure_; // the first write that failed since the last TakeSaveFailure
};

// "The settings file " + path + " could not be read: " + cause + ". This run starts from the
// default settings and will not save them, so that the file keeps its own."
QString SettingsReadFailureMessage(const QString &path, const QString &cause);
// "The settings could not be saved in " + path + ": " + cause + ". Settings that were not saved
// keep their earlier values in the file."
QString SettingsSaveFailureMessage(const QString &path, const QString &cause);

// Where the common settings file lives. `overrideDir` (from --settings-dir) wins; otherwise
// the machine-wide folder (created with the sticky bit, 1777), and when that can be neither
// created nor written, the user's configuration folder, with a one-line notice for standard
// error in `notice`. A settings file in a folder others may change that this user must not or
// cannot use (a link, not a regular file, a file with a second name, one larger than
// profile::MaxFileSize, one this user cannot read) is neither read nor written: the user's
// folder serves instead, and `warning` says so for the user; it also warns of a folder
// everybody may write without the sticky bit.
QString ResolveSettingsFolder(const QString &overrideDir, const QString &commonDir,
                              const QString &userDir, QString *notice, QString *warning = nullptr);
inline const QString CommonSettingsDir = QStringLiteral("/var/lib/korvalen");

} // namespace korvalen
