/*
 * Checks the slope between neighbouring calibration points, in millivolts per unit of the standard
 * when linear and per decade of it otherwise. SegmentSlope is tested for the rounded value and for
 * an empty result on unusable points, ExactSegmentSlope for the value before rounding.
 * RecomputeSlopes fills a whole record segment by segment, so one unusable segment affects those
 * after it.
 */
#include "signal/Slopes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvalen {
namespace {

struct SlopeCase
{
    const char *name;
    bool linear;
    // Linear: (0 - 177) / (7 - 4) = -59. Otherwise the divisor is log10(s1 / s0), so 10 to 39.6 mV
    // over standards 1 to 10 gives 29.6.
    float s0, mv0, s1, mv1;
    // 58.16 is held to one decimal as 58.2, while 0.0041234 keeps three significant digits, since
    // one decimal would leave 0.
    float shown; // the held, rounded slope
};

// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// raw bytes.
void PrintTo(const SlopeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SegmentSlopeTest : public ::testing::TestWithParam<SlopeCase>
{
};

TEST_P(SegmentSlopeTest, GivesTheSlopeHeldAsShown)
{
    const SlopeCase &c = GetParam();
    const auto slope = SegmentSlope(c.linear, c.s0, c.mv0, c.s1, c.mv1);
    ASSERT_TRUE(slope.has_value());
    EXPECT_FLOAT_EQ(*slope, c.shown);
}

// Standards 1 and 10 ppm of Ca are 2.4951e-5 and 2.4951e-4 mol/l: a decade either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentSlopeTest,
    ::testing::Values(SlopeCase{"PhBuffers4To7", true, 4, 177, 7, 0, -59.0f},
                      SlopeCase{"PhBuffers7To10", true, 7, 0, 10, -177, -59.0f},
                      SlopeCase{"PpmDecade", false, 1, 10, 10, 39.6f, 29.6f},
                      SlopeCase{"PpmSecondDecade", false, 10, 39.6f, 100, 69.2f, 29.6f},
                      SlopeCase{"MolPerLitreDecade", false, 1.0f / 40078.0f, 10, 10.0f / 40078.0f,
                                39.6f, 29.6f},
                      SlopeCase{"AnionRunsDown", false, 1, 100, 10, 41, -59.0f},
                      SlopeCase{"RoundedToOneDecimal", false, 1, 0, 10, 58.16f, 58.2f},
                      SlopeCase{"SmallSlopeToThreeDigits", true, 0, 0, 1, 0.0041234f, 0.00412f}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SegmentSlope, FailsWhereTheArithmeticCannot)
{
    EXPECT_FALSE(SegmentSlope(true, 7, 0, 7, 10));             // equal buffers
    EXPECT_FALSE(SegmentSlope(false, 10, 0, 10, 10));          // equal concentrations
    EXPECT_FALSE(SegmentSlope(false, 0, 0, 10, 59));           // log of 0
    EXPECT_FALSE(SegmentSlope(false, 1, 0, -10, 59));          // log of a negative concentration
    EXPECT_FALSE(SegmentSlope(true, 1, 0, 1.0000001f, 3e38f)); // beyond a single float
    // Dividing by an infinite span would give 0, a finite number, yet the result must still be
    // empty.
    EXPECT_FALSE(SegmentSlope(true, 1, 0, INFINITY, 3));
}

TEST(ExactSegmentSlope, KeepsTheComputedValue)
{
    const auto slope = ExactSegmentSlope(false, 1, 0, 10, 58.16f);
    ASSERT_TRUE(slope.has_value());
    // The tolerance is far below the 0.04 that rounding to 58.2 would add.
    EXPECT_NEAR(*slope, 58.16, 1e-5);
}

TEST(RecomputeSlopes, StopsAtTheFirstFailureAndClearsTheRest)
{
    CalibrationRecord c;
    c.CalibPointCount = 4;
    c.CalibStandards = {1, 10, 10, 100};
    c.CalibMilliVolts = {0, 29.6f, 30, 60};
    c.CalibSlopes = {9, 9, 9, 9, 9}; // left over from an older calibration
    // Segment 0 gives 29.6 and segment 1 has equal standards, so the count is 1. Segment 2, from
    // 10 to 100, could be computed but must still read 0, as must the unused entries that held 9.
    EXPECT_EQ(RecomputeSlopes(c, false), 1);
    EXPECT_FLOAT_EQ(c.CalibSlopes[0], 29.6f);
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(c.CalibSlopes[k], 0.0f) << k;
}

} // namespace
} // namespace korvalen
