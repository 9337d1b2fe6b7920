/*
 * Checks the rules of a simultaneous calibration without opening a dialog: which channels may be
 * calibrated together, when a ticked channel clashes with the others, and how points taken in any
 * order become a stored calibration. WithTypes builds a model from a list of electrode types, and
 * Flags turns channel numbers into the flag set the rules return or take. Channels count from 0
 * throughout.
 */
#include "calibration/SimultRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvalen {
namespace {

// The first type goes to channel 0, the next to channel 1 and so on; channels past the end of the
// list keep the model's defaults. The list must not be longer than the model's electrodes.
Model WithTypes(const std::vector<const char *> &types)
{
    Model model;
    int i = 0;
    for (const char *type : types)
        model.Electrodes[i++].ElectrodeType = QString::fromUtf8(type);
    return model;
}

ChannelFlags Flags(const std::vector<int> &channels)
{
    // The braces start every flag at false, so only the listed channels are set.
    ChannelFlags flags{};
    for (int c : channels)
        flags[c] = true;
    return flags;
}

struct ChoiceCase
{
    const char *name;
    std::vector<const char *> types;
    int channelCount;
    std::vector<int> enabled;
    std::vector<int> ticked;
};

void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class SimultChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

// Enabled takes every channel whose type occurs at least twice among the first channelCount
// channels; Ticked repeats that set only if it is a single type.
TEST_P(SimultChoiceTest, EnablesChannelsThatShareATypeAndTicksASingleGroup)
{
    const ChoiceCase &c = GetParam();
    const SimultChoice choice = FindSimultChoice(WithTypes(c.types), c.channelCount);
    EXPECT_EQ(choice.Enabled, Flags(c.enabled));
    EXPECT_EQ(choice.Ticked, Flags(c.ticked));
}

// The last two cases belong together: a partner on channel 4 or above counts with eight channels,
// but with four it is ignored and leaves the Na on channel 0 alone. "None" and "Redox" do not pair
// even when repeated.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimultChoiceTest,
    ::testing::Values(
        ChoiceCase{"OnePairAmongOthers", {"Ca", "K", "Ca", "None"}, 4, {0, 2}, {0, 2}},
        ChoiceCase{"TwoPairsTickNothing", {"Ca", "Ca", "K", "K"}, 4, {0, 1, 2, 3}, {}},
        ChoiceCase{"ThreeOfOneType", {"NO3", "NO3", "None", "NO3"}, 4, {0, 1, 3}, {0, 1, 3}},
        ChoiceCase{"RedoxNeverPairs", {"Redox", "Redox", "None", "None"}, 4, {}, {}},
        ChoiceCase{"PhElectrodesPair", {"H (pH)", "K", "H (pH)", "None"}, 4, {0, 2}, {0, 2}},
        ChoiceCase{"NoneNeverPairs", {"None", "None", "Ca", "K"}, 4, {}, {}},
        ChoiceCase{"EightChannelsReachTheLastOnes",
                   {"None", "None", "None", "None", "Na", "None", "None", "Na"},
                   8,
                   {4, 7},
                   {4, 7}},
        ChoiceCase{"ChannelsBeyondTheVariantIgnored",
                   {"Na", "None", "None", "None", "Na", "None", "None", "None"},
                   4,
                   {},
                   {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SimultChoice, ShowsTheDatePartOfCalibratedChannelsOfAnEligibleType)
{
    Model model = WithTypes({"Ca", "Ca", "K", "Redox"});
    model.Calibrations[0].CalibPointCount = 3;
    model.Calibrations[0].CalibDate = QStringLiteral("14:05:09 21.Jan.2026");
    // The date depends on the type and on a stored calibration, not on a partner, so the single K
    // channel shows its date as well.
    model.Calibrations[2].CalibPointCount = 2; // a type that could pair, though none does
    model.Calibrations[2].CalibDate = QStringLiteral("08:00:00 02.Jan.2026");
    model.Calibrations[3].CalibPointCount = 2;
    model.Calibrations[3].CalibDate = QStringLiteral("08:00:00 03.Jan.2026");
    const SimultChoice choice = FindSimultChoice(model, 4);
    EXPECT_EQ(choice.DateText[0], QStringLiteral("21.Jan.2026"));
    EXPECT_EQ(choice.DateText[1], QStringLiteral("None")); // not calibrated
    EXPECT_EQ(choice.DateText[2], QStringLiteral("02.Jan.2026"));
    EXPECT_EQ(choice.DateText[3], QStringLiteral("None")); // Redox never takes part
}

TEST(SimultChoice, RefusesAChannelOfAnotherTypeInTheSelection)
{
    const Model model = WithTypes({"Ca", "Ca", "K", "K"});
    // The last argument is the channel just ticked, already part of the flags. It is held against
    // the other chosen channels, so a channel alone in the selection cannot differ.
    EXPECT_TRUE(DiffersFromSelection(model, Flags({0, 2}), 2));
    EXPECT_FALSE(DiffersFromSelection(model, Flags({0, 1}), 1));
    EXPECT_FALSE(DiffersFromSelection(model, Flags({2}), 2));
}

TEST(SimultCalibration, SortsEachChannelsPointsAndKeepsSlopesUnrounded)
{
    // The points come in as 100, 1, 10. Sorting has to carry the readings along, or the slopes
    // would join the wrong pairs.
    const StoredCalibration c = SimultCalibration(3, {100, 1, 10}, {70.05f, 11.0f, 40.5f}, false,
                                                  UnitPpm, QStringLiteral("09:07:03 05.Mar.2026"));
    EXPECT_EQ(c.Count, 3);
    EXPECT_EQ(c.Standards[0], 1.0f);
    EXPECT_EQ(c.Standards[2], 100.0f);
    EXPECT_EQ(c.Readings[0], 11.0f);
    EXPECT_EQ(c.Readings[1], 40.5f);
    EXPECT_EQ(c.Readings[2], 70.05f);
    EXPECT_NEAR(c.Slopes[0], 29.5, 1e-4);  // not 29.5 by rounding: 40.5 - 11.0 over a decade
    EXPECT_NEAR(c.Slopes[1], 29.55, 1e-4); // the summary would hold 29.6
    EXPECT_EQ(c.Unit, UnitPpm);
}

TEST(SimultCalibration, EqualStandardsLeaveNoStaleSlope)
{
    // The linear case divides by the difference of the standards: (0 - 177) / (7 - 4) = -59.
    // Between 7 and 7 that difference is 0, so the slope stays at 0.
    const StoredCalibration c =
        SimultCalibration(3, {4, 7, 7}, {177, 0, 2}, true, UnitPpm, QString());
    EXPECT_NEAR(c.Slopes[0], -59.0, 1e-4);
    EXPECT_EQ(c.Slopes[1], 0.0f);
}

TEST(SimultCalibration, StandardsOfAnIonCalibrationMustBePositive)
{
    // Ion slopes use the logarithm of the standard, which needs a value above 0; the check covers
    // only the points within the count.
    EXPECT_TRUE(StandardsUsable(3, {1, 10, 100}));
    EXPECT_FALSE(StandardsUsable(3, {1, 0, 100}));
    EXPECT_FALSE(StandardsUsable(2, {-1, 10}));
    EXPECT_TRUE(StandardsUsable(2, {1, 10, 0})); // points beyond the count do not matter
}

} // namespace
} // namespace korvalen
