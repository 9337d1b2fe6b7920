/*
 * Checks the calibration summary as LayoutSummary places it: a point count, headings, a row per
 * point, slopes set between the rows and a separator line. DialogGeometry gives the row positions,
 * Input packs short lists into a SummaryInput, and At finds a text by its exact place. The failure
 * cases show that the layout stops at the first value or slope it cannot give, writes "Error"
 * there and keeps the slopes found before it.
 */
#include "calibration/SummaryLayout.h"

#include <gtest/gtest.h>

namespace korvalen {
namespace {

// The single-electrode dialog's page: headings 420 twips down, rows 405 twips apart.
SummaryGeometry DialogGeometry()
{
    SummaryGeometry g;
    g.HeadingY = 420;
    // The first three rows start at 840, 1245 and 1650.
    for (int k = 0; k < MaxCalibPoints; ++k)
        g.RowTop[k] = 840 + 405 * k;
    g.RowHeight = 240;
    return g;
}

// Both lists need the same length, at most MaxCalibPoints, since they are copied into fixed arrays
// and the count is taken from the standards alone.
SummaryInput Input(std::initializer_list<float> standards, std::initializer_list<float> readings,
                   bool linear, const QString &heading)
{
    SummaryInput in;
    in.PointCount = static_cast<int>(standards.size());
    std::copy(standards.begin(), standards.end(), in.Standards.begin());
    std::copy(readings.begin(), readings.end(), in.Readings.begin());
    in.Linear = linear;
    in.StandardHeading = heading;
    return in;
}

// Positions are whole twips, so exact comparison is enough; null means that nothing was drawn at
// that place.
const PageText *At(const SummaryLayout &layout, int x, int y)
{
    for (const PageText &t : layout.Texts) {
        if (t.X == x && t.Y == y)
            return &t;
    }
    return nullptr;
}

QString TextAt(const SummaryLayout &layout, int x, int y)
{
    const PageText *t = At(layout, x, y);
    return t ? t->Text : QStringLiteral("<nothing>");
}

TEST(LayoutSummary, PutsValuesInTheirRowsAndSlopesBetweenThem)
{
    const SummaryGeometry g = DialogGeometry();
    const SummaryLayout page =
        LayoutSummary(Input({4, 7, 10}, {177, 0, -177}, true, QStringLiteral("pH Buffer")), g);

    EXPECT_FALSE(page.Failed);
    EXPECT_EQ(TextAt(page, 0, 0), QStringLiteral("3"));
    EXPECT_EQ(TextAt(page, 0, 420), QStringLiteral("pH Buffer"));
    EXPECT_EQ(TextAt(page, 1735, 420), QStringLiteral("mV"));
    EXPECT_EQ(TextAt(page, 2785, 420), QStringLiteral("Slopes"));
    const char *standards[] = {"4", "7", "10"};
    const char *readings[] = {"177", "0", "-177"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(TextAt(page, 0, g.RowTop[k]), QLatin1String(standards[k]));
        EXPECT_EQ(TextAt(page, 1735, g.RowTop[k]), QLatin1String(readings[k]));
    }
    // A slope stands 100 twips below the top of its segment's first row, here at 940. Its value is
    // (0 - 177) / (7 - 4) = -59, shown without decimals.
    EXPECT_EQ(TextAt(page, 2785, g.RowTop[0] + 100), QStringLiteral("-59"));
    EXPECT_EQ(TextAt(page, 2785, g.RowTop[1] + 100), QStringLiteral("-59"));
    EXPECT_EQ(At(page, 2785, g.RowTop[2] + 100), nullptr); // no segment after the last point
    EXPECT_EQ(page.GoodSegments, 2);
    EXPECT_FLOAT_EQ(page.Slopes[1], -59.0f);
    // Three points have two segments, so the third slope stays at 0.
    EXPECT_EQ(page.Slopes[2], 0.0f);

    // The etched separator spans the shown rows: white at x1 - 80, grey at x1 - 95.
    ASSERT_EQ(page.Lines.size(), 2);
    // The mV column starts at 1735, so the white line is at 1735 - 80 = 1655 and the grey one at
    // 1735 - 95 = 1640.
    EXPECT_EQ(page.Lines[0].X, 1655);
    EXPECT_EQ(page.Lines[0].Colour, QColor(255, 255, 255));
    EXPECT_EQ(page.Lines[1].X, 1640);
    EXPECT_EQ(page.Lines[1].Colour, QColor(128, 128, 128));
    EXPECT_EQ(page.Lines[1].Y0, g.RowTop[0]);
    // The line ends at the bottom of the last shown row: 1650 + 240 = 1890.
    EXPECT_EQ(page.Lines[1].Y1, g.RowTop[2] + g.RowHeight);
}

TEST(LayoutSummary, HoldsSlopesAsShown)
{
    const SummaryLayout page =
        LayoutSummary(Input({1, 10}, {0, 58.16f}, false, QStringLiteral("Concentration (ppm)")),
                      DialogGeometry());
    // From 1 to 10 is one decade, so the slope is 58.16; the layout returns it rounded to 58.2,
    // the same value it shows.
    EXPECT_FLOAT_EQ(page.Slopes[0], 58.2f);
    EXPECT_EQ(TextAt(page, 2785, 940), QStringLiteral("58.2"));
}

struct FailureCase
{
    const char *name;
    SummaryInput input;
    int errorX;
    int errorRow;  // the row whose top (+ errorDrop) holds "Error"
    int errorDrop; // 100 for a slope, 0 for a point value
    // Segments completed before the failure, which is also the index of the first slope that must
    // be 0.
    int goodSegments;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class SummaryFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(SummaryFailureTest, WritesErrorInPlaceAndLeavesTheRestUndrawn)
{
    const FailureCase &c = GetParam();
    const SummaryGeometry g = DialogGeometry();
    const SummaryLayout page = LayoutSummary(c.input, g);

    EXPECT_TRUE(page.Failed);
    const PageText *error = At(page, c.errorX, g.RowTop[c.errorRow] + c.errorDrop);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Text, QStringLiteral("Error"));
    EXPECT_EQ(error->Colour, QColor(128, 0, 0));
    // The error has to be the last text added, and the loop below makes sure that nothing stands
    // lower on the page.
    EXPECT_EQ(page.Texts.last().Text, QStringLiteral("Error"));
    for (const PageText &t : page.Texts)
        EXPECT_LE(t.Y, g.RowTop[c.errorRow] + c.errorDrop) << t.Text.toStdString();
    EXPECT_EQ(page.GoodSegments, c.goodSegments);
    for (int k = c.goodSegments; k < MaxCalibPoints - 1; ++k)
        EXPECT_EQ(page.Slopes[k], 0.0f) << k;
}

// EqualBuffers gets its first segment and fails between 7 and 7, so the error is at 1245 + 100 =
// 1345. ZeroConcentration fails on the logarithm of 0 in the first segment. The infinite standard
// fails as a value, so its error takes the place of the standard itself, without the drop of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryFailureTest,
    ::testing::Values(FailureCase{"EqualBuffers",
                                  Input({4, 7, 7, 10}, {177, 0, 1, -177}, true, "pH Buffer"), 2785,
                                  1, 100, 1},
                      FailureCase{"ZeroConcentration",
                                  Input({0, 10, 100}, {0, 30, 60}, false, "ppm"), 2785, 0, 100, 0},
                      FailureCase{"ValueThatCannotBeShown",
                                  Input({INFINITY, 10}, {0, 30}, true, "pH Buffer"), 0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace korvalen
