// Every text of the main window reads on a light and on a dark desktop: 4.5:1 against the
// background it stands on.
#include "SetupFixture.h"

#include "support/Contrast.h"

#include <gmock/gmock.h>

namespace korvalen::test {
namespace {

class SetupContrast : public SetupWindowTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(SetupContrast, EveryTextOfBothPagesReads)
{
    const DesktopColours desktop(GetParam());
    WriteMeasurableSettings();
    Make();
    Show();
    EXPECT_THAT(LowContrastTexts(window.get()), ::testing::IsEmpty());
    window->cmdPageClicked(0); // "&Measure >"
    ASSERT_EQ(window->CurrentPage(), 2);
    EXPECT_THAT(LowContrastTexts(window.get()), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, SetupContrast, ::testing::ValuesIn(DesktopNames()),
                         DesktopTestName);

} // namespace
} // namespace korvalen::test
