/*
 * Decides which channels can be calibrated together and builds the calibration each of them
 * receives. Channels belong together when their electrode type strings are equal, a test shared by
 * the opening choice and the later check of a single tick. The functions keep no state: they work
 * on the model, flags and points passed in and return their result.
 */
#include "calibration/SimultRules.h"

#include "common/Helpers.h"
#include "signal/Slopes.h"

namespace korvalen {

bool IsSimultEligibleType(const QString &type)
{
    // "None" must match exactly, while "Redox" is found in any letter case and anywhere in the
    // name.
    return type != QLatin1String("None") && !type.toUpper().contains(QLatin1String("REDOX"));
}

SimultChoice FindSimultChoice(const Model &model, int channelCount)
{
    SimultChoice choice;
    const int channels = std::clamp(channelCount, 0, MaxChannels);
    QString pairedType;
    bool mixed = false;
    for (int i = 0; i < channels; ++i) {
        // Set before the eligibility test, so a channel that is skipped shows "None" even if it
        // holds an old calibration.
        choice.DateText[i] = QStringLiteral("None");
        const QString &type = model.Electrodes[i].ElectrodeType;
        if (!IsSimultEligibleType(type))
            continue;
        // Types A, A, B, B enable four channels but set mixed, so none is ticked; A, A, B, None
        // enables and ticks the first two.
        for (int j = i + 1; j < channels; ++j) {
            if (model.Electrodes[j].ElectrodeType != type)
                continue;
            choice.Enabled[i] = choice.Enabled[j] = true;
            if (pairedType.isNull())
                pairedType = type;
            else if (pairedType != type)
                mixed = true;
        }
        const CalibrationRecord &calibration = model.Calibrations[i];
        if (calibration.CalibPointCount > 0) {
            // A date that cannot be parsed is shown as stored, without its control characters.
            const QDateTime stamp = ParseStamp(calibration.CalibDate);
            choice.DateText[i] =
                stamp.isValid() ? FormatDateOnly(stamp) : TrimControlChars(calibration.CalibDate);
        }
    }
    if (!mixed)
        choice.Ticked = choice.Enabled;
    return choice;
}

bool DiffersFromSelection(const Model &model, const ChannelFlags &selected, int channel)
{
    const QString &type = model.Electrodes[channel].ElectrodeType;
    for (int i = 0; i < MaxChannels; ++i) {
        if (i != channel && selected[i] && model.Electrodes[i].ElectrodeType != type)
            return true;
    }
    return false;
}

bool SelectionIsPh(const Model &model, const ChannelFlags &selected, int channelCount)
{
    for (int i = 0; i < std::min(channelCount, MaxChannels); ++i) {
        if (selected[i] && model.Electrodes[i].ElectrodeType.contains(QLatin1String("pH")))
            return true;
    }
    return false;
}

int SelectedCount(const ChannelFlags &selected, int channelCount)
{
    int count = 0;
    for (int i = 0; i < std::min(channelCount, MaxChannels); ++i)
        count += selected[i] ? 1 : 0;
    return count;
}

bool StandardsUsable(int count, const PointArray &standards)
{
    for (int j = 0; j < std::min(count, MaxCalibPoints); ++j) {
        // Written as a negated comparison so that NaN fails as well; infinity needs the second
        // test. A count of 0 passes.
        if (!(standards[j] > 0.0f) || !std::isfinite(standards[j]))
            return false;
    }
    return true;
}

StoredCalibration SimultCalibration(int count, PointArray standards, PointArray readings,
                                    bool phMode, int unit, const QString &date)
{
    StoredCalibration calibration;
    calibration.Count = std::clamp(count, 0, MaxCalibPoints);
    // The arrays are copies, so the caller's order is untouched for the next channel. Sorting
    // comes first because each slope joins neighbouring points.
    SortPoints(calibration.Count, standards, readings);
    calibration.Standards = standards;
    calibration.Readings = readings;
    // Three points fill slopes 0 and 1, one fewer than the points.
    for (int j = 0; j + 1 < calibration.Count; ++j) {
        const auto slope =
            ExactSegmentSlope(phMode, standards[j], readings[j], standards[j + 1], readings[j + 1]);
        calibration.Slopes[j] = slope ? static_cast<float>(*slope) : 0.0f;
    }
    calibration.Unit = unit;
    calibration.Date = date;
    return calibration;
}

} // namespace korvalen
