// What a screen reader hears of the main window: its value labels (the calibration dates of the
// set-up page and the clock, each named by its caption and its text), its lists, and where the
// focus goes when the page changes.
#include "SetupFixture.h"

#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/SetupPage.h"
#include "support/Heard.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QAccessible>
#include <QApplication>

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

namespace korvalen::test {
namespace {

QString HeardName(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Regression: Qt heard a list by its current entry ("None combo box"), and the heading that is
// channel 1's access key took the place of its name.
TEST_F(AccessibleSetup, EveryListIsHeardWithWhatItChoosesAndItsEntry)
{
    WriteMeasurableSettings();
    Make();
    const struct
    {
        int list;
        const char *name;
        const char *value;
    } cases[] = {
        {0, "Type channel 1", "Ca"},
        {1, "Type channel 2", "None"},
        {8, "Temp. Sensor channel 1", "None"},
        {16, "Port Setting", "Communications Port (COM1)"},
    };
    for (const auto &c : cases) {
        QAccessibleInterface *face =
            QAccessible::queryAccessibleInterface(window->cboEntry(c.list));
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(face->text(QAccessible::Value), QString::fromUtf8(c.value)) << c.name;
        EXPECT_TRUE(face->relations(QAccessible::Label).isEmpty()) << c.name;
    }
}

// Regression: "&Measure >" and "< &Back" changed the page and the caption without a word, the
// focus staying on the button.
TEST_F(AccessibleSetup, APageChangeTakesTheFocusOntoTheNewPageAndTellsItsCaption)
{
    WriteMeasurableSettings();
    Make();
    Show();
    window->cmdPage(0)->setFocus();
    window->cmdPageClicked(0); // "&Measure >"
    QCoreApplication::processEvents();
    ASSERT_EQ(window->CurrentPage(), 2);
    EXPECT_TRUE(window->acquisitionPage()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(HeardName(AnnouncerOf(window.get())), window->windowTitle());

    window->cmdPageClicked(0); // "< &Back"
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->setupPage()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(HeardName(AnnouncerOf(window.get())), window->windowTitle());
}

} // namespace
} // namespace korvalen::test
