/*
 * Works out from the channel kinds and sensors which types and boxes can be chosen, and holds the
 * pending choice apart from the report state until Apply writes it. Open comes first and picks the
 * type through ChangeType, which sets up the boxes; BoxClicked then alters one box at a time.
 * CheckedCount is kept in step throughout, since the last-box rule and the point limit both depend
 * on it.
 */
#include "report/SelectorRules.h"

#include "common/FlagGuard.h"
#include "report/GraphModel.h"

#include <algorithm>

namespace korvalen::report {

// The clamp keeps later indexes inside the eight-channel arrays: 0 becomes 1 and 12 becomes 8.
SelectorRules::SelectorRules(ReportState &state, int channelCount)
    : state_(state)
    , channelCount_(std::clamp(channelCount, 1, 8))
{
}

bool SelectorRules::Eligible(int channel, int type) const
{
    const ChannelKind kind = state_.ChanKind[static_cast<size_t>(channel)];
    switch (type) {
    case TypeMilliVolts:
        return kind != ChannelKind::None;
    case TypePH:
        return kind == ChannelKind::PH;
    // Serves ppm and mol per litre; ChangeType handles temperature by sensor and does not ask
    // here.
    default:
        return kind == ChannelKind::Ion;
    }
}

void SelectorRules::Open()
{
    Offered = {true, false, false, false, false};
    for (int i = 0; i < channelCount_; ++i) {
        const ChannelKind kind = state_.ChanKind[static_cast<size_t>(i)];
        Offered[TypePH] = Offered[TypePH] || kind == ChannelKind::PH;
        Offered[TypePpm] = Offered[TypePpm] || kind == ChannelKind::Ion;
        Offered[TypeTemperature] =
            Offered[TypeTemperature] ||
            (kind != ChannelKind::None && state_.ChanTempSensor[size_t(i)] != 0);
    }
    Offered[TypeMolPerLitre] = Offered[TypePpm];
    for (int i = 0; i < MaxChannels; ++i)
        Boxes[static_cast<size_t>(i)].Visible = i < channelCount_;
    // No valid type equals -1, so ChangeType does its work even when the report's type is the one
    // chosen before.
    ChosenType = -1;
    {
        // While this flag is set, ChangeType takes the checks from ChanSelected instead of
        // checking every eligible box.
        FlagGuard opening(opening_);
        ChangeType(std::clamp<int>(state_.DataType, TypeMilliVolts, TypeTemperature));
    }
    // ChangeType has just enabled it, but nothing differs from the report state yet.
    ApplyEnabled = false;
}

void SelectorRules::ChangeType(int type)
{
    if (type == ChosenType || type < TypeMilliVolts || type > TypeTemperature)
        return;
    ApplyEnabled = true;
    // Brings back the boxes that the sensor view hid: with six channels, indexes 4 and 5.
    if (ChosenType == TypeTemperature) {
        ChannelsLabel = QStringLiteral("Channels:");
        for (int i = 4; i < channelCount_; ++i)
            Boxes[static_cast<size_t>(i)].Visible = true;
    }
    CheckedCount = 0;
    if (type == TypeTemperature) {
        ChannelsLabel = QStringLiteral("Temp. Sensors");
        // Only a sensor beside an electrode has readings in the records.
        std::array<bool, 5> inUse{};
        // Several channels may share a sensor. If channels 0 and 2 both name sensor 2, only
        // inUse[2] is set, and of the boxes only index 1 is enabled.
        for (int i = 0; i < MaxChannels; ++i) {
            const int d = state_.ChanTempSensor[static_cast<size_t>(i)];
            if (d >= 1 && d <= 4 && state_.ChanKind[static_cast<size_t>(i)] != ChannelKind::None)
                inUse[static_cast<size_t>(d)] = true;
        }
        for (int b = 0; b < MaxChannels; ++b) {
            SelectorBox &box = Boxes[static_cast<size_t>(b)];
            if (b >= 4) {
                box.Visible = false;
                continue;
            }
            box.Enabled = inUse[static_cast<size_t>(b + 1)];
            box.Checked =
                box.Enabled && (!opening_ || state_.ChanSelected[static_cast<size_t>(b + 1)]);
            CheckedCount += box.Checked ? 1 : 0;
        }
    } else {
        for (int i = 0; i < channelCount_; ++i) {
            SelectorBox &box = Boxes[static_cast<size_t>(i)];
            box.Enabled = Eligible(i, type);
            box.Checked =
                box.Enabled && (!opening_ || state_.ChanSelected[static_cast<size_t>(i + 1)]);
            CheckedCount += box.Checked ? 1 : 0;
        }
    }
    UnitText = UnitOfDataType(type);
    ChosenType = type;
}

bool SelectorRules::BoxClicked(int index, bool checked)
{
    SelectorBox &box = Boxes[static_cast<size_t>(std::clamp(index, 0, 7))];
    if (checked == box.Checked)
        return checked;
    box.Checked = checked;
    // Unchecking the sole checked box brings the count to 0, so the box and the count go back to
    // checked and 1, and ApplyEnabled keeps its value.
    CheckedCount += checked ? 1 : -1;
    if (CheckedCount <= 0) {
        box.Checked = true;
        CheckedCount = 1;
        return true;
    }
    ApplyEnabled = true;
    return checked;
}

SelectorRules::ApplyResult SelectorRules::Apply(int numPoints)
{
    // Tested before the first write, so a refusal leaves the report state untouched.
    if (SelectionRefused(numPoints, CheckedCount))
        return ApplyResult::Refused;
    // ChanSelected serves channels and sensors alike, numbered from 1; a sensor choice writes
    // entries 1 to 4 and leaves the rest alone.
    const int boxes = ChosenType == TypeTemperature ? 4 : channelCount_;
    for (int i = 0; i < boxes; ++i)
        state_.ChanSelected[static_cast<size_t>(i + 1)] = Boxes[static_cast<size_t>(i)].Checked;
    state_.DataType = static_cast<int16_t>(ChosenType);
    ApplyEnabled = false;
    return ApplyResult::Applied;
}

} // namespace korvalen::report
