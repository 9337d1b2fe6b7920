/*
 * Decides from plain values whether measuring may start, where Enter moves the focus and which
 * texts are placeholders. CheckSetupForMeasuring walks through a SetupSnapshot and stops at the
 * first failing check, so a refusal carries one message and the one control to correct.
 * EnterFocusTarget computes its answer from the index layout of the page's control arrays, which
 * the constants below describe. No state is kept; showing the message and moving the focus are
 * left to the caller.
 */
#include "mainwindow/SetupChecks.h"

#include "common/Helpers.h"
#include "common/Seams.h"

namespace korvalen {

namespace {

constexpr int ProjectBox = 2;
constexpr int AnalystBox = 3;
// The channel boxes stand in blocks of eight: serial numbers from 4, reference types from 12,
// reference serials from 20. The box of channel c is the first index plus c. The lists follow the
// same pattern, with types from 0 and sensors from 8. These numbers must agree with the offsets
// SetupPage uses.
constexpr int FirstSerialBox = 4;
constexpr int FirstRefTypeBox = 12;
constexpr int FirstRefSerialBox = 20;
constexpr int FirstSensorList = 8;
constexpr int PortListIndex = 16;

SetupFocus Text(int index)
{
    return {SetupControl::TextEntry, index};
}
SetupFocus Combo(int index)
{
    return {SetupControl::ComboEntry, index};
}

} // namespace

QString setupmsg::NotCalibrated(int channelNumber)
{
    return QStringLiteral("The electrode in channel %1 has not been calibrated.")
               .arg(channelNumber) +
           QLatin1Char('\n') +
           QStringLiteral("You must either calibrate it or de-select it before continuing to "
                          "measure.");
}

bool ReadAveragingNumber(const QString &text, int16_t &out)
{
    // Read into a local so that `out` keeps the caller's value on failure; SaveSetup relies on
    // this for its default. A text such as "0.4" rounds to 0 and is refused.
    int16_t value = 0;
    if (!ReadIntegerText(text, value) || value < 1)
        return false;
    out = value;
    return true;
}

bool ProjectBoxFilled(const QString &text)
{
    // The marker is searched for anywhere in the text, so a placeholder with words typed around it
    // still counts as not filled.
    return !TrimControlChars(text).isEmpty() && !text.contains(QLatin1String("< Please"));
}

std::optional<SetupRefusal> CheckSetupForMeasuring(const SetupSnapshot &page)
{
    // A box that is no number at all keeps the original hardware message; a number the
    // averaging cannot run with (below 1) is refused like a wrong entry on Enter.
    int16_t number = 0;
    // Both boxes are read before either is judged, so that the focus can go to the first one that
    // holds no number.
    const bool calibIsNumber = ReadIntegerText(page.Entry[0], number);
    const bool measureIsNumber = ReadIntegerText(page.Entry[1], number);
    if (!calibIsNumber || !measureIsNumber)
        return SetupRefusal{setupmsg::HardwareIncomplete, mb::Information,
                            Text(calibIsNumber ? 1 : 0)};
    for (int box = 0; box < 2; ++box) {
        if (!ReadAveragingNumber(page.Entry[box], number))
            return SetupRefusal{setupmsg::InputNotCorrect, mb::Exclamation, Text(box)};
    }

    const bool projectFilled = ProjectBoxFilled(page.Entry[ProjectBox]);
    if (!projectFilled || !ProjectBoxFilled(page.Entry[AnalystBox]))
        return SetupRefusal{setupmsg::ProjectIncomplete, mb::Information,
                            Text(projectFilled ? AnalystBox : ProjectBox)};

    int counted = 0;
    // Channels are checked in order, each completely before the next: a missing calibration in
    // channel 1 is reported before a missing serial number in channel 2.
    for (int c = 0; c < page.ChannelCount && c < MaxChannels; ++c) {
        const int position = page.TypePosition[c];
        if (position != 0 && TrimControlChars(page.Serial[c]).isEmpty())
            return SetupRefusal{setupmsg::ElectrodeIncomplete, mb::Information, Combo(c)};
        // "None" and Redox pass without points; a kind that needs calibration is refused with 0 or
        // 1 point. The message counts channels from 1, the focus index from 0.
        if (page.CalibPointCount[c] < 2 && IsCalibrated(KindOfPosition(position)))
            return SetupRefusal{
                setupmsg::NotCalibrated(c + 1), mb::Exclamation, {SetupControl::CalibButton, c}};
        if (position > 0)
            ++counted;
    }
    if (counted == 0)
        return SetupRefusal{setupmsg::NoChannel, mb::Information, Combo(0)};
    return std::nullopt;
}

bool HasCalibrationPair(const std::array<int, MaxChannels> &typePositions)
{
    for (int i = 0; i < MaxChannels; ++i) {
        const int p = typePositions[i];
        // Position 0 drops out here, so unused channels cannot form a pair with each other.
        if (!IsCalibrated(KindOfPosition(p)))
            continue;
        for (int j = i + 1; j < MaxChannels; ++j) {
            if (typePositions[j] == p)
                return true;
        }
    }
    return false;
}

bool HasSharedElectrodeType(const Model &model, int channelCount)
{
    for (int i = 0; i < channelCount && i < MaxChannels; ++i) {
        const QString &type = model.Electrodes[i].ElectrodeType;
        // Only "None" is skipped, so two Redox channels do match here, unlike in
        // HasCalibrationPair.
        if (type == QLatin1String("None"))
            continue;
        for (int j = i + 1; j < channelCount && j < MaxChannels; ++j) {
            if (model.Electrodes[j].ElectrodeType == type)
                return true;
        }
    }
    return false;
}

std::optional<SetupFocus> EnterFocusTarget(const SetupFocus &from, int channelCount)
{
    // With four channels, Enter in serial box 5 (channel 2) leads to boxes 13 and 21, sensor list
    // 9, type list 2 and then serial box 6. From sensor list 11 the next channel would be 4, which
    // is not below 4, so the focus goes to the page button.
    const int i = from.Index;
    if (from.Control == SetupControl::ComboEntry) {
        if (i == PortListIndex)
            return Text(ProjectBox);
        if (i >= 0 && i < channelCount)
            return Text(FirstSerialBox + i);
        if (i >= FirstSensorList && i < FirstSensorList + channelCount) {
            const int next = i - FirstSensorList + 1;
            if (next < channelCount)
                return Combo(next);
            return SetupFocus{SetupControl::PageButton, 0};
        }
        return std::nullopt;
    }
    if (from.Control != SetupControl::TextEntry)
        return std::nullopt;
    switch (i) {
    case ProjectBox:
        return Text(AnalystBox);
    case AnalystBox:
        return Text(0);
    case 0:
        return Text(1);
    case 1:
        return Combo(0);
    default:
        break;
    }
    // A box of an unused channel ends the chain: with four channels, box 8 is channel index 4 and
    // yields nothing.
    const auto channelOf = [&](int first) { return i - first; };
    if (i >= FirstSerialBox && channelOf(FirstSerialBox) < channelCount && i < FirstRefTypeBox)
        return Text(FirstRefTypeBox + channelOf(FirstSerialBox));
    if (i >= FirstRefTypeBox && i < FirstRefSerialBox && channelOf(FirstRefTypeBox) < channelCount)
        return Text(FirstRefSerialBox + channelOf(FirstRefTypeBox));
    if (i >= FirstRefSerialBox && i < FirstRefSerialBox + MaxChannels &&
        channelOf(FirstRefSerialBox) < channelCount)
        return Combo(FirstSensorList + channelOf(FirstRefSerialBox));
    return std::nullopt;
}

bool ClearsPlaceholder(int textIndex, const QString &text)
{
    if (textIndex == ProjectBox || textIndex == AnalystBox)
        return text.contains(QLatin1String("< Please"));
    if (textIndex >= FirstRefTypeBox && textIndex < FirstRefTypeBox + MaxChannels)
        return text == QLatin1String("None");
    return false;
}

} // namespace korvalen
