// The rules of the simultaneous calibration: which channels may take part and which are ticked
// when the dialog opens, which may join a selection, and the calibration each chosen channel
// receives from the shared standards and its own readings.
#pragma once

#include "calibration/CalibPoints.h"

#include <QString>

#include <array>

namespace korvalen {

using ChannelFlags = std::array<bool, MaxChannels>;

inline const QString DifferentElectrodeMessage = QStringLiteral(
    "This electrode is different to others, it cannot be used during this simultaneous "
    "calibration.");
inline const QString TwoChannelsNeededMessage =
    QStringLiteral("At least two channels are needed for simultaneous calibration.");
inline const QString ManualEntryMessage = QStringLiteral("Manual data entry required");
inline const QString NotCompletedQuestion =
    QStringLiteral("Calibration is not completed, quit anyway?");
inline const QString AverageNumberPrompt =
    QStringLiteral("Input new averaging number for the calibration.");

// A type that can be calibrated with others: not "None" and not a Redox electrode.
bool IsSimultEligibleType(const QString &type);

struct SimultChoice
{
    ChannelFlags Enabled{}; // the channel shares its type with another channel
    ChannelFlags Ticked{};  // ticked at opening: every enabled channel when one type pairs up
    std::array<QString, MaxChannels> DateText; // "None", or the date of the last calibration
};
SimultChoice FindSimultChoice(const Model &model, int channelCount);

// True when another selected channel carries a type other than `channel`'s.
bool DiffersFromSelection(const Model &model, const ChannelFlags &selected, int channel);

// A selection containing a pH electrode calibrates in pH.
bool SelectionIsPh(const Model &model, const ChannelFlags &selected, int channelCount);

// The number of selected channels below the variant's channel count.
int SelectedCount(const ChannelFlags &selected, int channelCount);

// The standards of an ion-selective calibration are usable when every one is above 0 (the
// conversion takes the logarithm of each).
bool StandardsUsable(int count, const PointArray &standards);

// The calibration a chosen channel receives: points sorted by standard with the channel's own
// readings, slopes as computed (a segment that cannot be computed keeps 0).
StoredCalibration SimultCalibration(int count, PointArray standards, PointArray readings,
                                    bool phMode, int unit, const QString &date);

} // namespace korvalen
