/*
 * Carries the program's settings between the Model and the shared profile file, in both
 * directions. Loading parses a single snapshot into the model, with a default for whatever is
 * missing, and then recomputes the slopes, which the file does not hold. Saving goes key by key
 * through WriteText, which keeps the first failure in saveFailure_ until TakeSaveFailure turns it
 * into a message and empties it. LoadSettings has to run before SaveSettings, because a failed
 * read left in loadFailure_ stops the shared save. Archiving and restoring do the same for one
 * channel, in a section of their own.
 */
#include "settings/SettingsStore.h"

#include "common/Cp1252.h"
#include "common/Helpers.h"
#include "measurefile/RecordFiles.h"
#include "signal/Slopes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace korvalen {

namespace {

// These names are what stands in existing files: a changed spelling, other than in case, would
// leave the stored values unread.
constexpr char ProjectSection[] = "Project Info";
constexpr char HardwareSection[] = "Hardware";
constexpr char WindowSection[] = "Window Status";
constexpr char ElectrodesSection[] = "Electrodes Info";
constexpr char CalibrationSection[] = "Calibration Info";
constexpr char MatrixSection[] = "Temperature Sensor Calibration Matrix";
// Holds archived electrode and calibration lines together, so the two kinds of key must differ;
// the current values stay in their own two sections.
constexpr char ArchiveSection[] = "All Calibration Info";

// A signed decimal integer at the start of the value; text without digits reads as 0.
// nullopt when the number does not fit 16 bits.
std::optional<int16_t> ParseInteger(const QByteArray &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value.at(i) == '-' || value.at(i) == '+'))
        negative = value.at(i++) == '-';
    long long n = 0;
    for (; i < value.size() && value.at(i) >= '0' && value.at(i) <= '9'; ++i) {
        n = n * 10 + (value.at(i) - '0');
        // Stopping here keeps n from overflowing on a long run of digits: it never exceeds 327689.
        // The limit is 32768 and not 32767 so that "-32768" gets through; "32768" without the sign
        // passes here and fails the range check below.
        if (n > 32768)
            return std::nullopt;
    }
    if (negative)
        n = -n;
    if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(n);
}

int ClampChannels(int channelCount)
{
    // A negative count becomes 0, so the channel loops do nothing; a larger one stops at
    // MaxChannels, the bound ArchiveChannel and RestoreChannel check too.
    return std::clamp(channelCount, 0, MaxChannels);
}

// The type comes from the caller, not from the model, because RestoreChannel needs the one chosen
// before the archived electrode line replaced it.
void RecomputeSlopesOf(Model &model, int channel, const QString &type)
{
    RecomputeSlopes(model.Calibrations[channel], KindOfType(type) == ChannelKind::PH);
}

// The key is encoded as WriteText encodes it, or names outside ASCII would not be found again. A
// missing key gives nullopt and a present but empty one gives empty text; ReadProject treats the
// two differently for the date.
std::optional<QString> ReadText(const ProfileSnapshot &file, const char *section,
                                const QString &key)
{
    const auto bytes = file.Read(section, ToCp1252(key));
    if (!bytes)
        return std::nullopt;
    return FromCp1252(*bytes);
}

// Out-of-range values read as missing: a window position of 70000 twips or a port of -40000
// has no meaning, and the default is the safe value.
int16_t ReadInteger(const ProfileSnapshot &file, const char *section, const char *key,
                    int16_t fallback)
{
    const auto bytes = file.Read(section, key);
    if (!bytes)
        return fallback;
    // "70000" yields no number and gives the fallback, whereas "abc" has no digits and gives 0.
    return ParseInteger(*bytes).value_or(fallback);
}

} // namespace

QString SettingsReadFailureMessage(const QString &path, const QString &cause)
{
    return QStringLiteral("The settings file ") + path + QStringLiteral(" could not be read: ") +
           cause +
           QStringLiteral(". This run starts from the default settings and will not save them, "
                          "so that the file keeps its own.");
}

QString SettingsSaveFailureMessage(const QString &path, const QString &cause)
{
    return QStringLiteral("The settings could not be saved in ") + path + QStringLiteral(": ") +
           cause +
           QStringLiteral(". Settings that were not saved keep their earlier values in the file.");
}

// Each call re-reads the file and replaces it if the value changed, so a save that fails halfway
// leaves the earlier keys stored. Only the first failure is kept.
void SettingsStore::WriteText(const char *section, const QString &key, const QString &value)
{
    QString failure;
    // The other keys are still tried: each one that reaches the file is saved.
    if (!file_.Write(section, ToCp1252(key), ToCp1252(value), &failure) && saveFailure_.isEmpty())
        saveFailure_ = failure;
}

QString SettingsStore::TakeSaveFailure()
{
    // Emptied as it is taken, so the next save reports only its own failure.
    const QString failure = std::exchange(saveFailure_, QString());
    return failure.isEmpty() ? failure : SettingsSaveFailureMessage(Path(), failure);
}

void SettingsStore::ReadProject(const ProfileSnapshot &file, ProjectInfo &project,
                                const QString &dataDir, const QDateTime &now) const
{
    const auto name = ReadText(file, ProjectSection, QStringLiteral("Project Name"));
    // An empty name counts as missing here, as the analyst does below.
    project.ProjectName = name && !name->isEmpty() ? *name : DefaultProjectName;
    const auto date = ReadText(file, ProjectSection, QStringLiteral("Experiment Date"));
    // Only a missing key gives the present time; a date stored as empty text stays empty.
    project.ExperimentDate = date ? *date : FormatStamp(now);
    const auto analyst = ReadText(file, ProjectSection, QStringLiteral("Experimentator"));
    project.Analyst = analyst && !analyst->isEmpty() ? *analyst : DefaultAnalyst;
    const QString shared =
        ReadText(file, ProjectSection, QStringLiteral("Measurement File Location"))
            .value_or(QString());
    // The shared folder may be another user's: with a per-user store it is a first default only.
    if (userFolder_.Read)
        project.MeasurementFolder =
            measure::StartingMeasurementFolder(userFolder_.Read(), shared, dataDir);
    else
        project.MeasurementFolder = shared.isEmpty() ? dataDir : shared;
}

QString SettingsStore::LoadSettings(Model &model, int channelCount, const QString &dataDir,
                                    const QDateTime &now)
{
    // Carries the result out of the block below, so that the writing can wait until the snapshot
    // has been released.
    std::array<bool, TempSensorCount> matrixDefaulted{};
    {
        // One reading serves every key: the file is read once, however large it has grown. It
        // goes before the default matrices are written, which read the file again.
        const ProfileSnapshot file = file_.Snapshot(&loadFailure_);
        ReadProject(file, model.Project, dataDir, now);

        HardwareSettings &hardware = model.Hardware;
        hardware.PortSetting = ReadInteger(file, HardwareSection, "Port Number", 2);
        hardware.CalibAveragingNumber =
            ReadInteger(file, HardwareSection, "Averaging Number For Calibration", 2);
        hardware.MeasureAveragingNumber =
            ReadInteger(file, HardwareSection, "Averaging Number For Measurement", 2);
        model.MainWindowX = ReadInteger(file, WindowSection, "X", 0);
        model.MainWindowY = ReadInteger(file, WindowSection, "Y", 0);

        for (int c = 0; c < ClampChannels(channelCount); ++c) {
            // A missing line is passed on as empty text: the parser, not this loop, decides what a
            // channel without an entry gets.
            ParseElectrodeLine(ReadText(file, ElectrodesSection, ChannelKey(c)).value_or(QString()),
                               model.Electrodes[c]);
            ParseCalibrationLine(
                ReadText(file, CalibrationSection, ChannelKey(c)).value_or(QString()),
                model.Calibrations[c]);
        }
        for (int s = 0; s < TempSensorCount; ++s) {
            const QString value = ReadText(file, MatrixSection, SensorKey(s)).value_or(QString());
            matrixDefaulted[s] = !ParseMatrixLine(value, model.Matrices[s]);
        }
    }
    // A default that cannot be written now is installed and written again at the next start:
    // nothing is lost.
    for (int s = 0; s < TempSensorCount; ++s) {
        // After a failed read every matrix looks missing. Writing the defaults then could replace
        // real calibrations if the file had become readable in the meantime.
        if (matrixDefaulted[s] && loadFailure_.isEmpty())
            WriteText(MatrixSection, SensorKey(s), MatrixLine(model.Matrices[s]));
    }
    // WriteText keeps an earlier failure, so one left from the defaults would be reported by the
    // next save in place of its own.
    saveFailure_.clear();

    // The file keeps the points but not the slopes; without this every calibrated channel
    // would show and record slopes of 0 after a restart.
    for (int c = 0; c < ClampChannels(channelCount); ++c)
        RecomputeSlopesOf(model, c, model.Electrodes[c].ElectrodeType);
    return loadFailure_.isEmpty() ? QString() : SettingsReadFailureMessage(Path(), loadFailure_);
}

QString SettingsStore::SaveSettings(const Model &model, int channelCount)
{
    QString ownFailure;
    // A failure here does not stop the shared save, which stores the measurement folder as well.
    if (userFolder_.Write && !userFolder_.Write(model.Project.MeasurementFolder))
        ownFailure = SettingsSaveFailureMessage(userFolder_.FileName,
                                                QStringLiteral("it cannot be written"));
    const QString sharedFailure = SaveShared(model, channelCount);
    // With at most one failure, joining the texts gives that one or an empty result; two are set
    // apart by a blank line.
    return sharedFailure.isEmpty() || ownFailure.isEmpty()
               ? sharedFailure + ownFailure
               : sharedFailure + QStringLiteral("\n\n") + ownFailure;
}

// The sensor matrices are not written here; LoadSettings stores those it had to default.
QString SettingsStore::SaveShared(const Model &model, int channelCount)
{
    // After a failed read the model started from defaults, which must not replace the values still
    // in the file.
    if (!loadFailure_.isEmpty())
        return SettingsSaveFailureMessage(Path(),
                                          QStringLiteral("it could not be read at start-up (") +
                                              loadFailure_ + QLatin1Char(')'));
    const ProjectInfo &project = model.Project;
    WriteText(ProjectSection, QStringLiteral("Project Name"), project.ProjectName);
    WriteText(ProjectSection, QStringLiteral("Experiment Date"), project.ExperimentDate);
    WriteText(ProjectSection, QStringLiteral("Experimentator"), project.Analyst);
    WriteText(ProjectSection, QStringLiteral("Measurement File Location"),
              project.MeasurementFolder);

    const HardwareSettings &hardware = model.Hardware;
    const auto number = [](int16_t v) { return QString::number(v); };
    WriteText(HardwareSection, QStringLiteral("Port Number"), number(hardware.PortSetting));
    WriteText(HardwareSection, QStringLiteral("Averaging Number For Calibration"),
              number(hardware.CalibAveragingNumber));
    WriteText(HardwareSection, QStringLiteral("Averaging Number For Measurement"),
              number(hardware.MeasureAveragingNumber));
    WriteText(WindowSection, QStringLiteral("X"), number(model.MainWindowX));
    WriteText(WindowSection, QStringLiteral("Y"), number(model.MainWindowY));

    const int channels = ClampChannels(channelCount);
    for (int c = 0; c < channels; ++c) {
        WriteText(CalibrationSection, ChannelKey(c), CalibrationLine(model.Calibrations[c]));
        // An empty type leaves the channel's electrode line in the file as it was, while its
        // calibration is still saved.
        if (!model.Electrodes[c].ElectrodeType.isEmpty())
            WriteText(ElectrodesSection, ChannelKey(c), ElectrodeLine(model.Electrodes[c]));
    }
    return TakeSaveFailure();
}

QString SettingsStore::ArchiveChannel(const Model &model, int channel)
{
    // A channel out of range writes nothing and returns empty text, the same as a successful save.
    if (channel < 0 || channel >= MaxChannels)
        return {};
    const QString &type = model.Electrodes[channel].ElectrodeType;
    // The key is built from channel and type, so archiving the same pair again replaces its
    // earlier entry.
    WriteText(ArchiveSection, ArchiveCalibrationKey(channel, type),
              CalibrationLine(model.Calibrations[channel]));
    if (!type.isEmpty())
        WriteText(ArchiveSection, ArchiveElectrodeKey(channel, type),
                  ElectrodeLine(model.Electrodes[channel]));
    return TakeSaveFailure();
}

// Changes the model only; the file's current entries follow at the next SaveSettings.
void SettingsStore::RestoreChannel(Model &model, int channel)
{
    if (channel < 0 || channel >= MaxChannels)
        return;
    // Both keys name the type chosen before the restore: a missing electrode entry turns the
    // model's type into "None", which must not redirect the calibration lookup.
    const QString type = model.Electrodes[channel].ElectrodeType;
    // One snapshot serves both look-ups, so a write by another copy of the program cannot fall
    // between them.
    const ProfileSnapshot file = file_.Snapshot();
    ParseElectrodeLine(
        ReadText(file, ArchiveSection, ArchiveElectrodeKey(channel, type)).value_or(QString()),
        model.Electrodes[channel]);
    ParseCalibrationLine(
        ReadText(file, ArchiveSection, ArchiveCalibrationKey(channel, type)).value_or(QString()),
        model.Calibrations[channel]);
    // Has to follow the calibration parsing, since the slopes come from the restored points.
    RecomputeSlopesOf(model, channel, type);
}

} // namespace korvalen
