/*
 * Checks where LayoutPrintout puts the texts and rules of a printed calibration, and how
 * FitPrintout narrows the columns and then shrinks the font for a smaller page. Expected places
 * are written as character columns and line numbers, which Column and Line turn into twips under
 * the round metrics. CaInput supplies the same three-point calibration throughout, and the tests
 * vary the unit, the electrode type or the page width. The fitting test passes RoundFont in place
 * of fixed metrics, so its results do not depend on an installed font.
 */
#include "calibration/PrintLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvalen {
namespace {

// Round metrics: lines 300 twips apart, character cells 120 twips wide.
constexpr PrintMetrics Metrics{300.0, 360.0, 2400.0};
constexpr double PageWidth = 11000.0;
constexpr double PaperWidth = 11900.0;

// Columns count from 1: column 1 is x = 0 and column 30 is 29 * 120 = 3480 twips.
double Column(int n)
{
    return (n - 1) * 120.0;
}
double Line(int n)
{
    return n * 300.0;
}

// Compares doubles exactly, which works because the round metrics give whole numbers; a text even
// slightly off its place counts as missing. The result points into layout.Texts, so the layout
// must outlive it.
const PrintText *Find(const PrintLayout &layout, double x, double y)
{
    for (const PrintText &t : layout.Texts) {
        if (t.X == x && t.Y == y)
            return &t;
    }
    return nullptr;
}

// A missing text becomes a marker string, so a failed comparison prints it and the test carries on
// instead of dereferencing null.
QString TextAt(const PrintLayout &layout, int column, int line)
{
    const PrintText *t = Find(layout, Column(column), Line(line));
    return t ? t->Text : QStringLiteral("<nothing>");
}

PrintInput CaInput(float unit)
{
    PrintInput in;
    in.ElectrodeType = QStringLiteral("Ca");
    // Channels count from 0 here, so 2 is printed as "Channel 3".
    in.Channel = 2;
    in.Calibration.CalibDate = QStringLiteral("10:11:12 01.Feb.2026");
    in.Calibration.CalibPointCount = 3;
    in.Calibration.CalibUnit = unit;
    in.Calibration.CalibStandards = {1, 10, 100};
    in.Calibration.CalibMilliVolts = {10, 39.6f, 69.2f};
    // Three points make two segments, each one decade wide: 39.6 - 10 = 29.6 and 69.2 - 39.6 =
    // 29.6.
    in.Calibration.CalibSlopes = {29.6f, 29.6f};
    return in;
}

TEST(LayoutPrintout, PlacesTitleDetailsAndRulesOnTheirLines)
{
    const PrintLayout page = LayoutPrintout(CaInput(0), Metrics, PageWidth, PaperWidth);

    const PrintText &title = page.Texts.first();
    EXPECT_EQ(title.Text, QStringLiteral("Calibration Summary"));
    EXPECT_DOUBLE_EQ(title.X, (PageWidth - 360.0 - 2400.0) / 2.0);
    EXPECT_DOUBLE_EQ(title.Y, Line(2));
    EXPECT_TRUE(title.Bold);

    ASSERT_EQ(page.Rules.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(page.Rules[i].Y, Line(i == 0 ? 3 : 7));
        EXPECT_DOUBLE_EQ(page.Rules[i].X0, 0.0);
        // 11900 - 2 * 360 = 11180 would pass the printable edge, so the rule stops at 11000 + 10 =
        // 11010.
        EXPECT_DOUBLE_EQ(page.Rules[i].X1, PageWidth + 10.0); // the sheet less 2 "ABC", kept
                                                              // on the printable area
        EXPECT_EQ(page.Rules[i].Width, 3);
    }

    EXPECT_EQ(TextAt(page, 5, 4), QStringLiteral("Electrode Type      :"));
    EXPECT_EQ(TextAt(page, 30, 4), QStringLiteral("Ca"));
    EXPECT_EQ(TextAt(page, 5, 5), QStringLiteral("Located Channel    :"));
    EXPECT_EQ(TextAt(page, 30, 5), QStringLiteral("Channel 3"));
    EXPECT_EQ(TextAt(page, 5, 6), QStringLiteral("Last Calib. Date    :"));
    EXPECT_EQ(TextAt(page, 30, 6), QStringLiteral("10:11:12 01.Feb.2026"));
    EXPECT_EQ(TextAt(page, 5, 8), QStringLiteral("Calibration Points :"));
    EXPECT_EQ(TextAt(page, 30, 8), QStringLiteral("3"));
}

TEST(LayoutPrintout, ListsThePointsWithTheSlopeOfTheSegmentEndingThere)
{
    const PrintLayout page = LayoutPrintout(CaInput(0), Metrics, PageWidth, PaperWidth);
    const char *standards[] = {"1", "10", "100"};
    const char *readings[] = {"10", "39.6", "69.2"};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(TextAt(page, 10, 10 + i), QString::number(i));
        EXPECT_EQ(TextAt(page, 35, 10 + i), QLatin1String(standards[i - 1]));
        EXPECT_EQ(TextAt(page, 65, 10 + i), QLatin1String(readings[i - 1]));
        EXPECT_FALSE(Find(page, Column(10), Line(10 + i))->Bold);
    }
    // No segment ends at the first point, so its slope cell stays empty; the slope from point 1 to
    // point 2 stands in the row of point 2.
    EXPECT_EQ(Find(page, Column(88), Line(11)), nullptr);
    EXPECT_EQ(TextAt(page, 88, 12), QStringLiteral("29.6"));
    EXPECT_EQ(TextAt(page, 88, 13), QStringLiteral("29.6"));
    EXPECT_EQ(Find(page, Column(10), Line(14)), nullptr);
}

struct HeadingCase
{
    const char *name;
    const char *type;
    float unit;
    const char *label;
    const char *standards;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const HeadingCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintHeadingTest : public ::testing::TestWithParam<HeadingCase>
{
};

// The unit chooses between the two concentration headings only for an ion; the pH case has the
// same unit 0 as the ppm case, yet gets its own label and heading.
TEST_P(PrintHeadingTest, HeadsTheTableForTheElectrodeAndUnit)
{
    const HeadingCase &c = GetParam();
    PrintInput in = CaInput(c.unit);
    in.ElectrodeType = QLatin1String(c.type);
    const PrintLayout page = LayoutPrintout(in, Metrics, PageWidth, PaperWidth);
    EXPECT_EQ(TextAt(page, 5, 10), QLatin1String(c.label));
    EXPECT_EQ(TextAt(page, 30, 10), QLatin1String(c.standards));
    EXPECT_EQ(TextAt(page, 60, 10), QStringLiteral("mV"));
    EXPECT_EQ(TextAt(page, 80, 10), QStringLiteral("Slope"));
    EXPECT_TRUE(Find(page, Column(5), Line(10))->Bold);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintHeadingTest,
    ::testing::Values(HeadingCase{"Ppm", "Ca", 0, "Standards:", "Concentration(ppm)"},
                      HeadingCase{"MolPerLitre", "Ca", 1, "Standards:", "Concentration (mol/l)"},
                      HeadingCase{"PhElectrode", "H (pH)", 0, "Calibration Point:", "pH Buffer"}),
    [](const auto &info) { return std::string(info.param.name); });

// The round metrics at any size: everything scales with it, a character is 120 twips at 12 pt.
PrintFontSize RoundFont(double pointSize)
{
    // At 9.75 pt k is 0.8125, so a character is 97.5 twips wide.
    const double k = pointSize / 12.0;
    // The width depends on the character count alone and ignores bold. k is captured by value
    // because the function outlives this call.
    return {PrintMetrics{300.0 * k, 360.0 * k, 2400.0 * k},
            [k](const QString &text, bool) { return text.size() * 120.0 * k; }};
}

TEST(FitPrintout, KeepsEveryTextOnThePageAndTheTextsOfALineApart)
{
    // The cell follows from the last column: the four characters of "29.6" take 480 twips at 12
    // pt, and the 87 cells before column 88 share the rest. On 8000 twips at 12 pt, 25 cells give
    // about 2164 twips for a label of 21 * 120 = 2520; at 9.75 pt they give about 2190 for 2047.5.
    const struct
    {
        const char *name;
        double pageWidth;
        double pointSize;
        double cell; // of a character column
    } cases[] = {
        {"wide enough", 20000.0, 12.0, 120.0},
        // The column of "29.6" at 88 ends at the edge; the labels of column 5 still end before
        // the values of column 30.
        {"narrowed columns", 10000.0, 12.0, (10010.0 - 480.0) / 87.0},
        // Narrowed further, "Electrode Type      :" would touch its value: a smaller font.
        {"smaller font", 8000.0, 9.75, (8010.0 - 480.0 * 9.75 / 12.0) / 87.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PrintLayout page = FitPrintout(CaInput(0), RoundFont, c.pageWidth, PaperWidth);
        EXPECT_DOUBLE_EQ(page.PointSize, c.pointSize);
        const double k = c.pointSize / 12.0;
        for (const PrintText &t : page.Texts) {
            const double right = t.X + t.Text.size() * 120.0 * k;
            EXPECT_LE(right, c.pageWidth + 10.0 + 1e-6) << t.Text.toStdString();
            // Texts with Column 0 are not bound to a column, so only the page edge and their
            // neighbours limit them.
            if (t.Column > 0) {
                EXPECT_NEAR(t.X, (t.Column - 1) * c.cell, 1e-6) << t.Text.toStdString();
            }
            // Compares each pair on a line; the strict comparison also fails texts that merely
            // touch.
            for (const PrintText &u : page.Texts) {
                if (u.Y == t.Y && u.X > t.X) {
                    EXPECT_LT(right, u.X) << t.Text.toStdString();
                }
            }
        }
        // The loop takes Column as the layout reports it; this ties the slope to column 88, from
        // which the expected cell widths are derived.
        const auto slope = std::find_if(page.Texts.cbegin(), page.Texts.cend(), [](const auto &t) {
            return t.Text == QStringLiteral("29.6");
        });
        ASSERT_NE(slope, page.Texts.cend());
        EXPECT_EQ(slope->Column, 88);
    }
}

} // namespace
} // namespace korvalen
