// The channel and data-type selector without its widgets: which data types the file offers,
// which channel (or, for degrees C, sensor) boxes show, are enabled and checked, the rule that
// one box always stays checked, and what "&Apply" writes into the report state.
#pragma once

#include "report/ReportState.h"

#include <QString>

#include <array>

namespace korvalen::report {

struct SelectorBox
{
    bool Visible = false;
    bool Enabled = false;
    bool Checked = false;
};

class SelectorRules
{
public:
    SelectorRules(ReportState &state, int channelCount);

    // Sets the selector up from the report state: the types on offer, the boxes of the
    // variant's channels, and the report's current type and choice.
    void Open();
    // An option chosen (by the user, or by Open): the boxes for that type, all eligible ones
    // checked (while opening: those the report has chosen).
    void ChangeType(int type);
    // Box `index` (0-based) was clicked to `checked`. Returns the state the box must show:
    // unchecking the last checked box checks it again.
    bool BoxClicked(int index, bool checked);

    enum class ApplyResult { Applied, Refused };
    // Writes the choice into the report state, unless `numPoints` × checked boxes reaches
    // the point limit. The caller shows the message or redraws the graph.
    ApplyResult Apply(int numPoints);

    // Displayed state.
    std::array<bool, 5> Offered{}; // by data type
    std::array<SelectorBox, MaxChannels> Boxes{};
    QString ChannelsLabel = QStringLiteral("Channels:");
    int ChosenType = -1;
    int CheckedCount = 0;
    QString UnitText = QStringLiteral("mV");
    bool ApplyEnabled = false;

private:
    bool Eligible(int channel, int type) const;

    ReportState &state_;
    int channelCount_;
    bool opening_ = false; // the type change keeps the report's current choice
};

} // namespace korvalen::report
