// Table interpolation (linear and log-linear, both directions, extrapolation, failures) and the
// per-slot conversion over a calibrated model.
#include "signal/Conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace korvalen {
namespace {

struct Table
{
    std::vector<float> X;
    std::vector<float> Y;
};

Table DefaultMatrixTable()
{
    const TempSensorMatrix m = DefaultTempMatrix();
    return {{m.TempMatrixReadings.begin(), m.TempMatrixReadings.begin() + m.TempMatrixCount},
            {m.TempMatrixTemps.begin(), m.TempMatrixTemps.begin() + m.TempMatrixCount}};
}

// A cation electrode: 59 mV per decade over 1, 10 and 100 ppm.
const Table Cation{{100, 159, 218}, {1, 10, 100}};
// A pH electrode: potentials fall as the pH rises.
const Table Ph{{177.5f, 0, -177.5f}, {4, 7, 10}};

float Interpolate(const Table &t, float x, bool linear)
{
    return InterpolateCurve(static_cast<int>(t.X.size()), t.X.data(), t.Y.data(), x, linear);
}

TEST(InterpolateCurve, Values)
{
    const Table matrix = DefaultMatrixTable();
    const struct
    {
        const char *what;
        Table table;
        float x;
        bool linear;
        float expected;
        float tolerance;
    } cases[] = {
        {"sensor at 750 between 25 and 20 degrees", matrix, 750.0f, true, 24.609665f, 0.0f},
        // Rounded to single precision step by step; one rounding at the end gives 29.010508.
        {"sensor at 700, single-precision steps", matrix, 700.0f, true, 29.010509f, 0.0f},
        {"sensor at the last point", matrix, 966.8f, true, 0.0f, 0.0f},
        {"sensor beyond the last point", matrix, 1000.0f, true, -4.56044f, 1e-4f},
        {"sensor before the first point", matrix, 100.0f, true, 95.88856f, 1e-4f},
        {"sensor at the first point", matrix, 205.5f, true, 80.0f, 0.0f},
        {"sensor at an inner point", matrix, 745.8f, true, 25.0f, 0.0f},
        {"concentration at a point", Cation, 159.0f, false, 10.0f, 0.0f},
        {"concentration half a decade in", Cation, 129.5f, false, 3.1622777f, 1e-6f},
        {"concentration below the table", Cation, 40.0f, false, 0.096172482f, 0.0f},
        // Rounded step by step (in double precision throughout it would be 2453.7512).
        {"concentration above the table", Cation, 300.0f, false, 2453.7515f, 0.0f},
        // The exponent is rounded to a single float before the power (else 33.52924).
        {"concentration on the upper segment", Cation, 190.0f, false, 33.529243f, 0.0f},
        {"concentration far below stays positive", Cation, -2000.0f, false, 0.0f, -1.0f},
        {"pH between points is linear", Ph, 88.75f, true, 5.5f, 1e-5f},
        {"pH extrapolates below zero", Ph, 600.0f, true, -3.1408453f, 1e-5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const float result = Interpolate(c.table, c.x, c.linear);
        if (c.tolerance < 0.0f)
            EXPECT_GT(result, 0.0f);
        else if (c.tolerance == 0.0f)
            EXPECT_EQ(result, c.expected);
        else
            EXPECT_NEAR(result, c.expected, c.tolerance);
    }
}

TEST(InterpolateCurve, DescendingTableMatchesTheSamePointsAscending)
{
    const Table descendingPh = Ph;
    const Table ascendingPh{{-177.5f, 0, 177.5f}, {10, 7, 4}};
    const Table descendingAnion{{218, 159, 100}, {1, 10, 100}};
    const Table ascendingAnion{{100, 159, 218}, {100, 10, 1}};
    // The two directions reach a point from opposite ends of a segment, so single-precision
    // rounding may differ in the last digits.
    for (float x : {400.0f, 177.5f, 120.0f, 0.0f, -60.0f, -177.5f, -400.0f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(Interpolate(descendingPh, x, true), Interpolate(ascendingPh, x, true), 1e-5f);
    }
    for (float x : {40.0f, 100.0f, 130.0f, 159.0f, 200.0f, 218.0f, 300.0f}) {
        SCOPED_TRACE(x);
        const float ascending = Interpolate(ascendingAnion, x, false);
        EXPECT_NEAR(Interpolate(descendingAnion, x, false), ascending, 1e-5f * ascending);
    }
}

TEST(InterpolateCurve, UnusableSegmentsGiveMinusOneOnlyWhereTheyAreUsed)
{
    const struct
    {
        const char *what;
        Table table;
        float x;
        bool linear;
        bool fails; // else the result is a normal positive value
    } cases[] = {
        {"equal mV, reading on that segment", {{100, 100, 159}, {1, 10, 100}}, 90.0f, false, true},
        {"equal mV, reading on the next segment",
         {{100, 100, 159}, {1, 10, 100}},
         130.0f,
         false,
         false},
        {"equal mV in a pH table", {{0, 177, 177}, {10, 7, 4}}, 200.0f, true, true},
        {"equal standards", {{100, 159, 218}, {10, 10, 100}}, 120.0f, false, true},
        {"equal standards, other segment", {{100, 159, 218}, {10, 10, 100}}, 200.0f, false, false},
        {"standard of zero", {{100, 159, 218}, {0, 10, 100}}, 120.0f, false, true},
        {"negative standard", {{100, 159, 218}, {-5, 10, 100}}, 120.0f, false, true},
        {"standard of zero, other segment", {{100, 159, 218}, {0, 10, 100}}, 200.0f, false, false},
        {"extrapolation beyond the float range", {{0, 1}, {1, 10}}, 100.0f, false, true},
        {"single point", {{100}, {1}}, 100.0f, false, true},
        {"no point", {{}, {}}, 100.0f, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const float result = Interpolate(c.table, c.x, c.linear);
        if (c.fails)
            EXPECT_EQ(result, ConversionError);
        else
            EXPECT_GT(result, 0.0f);
    }
}

// A single-float slope below the normal float range keeps a few bits or none, one beyond it is
// infinite: such a segment converted outside its own standards, or to its first one all along.
TEST(InterpolateCurve, SlopesOutsideTheFloatRangeStillInterpolate)
{
    const struct
    {
        const char *what;
        Table table;
        float x;
        bool linear;
        float expected;
    } cases[] = {
        {"standards 1e-7 apart over 1.84e37 mV", {{1.84e37f, 0}, {0, 1e-7f}}, 1.0f, true, 1e-7f},
        {"a 2.55e37 mV segment that gave 4% above its upper standard",
         {{2.55208008e37f, 0}, {-5.26018075e-27f, 3.81184122e-06f}},
         4.2900003e28f,
         true,
         3.81184122e-06f},
        {"a slope that underflows to 0", {{0, 1e37f}, {0, 1e-30f}}, 5e36f, true, 5e-31f},
        {"a span beyond the float range", {{-3e38f, 3e38f}, {0, 6}}, 0.0f, true, 3.0f},
        {"mV values 1e-42 apart that gave 2.8 times the upper standard",
         {{0, 1.31862185e-42f}, {1.14701815e-28f, 891.52655f}},
         1.31722056e-42f,
         false,
         826.62189f},
        {"mid-way between mV values 1e-40 apart",
         {{0, 1e-40f}, {1, 1000}},
         5e-41f,
         false,
         31.622777f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(Interpolate(c.table, c.x, c.linear), c.expected, 1e-6f * c.expected);
    }
}

class ConvertSlotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Calibrate(0, "H (pH)", Ph);
        Calibrate(1, "K", Cation);
        Calibrate(2, "Redox", Cation);
        Calibrate(3, "Na", Cation);
        model.Matrices[2].TempMatrixCount = 0;
        model.Matrices[3].TempMatrixCount = 100; // more than the matrix can hold
        averaged = {88.75f, 129.5f, 250.0f, 129.5f, 0, 0, 0, 0, 750.0f, 750.0f, 750.0f, 2000.0f};
        converted.fill(Untouched);
    }

    void Calibrate(int channel, const char *type, const Table &t)
    {
        model.Electrodes[channel].ElectrodeType = QString::fromLatin1(type);
        CalibrationRecord &c = model.Calibrations[channel];
        c.CalibPointCount = static_cast<int16_t>(t.X.size());
        std::copy(t.X.begin(), t.X.end(), c.CalibMilliVolts.begin());
        std::copy(t.Y.begin(), t.Y.end(), c.CalibStandards.begin());
    }

    static ActiveSlots Active(std::initializer_list<int> slots)
    {
        ActiveSlots a{};
        for (int s : slots)
            a[s] = true;
        return a;
    }

    static constexpr float Untouched = -42.0f;
    Model model;
    SlotValues averaged{};
    SlotValues converted{};
};

TEST_F(ConvertSlotsTest, ConvertsActiveSlotsThroughTheirTables)
{
    ConvertSlots(model, Active({0, 1, 2, 8, 10, 11}), averaged, converted);

    EXPECT_NEAR(converted[0], 5.5f, 1e-5f);        // pH: linear
    EXPECT_NEAR(converted[1], 3.1622777f, 1e-6f);  // concentration: log-linear
    EXPECT_EQ(converted[2], 1.0f);                 // Redox, whatever its table holds
    EXPECT_NEAR(converted[8], 24.60966f, 1e-4f);   // sensor 1, default matrix
    EXPECT_EQ(converted[10], ConversionError);     // sensor 3 has no points
    const TempSensorMatrix &m = model.Matrices[3]; // sensor 4 reads no further than 16 points
    EXPECT_EQ(converted[11], InterpolateCurve(MaxMatrixPoints, m.TempMatrixReadings.data(),
                                              m.TempMatrixTemps.data(), averaged[11], true));
    for (int slot : {3, 4, 5, 6, 7, 9})
        EXPECT_EQ(converted[slot], Untouched) << "inactive slot " << slot;
}

TEST_F(ConvertSlotsTest, DamagedPointCountGivesMinusOne)
{
    model.Calibrations[1].CalibPointCount = -3;
    ConvertSlots(model, Active({1}), averaged, converted);
    EXPECT_EQ(converted[1], ConversionError);
}

TEST_F(ConvertSlotsTest, LinearTableModeFollowsTheLastElectrodeSlotConverted)
{
    const struct
    {
        std::initializer_list<int> active;
        int16_t mode;
    } cases[] = {
        {{0}, -1},       // pH
        {{1}, 0},        // concentration
        {{0, 1}, 0},     // the later slot decides
        {{2}, 7},        // Redox is not converted through a table
        {{8, 9, 10}, 7}, // sensors leave it alone
    };
    for (const auto &c : cases) {
        model.LinearTableMode = 7;
        ConvertSlots(model, Active(c.active), averaged, converted);
        EXPECT_EQ(model.LinearTableMode, c.mode);
    }
}

} // namespace
} // namespace korvalen
