// Every text of the calibration dialogs reads on a light and on a dark desktop: the dialogs'
// fixed grey carries its own text colours.
#include "FrmCalibFixture.h"
#include "SimultCalibFixture.h"

#include "support/Contrast.h"

#include <gmock/gmock.h>

namespace korvalen::test {
namespace {

class FrmCalibContrast : public FrmCalibTest, public ::testing::WithParamInterface<std::string>
{
};

// Regression: the grey background was fixed and the text taken from the theme, white on light
// grey at 1.6:1 under a dark theme.
TEST_P(FrmCalibContrast, TheEntryAndTheSummaryReadOnTheirGrey)
{
    const DesktopColours desktop(GetParam());
    SetType(0, "Ca", 40.078f);
    Open(0);
    dialog->show();
    TakePoint(0, QStringLiteral("10"), 59.0f);
    EXPECT_THAT(LowContrastTexts(dialog), ::testing::IsEmpty());

    TakePoint(1, QStringLiteral("100"), 118.0f);
    Button(3)->click(); // "&Finish": the confirmation summary
    EXPECT_THAT(LowContrastTexts(dialog), ::testing::IsEmpty());
    for (const PageText &t : dialog->Summary().Texts)
        EXPECT_GE(ContrastRatio(t.Colour, PageGrey), 4.5) << t.Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, FrmCalibContrast, ::testing::ValuesIn(DesktopNames()),
                         DesktopTestName);

class SimultCalibContrast : public SimultCalibTest,
                            public ::testing::WithParamInterface<std::string>
{
};

TEST_P(SimultCalibContrast, BothPagesReadOnTheirGrey)
{
    const DesktopColours desktop(GetParam());
    SetType(0, "Ca", 40.078f);
    SetType(2, "Ca", 40.078f);
    Open();
    dialog->show();
    EXPECT_THAT(LowContrastTexts(dialog), ::testing::IsEmpty());
    Next();
    TakePoint(0, QStringLiteral("10"), {{0, 59.0f}, {2, -12.5f}});
    EXPECT_THAT(LowContrastTexts(dialog), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, SimultCalibContrast, ::testing::ValuesIn(DesktopNames()),
                         DesktopTestName);

} // namespace
} // namespace korvalen::test
