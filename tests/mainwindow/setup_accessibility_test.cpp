// What a screen reader hears of the main window's value labels: the calibration dates of the
// set-up page and the clock, each named by its caption and its text.
#include "setup_fixture.h"

#include "support/Heard.h"

#include <QAccessible>

namespace korvalen::test {
namespace {

class AccessibleSetup : public SetupWindowTest
{
protected:
    void SetUp() override
    {
        SetupWindowTest::SetUp();
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        SetupWindowTest::TearDown();
        QAccessible::setActive(false);
    }
};

TEST_F(AccessibleSetup, CalibrationDatesAndTheClockAreHeardWithTheirCaptions)
{
    WriteMeasurableSettings();
    clock.Set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)));
    Make();
    EXPECT_EQ(HeardOf(window->lblEntry(48)), (Heard{"Calib. Date channel 1: 05.Mar.2026", ""}));
    EXPECT_EQ(HeardOf(window->lblEntry(53)), (Heard{"Calib. Date channel 6: N/A", ""}));

    window->SetCalibrationDate(0, QStringLiteral("10:00:00 06.Mar.2026"));
    EXPECT_EQ(HeardOf(window->lblEntry(48)),
              (Heard{"Calib. Date channel 1: 10:00:00 06.Mar.2026", ""}));
    Choose(0, 0); // "None" empties the date
    EXPECT_EQ(HeardOf(window->lblEntry(48)), (Heard{"Calib. Date channel 1", ""}));

    window->tmrTimeTick();
    EXPECT_EQ(HeardOf(window->panTime()), (Heard{"Time: 9:07:03 05.Mar.2026", ""}));
}

} // namespace
} // namespace korvalen::test
