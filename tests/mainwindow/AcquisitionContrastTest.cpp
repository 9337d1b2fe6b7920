// Every text of the main window's two pages reads on a light and on a dark desktop: 4.5:1
// against the background it stands on, the readings' fixed colours and the blinking heading
// included.
#include "AcquisitionFixture.h"

#include "mainwindow/frmMain.h"
#include "support/Contrast.h"

#include <gmock/gmock.h>

namespace korvalen::test {
namespace {

class AcquisitionContrast : public AcquisitionTest,
                            public ::testing::WithParamInterface<std::string>
{
};

// Regression: the readings fixed their text colour and kept the theme's background, so blue on
// a dark grey stood at 1.1:1 and black at 1.5:1.
TEST_P(AcquisitionContrast, EveryReadingAndTheHeadingReadOnTheDesktopsBackground)
{
    const DesktopColours desktop(GetParam());
    Make();
    SetChannel(0, QStringLiteral("Ca"), 1, QStringLiteral("CA-01"));
    Calibrate(0, 0.0f, {40.078f, 400.78f}, {30.0f, 90.0f});
    SetChannel(1, QStringLiteral("H (pH)"));
    Calibrate(1, 0.0f, {4.0f, 7.0f}, {177.0f, 0.0f});
    SetChannel(2, QStringLiteral("Ca"), 0, QStringLiteral("CA-03"));
    Calibrate(2, 0.0f, {1.0f, 10.0f}, {30.0f, 30.0f}); // equal potentials: "Error" in red
    source.Values = {30.0f, 0.0f, 50.0f, 0, 0, 0, 0, 0, 750.0f};
    Enter();
    page->ReadTick();
    ASSERT_EQ(Entry(EntryRow::Ppm, 2), QStringLiteral("Error"));
    EXPECT_THAT(LowContrastTexts(page.get()), ::testing::IsEmpty());
    const QColor background = page->palette().color(QPalette::Window);
    for (int blink = 0; blink < 2; ++blink) {
        EXPECT_GE(ContrastRatio(page->HeadingColour(), background), 4.5);
        page->ReadTick();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, AcquisitionContrast, ::testing::ValuesIn(DesktopNames()),
                         DesktopTestName);

} // namespace
} // namespace korvalen::test
