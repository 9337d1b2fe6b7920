// Reading, keys, printing and help in the single-electrode dialog.
#include "FrmCalibFixture.h"

#include "calibration/SummaryPage.h"

namespace korvalen {
namespace {

using test::Child;
using test::FrmCalibTest;
using test::GiveFocus;
using test::PressKey;
using test::SettleEvents;

// Follows one reading from the typed standard to its end, which may be a recorded average, a move
// to another box, Escape, a lost connection or a smaller number of points. The potential is fixed
// in the source and ReadTick is called by hand, so each step happens at a known moment. The last
// two tests leave reading aside for the printout and the help button.
TEST_F(FrmCalibTest, ThePromptIsRefusedAndClearedByTheFirstKey)
{
    SetType(0, "Ca", 40.078f);
    Open(0);
    // The box still holds its prompt, which is no number, so no reading may start.
    Button(0)->click();
    EXPECT_EQ(messages.LastPrompt(), InputNotCorrectMessage);
    EXPECT_EQ(messages.Shown.last().Codes, mb::Exclamation);
    EXPECT_FALSE(dialog->IsReading());

    PressKey(Box(0), Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(Box(0)->text(), QStringLiteral("5"));
}

TEST_F(FrmCalibTest, RecordWaitsForTheFirstAverageAndTypingWaitsForTheReading)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    source.Values[0] = 177;
    Box(0)->setText(QStringLiteral("4"));
    PressKey(Box(0), Qt::Key_Return);
    ASSERT_TRUE(dialog->IsReading());
    EXPECT_EQ(Button(0)->text(), QStringLiteral("&Record"));

    PressKey(Box(0), Qt::Key_Return); // no average yet: nothing is recorded
    EXPECT_TRUE(dialog->IsReading());
    EXPECT_EQ(dialog->CurrentPoint(), 0);

    dialog->ReadTick();
    EXPECT_EQ(Reading(0)->text(), QStringLiteral("177.0"));
    // The standard belongs to the running reading, so a typed 9 must leave the 4 as it is.
    PressKey(Box(0), Qt::Key_9, QStringLiteral("9"));
    EXPECT_EQ(Box(0)->text(), QStringLiteral("4"));

    PressKey(Box(0), Qt::Key_Return);
    EXPECT_FALSE(dialog->IsReading());
    EXPECT_FALSE(state->Averaging.ReadingActive);
    EXPECT_EQ(dialog->CurrentPoint(), 1);
    EXPECT_TRUE(BoxIsWhite(Box(1)));
    EXPECT_FALSE(BoxIsWhite(Box(0)));
}

TEST_F(FrmCalibTest, FocusOnAnotherBoxStopsTheReadingWithoutRecording)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    source.Values[0] = 177;
    Box(0)->setText(QStringLiteral("4"));
    Button(0)->click();
    dialog->ReadTick();
    // Moving away keeps the average on view but does not record it, unlike a second Enter.
    GiveFocus(Box(1));

    EXPECT_FALSE(dialog->IsReading());
    EXPECT_EQ(Button(0)->text(), QStringLiteral("&Read"));
    EXPECT_EQ(Reading(0)->text(), QStringLiteral("177.0"));
    EXPECT_EQ(dialog->CurrentPoint(), 1);
    // The answer is queued before the click because the question is asked during it. No then leads
    // back to the first point without a record, index 0.
    messages.Answers = {mb::No};
    Button(3)->click();
    EXPECT_EQ(messages.Shown.size(), 1); // point 1 is not recorded
    EXPECT_EQ(dialog->CurrentPoint(), 0);
}

TEST_F(FrmCalibTest, EscapeAndALostConnectionEndTheReadingAndEmptyThePoint)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    Box(0)->setText(QStringLiteral("4"));
    Button(0)->click();
    dialog->ReadTick();
    PressKey(Box(0), Qt::Key_Escape, QStringLiteral("\x1b")); // "&Clear", also while reading
    EXPECT_FALSE(dialog->IsReading());
    EXPECT_TRUE(Reading(0)->text().isEmpty());
    EXPECT_EQ(Box(0)->text(), QStringLiteral("4"));

    // A status of 0 plays the lost connection; the standard 4 is still in the box, so the click is
    // not refused for a missing number.
    source.StatusValue = 0;
    Button(0)->click();
    dialog->ReadTick();
    EXPECT_EQ(messages.LastPrompt(), ConnectionProblemMessage);
    EXPECT_EQ(messages.Shown.last().Codes, mb::Exclamation);
    EXPECT_FALSE(dialog->IsReading());
    EXPECT_TRUE(Reading(0)->text().isEmpty());
}

TEST_F(FrmCalibTest, FewerPointsStopTheReadingAndEmptyThePointsDropped)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    ChoosePoints(6);
    // Records 1 to 4 with 100, 90, 80 and 70 mV. The fifth point is then left in mid-reading, so
    // the change to three points has both recorded points and a running reading to drop.
    for (int x = 0; x < 4; ++x)
        TakePoint(x, QString::number(x + 1), 100.0f - 10 * x);
    Box(4)->setText(QStringLiteral("5"));
    Button(0)->click();
    dialog->ReadTick();

    ChoosePoints(3);
    EXPECT_FALSE(dialog->IsReading());
    for (int x = 3; x < 6; ++x) {
        EXPECT_TRUE(Box(x)->text().isEmpty()) << x;
        EXPECT_TRUE(Reading(x)->text().isEmpty()) << x;
        EXPECT_FALSE(Box(x)->isVisibleTo(dialog)) << x;
    }
    Button(3)->click(); // the three points left are complete
    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Confirmation);
    EXPECT_TRUE(messages.Shown.isEmpty());
}

TEST_F(FrmCalibTest, EscapePrintsTheStoredCalibrationOfItsOwnChannel)
{
    MakeState(8);
    SetType(0, "NO3", 62.0049f);
    // Channel 0 has the same type but another unit and a slope of 41 - 100 = -59, so a printout of
    // the wrong channel would show.
    Calibrate(0, {1, 10}, {100, 41});
    SetType(7, "NO3", 62.0049f);
    Calibrate(7, {1, 10}, {98, 40}, 1);
    state->Data.Calibrations[7].CalibDate = QStringLiteral("11:22:33 04.Mar.2026");
    Open(7);

    PressKey(dialog, Qt::Key_Escape);
    ASSERT_EQ(printed.size(), 1);
    const PrintLayout page = LayoutPrintout(printed[0], PrintMetrics{300, 360, 2400}, 11000, 11900);
    auto textAt = [&page](int column, int line) {
        for (const PrintText &t : page.Texts) {
            if (t.X == (column - 1) * 120.0 && t.Y == line * 300.0)
                return t.Text;
        }
        return QString();
    };
    EXPECT_EQ(textAt(30, 5), QStringLiteral("Channel 8"));
    EXPECT_EQ(textAt(30, 6), QStringLiteral("11:22:33 04.Mar.2026"));
    EXPECT_EQ(textAt(30, 10), QStringLiteral("Concentration (mol/l)"));
    // From 1 to 10 is one decade, so the slope is 40 - 98 = -58.
    EXPECT_EQ(textAt(88, 12), QStringLiteral("-58")); // the slope rebuilt at opening
    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Stored);
}

TEST_F(FrmCalibTest, HelpWithoutItsFileSaysSoAndCarriesOn)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    Button(2)->click();
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.LastPrompt().contains(QStringLiteral("CalibHlp.txt")));
    // The missing file is noticed before the viewer is called, so the opener's count stays at 0.
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(dialog.isNull());
}

} // namespace
} // namespace korvalen
