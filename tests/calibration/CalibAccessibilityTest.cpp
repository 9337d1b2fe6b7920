// What a screen reader hears of the calibration dialogs' values: the caption as the name and
// the value on screen, together as the name.
#include "FrmCalibFixture.h"
#include "SimultCalibFixture.h"

#include "support/Heard.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace korvalen {
namespace {

using test::Heard;
using test::HeardOf;

using test::Child;
using test::PressKey;

Heard Expect(const char *name, const char *value)
{
    return {ValueName(QString::fromUtf8(name), QString::fromUtf8(value)), QString()};
}

class AccessibleFrmCalibTest : public test::FrmCalibTest
{
public:
    void SetUp() override
    {
        FrmCalibTest::SetUp();
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        FrmCalibTest::TearDown();
        QAccessible::setActive(false);
    }
};

class AccessibleSimultCalibTest : public test::SimultCalibTest
{
public:
    void SetUp() override
    {
        SimultCalibTest::SetUp();
        QAccessible::setActive(true);
    }
    void TearDown() override
    {
        SimultCalibTest::TearDown();
        QAccessible::setActive(false);
    }
};

TEST_F(AccessibleFrmCalibTest, TheDetailsAndTheReadingAreHeardWithTheirCaptions)
{
    SetType(1, "Ca", 40.078f);
    Open(1);
    EXPECT_EQ(HeardOf(Child<QLabel>(dialog, "lblInfo0")), Expect("Electrode Type", "Ca"));
    EXPECT_EQ(HeardOf(Child<QLabel>(dialog, "lblInfo1")), Expect("Located Channel", "Channel 2"));
    EXPECT_EQ(HeardOf(Child<QLabel>(dialog, "lblInfo2")), Expect("Last Calib Date", "None"));

    source.Values[1] = 59.0f;
    Box(0)->setText(QStringLiteral("100"));
    PressKey(Box(0), Qt::Key_Return);
    EXPECT_EQ(HeardOf(Reading(0)), Expect("Signal (mV) point 1", "0.0"));
    dialog->ReadTick();
    EXPECT_EQ(HeardOf(Reading(0)), Expect("Signal (mV) point 1", "59.0"));
    PressKey(Box(0), Qt::Key_Escape); // "&Clear" empties the reading
    EXPECT_EQ(HeardOf(Reading(0)), Expect("Signal (mV) point 1", ""));
}

TEST_F(AccessibleSimultCalibTest, TheChoiceAndEveryChannelsReadingAreHeardWithTheirCaptions)
{
    SetType(0, "Ca", 40.078f);
    SetType(2, "Ca", 40.078f);
    state->Data.Calibrations[2].CalibPointCount = 2;
    state->Data.Calibrations[2].CalibDate = QStringLiteral("08:00:00 01.Mar.2026");
    Open();
    EXPECT_EQ(HeardOf(Label(QStringLiteral("lblInfo16"))),
              Expect("Electrode Type channel 1", "Ca"));
    EXPECT_EQ(HeardOf(Label(QStringLiteral("lblInfo10"))),
              Expect("Last Calib Date channel 3", "01.Mar.2026"));

    Next();
    EXPECT_EQ(HeardOf(Label(QStringLiteral("lblTitle25"))),
              Expect("Electrode Type channel 3", "Ca"));
    TakePoint(0, QStringLiteral("10"), {{0, 59.0f}, {2, -12.5f}});
    EXPECT_EQ(HeardOf(Cell(0, 0)), Expect("mV point 1 channel 1", "59.0"));
    EXPECT_EQ(HeardOf(Cell(0, 2)), Expect("mV point 1 channel 3", "-12.5"));
    EXPECT_EQ(HeardOf(Cell(0, 1)), Expect("mV point 1 channel 2", ""));
}

} // namespace
} // namespace korvalen

namespace korvalen {
namespace {

// Regression: the summary was a painted area a screen reader found empty, the lists had no
// name, and after "&Finish" the focus fell to the first control of the main window.
TEST_F(AccessibleFrmCalibTest, TheSummaryIsHeardWholeAndFinishGivesTheFocusBack)
{
    auto *calibrate = new QPushButton(QStringLiteral("Calibrate"), &mainWindow);
    mainWindow.show();
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    calibrate->setFocus();
    SetType(1, "H (pH)", 1.0f);
    Open(1);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Combo("cboCalibPtrs"))->text(QAccessible::Name),
              QStringLiteral("Calibration Points"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Box(0))->text(QAccessible::Name),
              QStringLiteral("pH Buffer point 1"));

    TakePoint(0, QStringLiteral("4"), 177.0f);
    TakePoint(1, QStringLiteral("7"), 0.0f);
    Button(3)->click(); // the confirmation summary, told when it shows
    const QString summary =
        QStringLiteral("Calibration Summary, 2 points; point 1: pH Buffer 4, mV 177; slope -59; "
                       "point 2: pH Buffer 7, mV 0");
    EXPECT_EQ(HeardOf(Child<QWidget>(dialog, QStringLiteral("picPage"))).Name, summary);
    EXPECT_EQ(HeardOf(AnnouncerOf(dialog)).Name, summary);
    EXPECT_TRUE(Child<QWidget>(dialog, QStringLiteral("picPage"))->focusPolicy() & Qt::TabFocus);

    Button(3)->click(); // stored: the dialog ends
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(mainWindow.focusWidget(), calibrate);
}

} // namespace
} // namespace korvalen

namespace korvalen {
namespace {

// Regression: while a reading ran the standard box swallowed the Tab key, so the keyboard could
// not reach the reading it was waiting for.
TEST_F(AccessibleFrmCalibTest, TabLeadsFromTheStandardToItsReadingWhileItRuns)
{
    SetType(1, "Ca", 40.078f);
    Open(1);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    source.Values[1] = 59.0f;
    Box(0)->setFocus();
    Box(0)->setText(QStringLiteral("100"));
    QTest::keyClick(Box(0), Qt::Key_Return); // "&Read"
    dialog->ReadTick();
    QTest::keyClick(Box(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Reading(0));
    EXPECT_EQ(Button(0)->text(), QStringLiteral("&Record")); // the reading goes on
    EXPECT_EQ(HeardOf(Reading(0)), Expect("Signal (mV) point 1", "59.0"));
}

} // namespace
} // namespace korvalen
