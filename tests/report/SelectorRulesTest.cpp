// The selector's rules: the types a file offers, the boxes each type shows, the last box that
// stays checked, reopening, and the point limit of "&Apply".
#include "report/SelectorRules.h"
#include "GraphTestFile.h"
#include "report/GraphModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvalen::report {
namespace {

using test::TestChannel;
using test::TestChannels;

// One character per box 1..8: 'x' checked, 'o' enabled and unchecked, '-' disabled,
// '.' hidden.
std::string BoxesOf(const SelectorRules &rules)
{
    std::string text;
    // The order of the checks matters: a hidden box gives '.' whatever its other flags, and a
    // checked one gives 'x' whether or not it is enabled.
    for (const SelectorBox &b : rules.Boxes)
        text += !b.Visible ? '.' : b.Checked ? 'x' : b.Enabled ? 'o' : '-';
    return text;
}

// Names the offered types in the order of their numbers, joined by single spaces: types 0 and 1
// give "mV pH".
std::string OfferedOf(const SelectorRules &rules)
{
    static const char *names[] = {"mV", "pH", "ppm", "mol/l", "C"};
    std::string text;
    for (int t = 0; t < 5; ++t) {
        if (rules.Offered[static_cast<size_t>(t)])
            text += (text.empty() ? "" : " ") + std::string(names[t]);
    }
    return text;
}

// The entries fill the channels from channel 1 on and the rest keep their zero values. The list
// must not be longer than TestChannels holds.
TestChannels Channels(std::initializer_list<TestChannel> list)
{
    TestChannels c{};
    size_t i = 0;
    for (const TestChannel &t : list)
        c[i++] = t;
    return c;
}

TEST(SelectorRules, TypesOnOfferAndTheBoxesOfEachType)
{
    const TestChannel redox{ChannelKind::Redox, 0}, ph1{ChannelKind::PH, 1},
        ph3{ChannelKind::PH, 3}, ion{ChannelKind::Ion, 0}, none{ChannelKind::None, 2};
    const struct
    {
        const char *name;
        int channelCount;
        TestChannels channels;
        // A negative number means a detour: -4 goes to degrees C and then back to mV, to show that
        // the boxes hidden on the way come back.
        int type; // chosen after opening
        const char *offered;
        const char *boxes;
        const char *label;
    } cases[] = {
        {"only Redox electrodes: mV alone", 8, Channels({redox, redox}), 0, "mV", "xx------",
         "Channels:"},
        {"pH on channels 1 and 3", 8, Channels({ph1, ion, ph3, redox}), 1, "mV pH ppm mol/l C",
         "x-x-----", "Channels:"},
        {"ppm on the ion channel", 8, Channels({ph1, ion, ph3, redox}), 2, "mV pH ppm mol/l C",
         "-x------", "Channels:"},
        // Sensor 2 is named only by a channel without electrode: it has no readings.
        {"degrees C with sensors 1 and 3", 8, Channels({ph1, ion, ph3, none}), 4,
         "mV pH ppm mol/l C", "x-x-....", "Temp. Sensors"},
        {"4 channels: boxes 5..8 never show", 4, Channels({ph1, ion, ph3, redox, ion, ion}), 0,
         "mV pH ppm mol/l C", "xxxx....", "Channels:"},
        {"4 channels, degrees C", 4, Channels({ph1, ion, ph3, redox, ion, ion}), 4,
         "mV pH ppm mol/l C", "x-x-....", "Temp. Sensors"},
        {"4 channels, back from degrees C", 4, Channels({ph1, ion, ph3, redox, ion, ion}), -4,
         "mV pH ppm mol/l C", "xxxx....", "Channels:"},
        {"8 channels, back from degrees C", 8, Channels({ph1, ion, ph3, redox, ion, ion}), -4,
         "mV pH ppm mol/l C", "xxxxxx--", "Channels:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportState state = test::LoadedState(c.channels, c.channelCount, 0);
        SelectorRules rules(state, c.channelCount);
        rules.Open();
        // Opening takes over the type of the report, mV in a freshly loaded state, and leaves
        // nothing to apply.
        EXPECT_EQ(rules.ChosenType, TypeMilliVolts);
        EXPECT_FALSE(rules.ApplyEnabled);
        if (c.type < 0) {
            rules.ChangeType(-c.type);
            rules.ChangeType(TypeMilliVolts);
        } else {
            rules.ChangeType(c.type);
        }
        EXPECT_EQ(OfferedOf(rules), c.offered);
        EXPECT_EQ(BoxesOf(rules), c.boxes);
        EXPECT_EQ(rules.ChannelsLabel, QString::fromLatin1(c.label));
        // The count is checked against the 'x' marks, so the expected text needs its full eight
        // characters; "x-x-...." gives 2.
        EXPECT_EQ(rules.CheckedCount, static_cast<int>(std::count(c.boxes, c.boxes + 8, 'x')));
    }
}

TEST(SelectorRules, OneBoxStaysCheckedAndApplyWritesTheChoice)
{
    const TestChannel ph{ChannelKind::PH, 1}, ion{ChannelKind::Ion, 2};
    ReportState state = test::LoadedState(Channels({ph, ion, ph, ion}), 4, 0);
    SelectorRules rules(state, 4);
    rules.Open();
    rules.ChangeType(TypePH);
    // The result tells whether the rules overruled the click. With boxes 1 and 3 checked, the
    // first may go; unchecking box 3 would leave none, so it is put back and the call returns
    // true.
    EXPECT_FALSE(rules.BoxClicked(0, false));
    EXPECT_TRUE(rules.BoxClicked(2, false)) << "the last checked box is checked again";
    EXPECT_EQ(BoxesOf(rules), "o-x-....");
    EXPECT_EQ(rules.CheckedCount, 1);

    // One channel of 50 points is well under the limit. Applying writes type and channels into the
    // state and clears the pending change.
    ASSERT_EQ(rules.Apply(50), SelectorRules::ApplyResult::Applied);
    EXPECT_EQ(state.DataType, TypePH);
    EXPECT_EQ(rules.UnitText, QStringLiteral("pH"));
    EXPECT_FALSE(rules.ApplyEnabled);
    // Entry 0 belongs to no channel, so box index 2 appears as entry 3.
    const std::array<bool, 9> chosen{false, false, false, true, false, false, false, false, false};
    EXPECT_EQ(state.ChanSelected, chosen);

    // Reopened, the selector shows the report's choice for its type, not every pH channel.
    SelectorRules again(state, 4);
    // A new object can know the earlier choice just through the state, which is what carries it
    // from one opening to the next.
    again.Open();
    EXPECT_EQ(again.ChosenType, TypePH);
    EXPECT_EQ(BoxesOf(again), "o-x-....");
    // A type chosen by the user checks every eligible channel.
    again.ChangeType(TypeMilliVolts);
    EXPECT_EQ(BoxesOf(again), "xxxx....");
}

TEST(SelectorRules, ApplyRefusesTheFifteenHundredthPoint)
{
    const TestChannel ion{ChannelKind::Ion, 1};
    ReportState state = test::LoadedState(Channels({ion, ion, ion, ion, ion, ion}), 8, 0);
    // Six channels could be chosen; taking out channel 6 beforehand makes the selector open with
    // five boxes checked.
    state.ChanSelected[6] = false;
    SelectorRules rules(state, 8);
    rules.Open();
    ASSERT_EQ(rules.CheckedCount, 5);
    rules.BoxClicked(5, true); // Apply enabled: a change to apply
    rules.BoxClicked(5, false);
    // Full view of 300 records: 300 × 5 = 1,500 points are refused and nothing changes.
    EXPECT_EQ(rules.Apply(300), SelectorRules::ApplyResult::Refused);
    // After a refusal the choice stays pending and can be corrected: without box 5 it is 300 × 4 =
    // 1,200 points, which pass.
    EXPECT_TRUE(rules.ApplyEnabled);
    EXPECT_FALSE(state.ChanSelected[6]);
    rules.BoxClicked(4, false);
    EXPECT_EQ(rules.Apply(300), SelectorRules::ApplyResult::Applied);
    EXPECT_FALSE(state.ChanSelected[5]);
    // 299 × 5 = 1,495 is the largest product with five channels that passes, as 300 × 5 reaches
    // the limit exactly.
    EXPECT_FALSE(SelectionRefused(299, 5));
}

} // namespace
} // namespace korvalen::report
