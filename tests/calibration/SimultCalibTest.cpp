/*
 * Runs the simultaneous calibration dialog through its own controls and checks what reaches the
 * state, the settings and the user. A test sets the electrode types before Open, ticks channels on
 * page 0, goes on with Next, takes points on page 1 and leaves with button 5. Readings come from
 * source.Values, and ReadTick is called by hand, so no test waits for a timer. Answers to message
 * boxes are queued before the click that raises them. The dialog is held in a QPointer, and tests
 * that check whether leaving destroyed it call SettleEvents first.
 */
#include "SimultCalibFixture.h"

#include <QTextEdit>

namespace korvalen {
namespace {

using test::Child;
using test::GiveFocus;
using test::PressKey;
using test::SettleEvents;
using test::SimultCalibTest;

TEST_F(SimultCalibTest, OpensWithTheOnlyPairTicked)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "K", 39.0983f);
    SetType(2, "Ca", 40.078f);
    Open();
    EXPECT_EQ(dialog->DialogPage(), 0);
    EXPECT_TRUE(Check(0)->isEnabled() && Check(0)->isChecked());
    EXPECT_TRUE(Check(2)->isEnabled() && Check(2)->isChecked());
    EXPECT_FALSE(Check(1)->isEnabled());
    EXPECT_FALSE(Check(3)->isEnabled());
    // The flags not listed are value-initialised to false.
    EXPECT_EQ(dialog->SelectedChannels(), (ChannelFlags{true, false, true}));
    EXPECT_EQ(Label(QStringLiteral("lblInfo17"))->text(), QStringLiteral("K"));
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(messages.Shown.isEmpty());
}

TEST_F(SimultCalibTest, RefusesAChannelOfAnotherTypeAndNeedsTwoChannels)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    SetType(2, "K", 39.0983f);
    SetType(3, "K", 39.0983f);
    Open();
    // With two possible pairs the dialog cannot tell which is meant, so it offers all four
    // channels and ticks none.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Check(i)->isEnabled() && !Check(i)->isChecked()) << i;

    // Channel 0 sets the type to Ca; ticking the K channel brings the message and takes the tick
    // back.
    Check(0)->setChecked(true);
    Check(2)->setChecked(true);
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.LastPrompt(), DifferentElectrodeMessage);
    EXPECT_EQ(messages.Shown[0].Icon(), 16); // the stop sign
    EXPECT_FALSE(Check(2)->isChecked());

    // The refused tick leaves only channel 0 chosen, one short of the two needed, so the page does
    // not change.
    Next();
    EXPECT_EQ(messages.LastPrompt(), TwoChannelsNeededMessage);
    EXPECT_EQ(messages.Shown.last().Icon(), mb::Information);
    EXPECT_EQ(dialog->DialogPage(), 0);

    Check(1)->setChecked(true);
    Next();
    EXPECT_EQ(dialog->DialogPage(), 1);
    EXPECT_EQ(Button(0)->text(), QStringLiteral("< &Back"));
    // The box spans the cells of channels 0 and 1. QRect::right() is x + width - 1, hence the + 1.
    EXPECT_EQ(Box(0)->width(), Cell(0, 1)->geometry().right() - Cell(0, 0)->x() + 1);
}

TEST_F(SimultCalibTest, StoresEveryChosenChannelSortedWithItsOwnReadings)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "K", 39.0983f);
    SetType(2, "Ca", 40.078f);
    Open();
    Next();
    ChoosePoints(3);
    // The standards are entered as 100, 1, 10, so the stored order shows that each reading moves
    // together with its standard.
    TakePoint(0, QStringLiteral("100"), {{0, 70.0f}, {2, -50.0f}});
    TakePoint(1, QStringLiteral("1"), {{0, 10.0f}, {2, 10.0f}});
    // Points count from 0: after two recordings the third is current.
    EXPECT_EQ(dialog->CurrentPoint(), 2);
    TakePoint(2, QStringLiteral("10"), {{0, 40.5f}, {2, -20.0f}});
    EXPECT_TRUE(Cell(2, 1)->text().isEmpty()); // channel 2 does not take part
    Button(5)->click();
    SettleEvents();

    // The QPointer turns null once the dialog is destroyed, so this shows that leaving with all
    // points recorded closes it.
    ASSERT_TRUE(dialog.isNull());
    const PointArray standards{1, 10, 100};
    const struct
    {
        int channel;
        PointArray readings;
        // Slopes are differences per decade after sorting: 40.5 - 10 = 30.5 and 70 - 40.5 = 29.5
        // for channel 0, twice -30 for channel 2.
        float slope0, slope1;
    } expected[] = {{0, {10, 40.5f, 70}, 30.5f, 29.5f}, {2, {10, -20, -50}, -30, -30}};
    for (const auto &e : expected) {
        const CalibrationRecord &c = state->Data.Calibrations[e.channel];
        EXPECT_EQ(c.CalibPointCount, 3);
        EXPECT_EQ(c.CalibStandards, standards) << e.channel;
        EXPECT_EQ(c.CalibMilliVolts, e.readings) << e.channel;
        EXPECT_FLOAT_EQ(c.CalibSlopes[0], e.slope0);
        EXPECT_FLOAT_EQ(c.CalibSlopes[1], e.slope1);
        EXPECT_EQ(c.CalibDate, QStringLiteral("09:07:03 05.Mar.2026"));
        EXPECT_EQ(c.CalibUnit, 0.0f);
    }
    EXPECT_EQ(state->Data.Calibrations[1].CalibPointCount, 0);
    EXPECT_EQ(stored, (QList<int>{0, 2}));
    // The settings keys count channels from 1, so channels 0 and 2 are saved as Chan1 and Chan3.
    EXPECT_TRUE(SettingsBytes().contains("Chan1_Cali_Ca="));
    EXPECT_TRUE(SettingsBytes().contains("Chan3_Cali_Ca="));
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(SimultCalibTest, PhElectrodesCalibrateInPhWithUnroundedSlopes)
{
    SetType(0, "H (pH)", 1);
    SetType(1, "H (pH)", 1);
    Open();
    Next();
    EXPECT_EQ(Label(QStringLiteral("lblDat0"))->text(), QStringLiteral("pH:"));
    EXPECT_FALSE(Combo("cboUnits")->isVisibleTo(dialog));
    TakePoint(0, QStringLiteral("4"), {{0, 177.0f}, {1, 170.0f}});
    TakePoint(1, QStringLiteral("7"), {{0, 0.1f}, {1, 0.0f}});
    Button(5)->click();

    // pH slopes are per pH unit: -176.9 / 3 is about -58.967. Rounded to one decimal it would be
    // -59.0, which the tolerance of 1e-4 rejects.
    EXPECT_NEAR(state->Data.Calibrations[0].CalibSlopes[0], (0.1 - 177.0) / 3.0, 1e-4);
    EXPECT_NEAR(state->Data.Calibrations[1].CalibSlopes[0], -170.0 / 3.0, 1e-4);
}

TEST_F(SimultCalibTest, UnitChangeConvertsThroughTheFirstChosenChannel)
{
    // Channel 0 has no type set, so channel 1 is the first one chosen.
    SetType(1, "Ca", 40.078f);
    SetType(3, "Ca", 99.0f); // a molar mass that would show if the wrong channel were used
    Open();
    Next();
    Box(0)->setText(QStringLiteral("1000"));
    Box(1)->setText(QStringLiteral("abc"));
    Combo("cboUnits")->setCurrentIndex(UnitMolPerLitre);
    // 1000 ppm is 1 g/l, and 1 / 40.078 gives 2.50E-02 mol/l; the molar mass 99 would give
    // 1.01E-02. The "abc" below is no number, so it stays as typed.
    EXPECT_EQ(Box(0)->text(), QStringLiteral("2.50E-02"));
    EXPECT_EQ(Box(1)->text(), QStringLiteral("abc"));
    EXPECT_EQ(Label(QStringLiteral("lblDat1"))->text(), QStringLiteral("mol/l:"));
}

TEST_F(SimultCalibTest, EscapeInAnotherBoxWhileReadingClearsTheCurrentPoint)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    Open();
    Next();
    source.Values[0] = 10.0f;
    Box(0)->setText(QStringLiteral("1"));
    PressKey(Box(0), Qt::Key_Return);
    dialog->ReadTick();
    ASSERT_EQ(Cell(0, 0)->text(), QStringLiteral("10.0"));
    // Focus alone does not change the current point while a reading runs, so Escape in box 1 has
    // to clear the cells of box 0.
    GiveFocus(Box(1)); // the reading keeps point 1 current
    PressKey(Box(1), Qt::Key_Escape, QStringLiteral("\x1b"));

    EXPECT_FALSE(dialog->IsReading());
    EXPECT_EQ(Button(1)->text(), QStringLiteral("&Read"));
    EXPECT_TRUE(Cell(0, 0)->text().isEmpty());
    EXPECT_EQ(dialog->CurrentPoint(), 0);
}

TEST_F(SimultCalibTest, UnrecordedPointsAskBeforeLeaving)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    Open();
    Next();
    ChoosePoints(3);
    TakePoint(0, QStringLiteral("1"), {{0, 10.0f}, {1, 12.0f}});
    // Skips the middle point: three are chosen but only the first and last are recorded.
    GiveFocus(Box(2));
    TakePoint(2, QStringLiteral("100"), {{0, 70.0f}, {1, 72.0f}});

    messages.Answers = {mb::No};
    Button(5)->click();
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.LastPrompt(), NotCompletedQuestion);
    // The second button, No, is the default, so a hasty Enter keeps the dialog and its points.
    EXPECT_EQ(messages.Shown[0].Codes, mb::YesNo + mb::Question + mb::DefaultButton2);
    EXPECT_FALSE(dialog.isNull());
    EXPECT_FALSE(mainWindow.isEnabled());

    // Yes closes the dialog and drops the recorded points: nothing reaches the state or the
    // settings.
    messages.Answers = {mb::Yes};
    Button(5)->click();
    SettleEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(state->Data.Calibrations[0].CalibPointCount, 0);
    EXPECT_TRUE(SettingsBytes().isEmpty());
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(SimultCalibTest, AChannelTickedAfterRecordingHasItsPointsTakenAgain)
{
    for (int i = 0; i < 3; ++i)
        SetType(i, "NO3", 62.0049f);
    Open();
    Check(2)->setChecked(false);
    Next();
    // Channel 2 gets a source value here too, but it is unticked, so these points hold no reading
    // of it.
    TakePoint(0, QStringLiteral("1"), {{0, 100.0f}, {1, 101.0f}, {2, 102.0f}});
    TakePoint(1, QStringLiteral("10"), {{0, 41.0f}, {1, 42.0f}, {2, 43.0f}});
    Button(0)->click(); // "< &Back"
    Check(2)->setChecked(true);
    Next();

    // Both points were recorded, but without channel 2, so leaving now has to ask as if they were
    // open.
    messages.Answers = {mb::No};
    Button(5)->click();
    EXPECT_EQ(messages.LastPrompt(), NotCompletedQuestion);

    GiveFocus(Box(0));
    TakePoint(0, QStringLiteral("1"), {{0, 100.0f}, {1, 101.0f}, {2, 102.0f}});
    TakePoint(1, QStringLiteral("10"), {{0, 41.0f}, {1, 42.0f}, {2, 43.0f}});
    Button(5)->click();
    EXPECT_EQ(stored, (QList<int>{0, 1, 2}));
    // 43 is the reading of channel 2 at the second standard and can only come from the second
    // round.
    EXPECT_EQ(state->Data.Calibrations[2].CalibMilliVolts[1], 43.0f);
}

TEST_F(SimultCalibTest, PointsBroughtBackByALargerCountStartAfresh)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    Open();
    Next();
    ChoosePoints(3);
    for (int j = 0; j < 3; ++j)
        TakePoint(j, QString::number(j + 1), {{0, 10.0f * j}, {1, 11.0f * j}});
    // Lowering the count disables the third point but keeps its text; raising it again is what
    // clears the box and its readings, so the point counts as not recorded.
    ChoosePoints(2);
    EXPECT_FALSE(Box(2)->isEnabled());
    EXPECT_EQ(Box(2)->text(), QStringLiteral("3")); // kept while disabled
    ChoosePoints(3);
    EXPECT_TRUE(Box(2)->text().isEmpty());
    EXPECT_TRUE(Cell(2, 0)->text().isEmpty());

    messages.Answers = {mb::No};
    Button(5)->click();
    EXPECT_EQ(messages.LastPrompt(), NotCompletedQuestion);
}

TEST_F(SimultCalibTest, AConcentrationOfZeroIsNeverStored)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    Open();
    Next();
    // An ion slope is taken over the logarithm of the concentration, which has no value at 0.
    TakePoint(0, QStringLiteral("0"), {{0, 10.0f}, {1, 12.0f}});
    TakePoint(1, QStringLiteral("10"), {{0, 40.0f}, {1, 42.0f}});
    Button(5)->click();
    // Settling first gives a dialog that was closing the chance to disappear, so the check below
    // proves that it stays open.
    SettleEvents();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(messages.LastPrompt(), IncorrectCalibrationMessage);
    EXPECT_EQ(state->Data.Calibrations[0].CalibPointCount, 0);
    EXPECT_TRUE(SettingsBytes().isEmpty());
}

TEST_F(SimultCalibTest, AverageNumberTakesTheLeadingNumberRoundedAndRefusesBelowOne)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    Open();
    Next();
    // A blank answer changes nothing and brings no message. Otherwise the leading number is
    // rounded before the check: 0.4 becomes 0 and is refused, 4.6 becomes 5, and 2.5 becomes 2,
    // not 3.
    const struct
    {
        const char *answer;
        bool refused;
        int16_t number;
    } answers[] = {{"   ", false, 3}, {"0", true, 3},         {"0.4", true, 3},
                   {"-4", true, 3},   {"x", true, 3},         {"4.6", false, 5},
                   {"2.5", false, 2}, {"6 samples", false, 6}};
    for (const auto &a : answers) {
        // Set again each round, so a number accepted in one case cannot pass for the result of the
        // next.
        state->Data.Hardware.CalibAveragingNumber = 3;
        messages.Clear();
        messages.PromptAnswers = {QString::fromLatin1(a.answer)};
        Button(3)->click();
        EXPECT_EQ(messages.Prompts, QStringList{AverageNumberPrompt});
        EXPECT_EQ(messages.Shown.size(), a.refused ? 1 : 0) << a.answer;
        if (a.refused) {
            EXPECT_EQ(messages.LastPrompt(), InputNotCorrectMessage);
        }
        EXPECT_EQ(state->Data.Hardware.CalibAveragingNumber, a.number) << a.answer;
    }

    // The number may also change while a reading runs: it goes to the running averaging as well,
    // and the reading continues.
    Box(0)->setText(QStringLiteral("1"));
    Button(1)->click();
    dialog->ReadTick();
    messages.PromptAnswers = {QStringLiteral(" 8 ")};
    Button(3)->click();
    EXPECT_EQ(state->Data.Hardware.CalibAveragingNumber, 8);
    EXPECT_EQ(state->Averaging.AveragingNumber, 8);
    EXPECT_FALSE(state->Averaging.AveragingReady); // the averaging starts again over 8
    EXPECT_TRUE(dialog->IsReading());
}

// Regression: the proposal was the number the set-up page had saved (5 for a box it could not
// read), not the box's own text.
TEST_F(SimultCalibTest, AverageNumberProposesTheSetupBoxAsTyped)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    // The box and the saved number differ on purpose: "abc" is proposed although 5 is saved, and
    // "07" keeps its zero. Only surrounding white space is removed.
    const struct
    {
        const char *box;
        int16_t saved;
        const char *proposal;
    } cases[] = {{" 7\t", 7, "7"}, {"abc", 5, "abc"}, {"07", 7, "07"}, {"", 5, ""}};
    for (const auto &c : cases) {
        // Must be set before Open, which passes the text to the dialog's constructor.
        calibratingBox = QString::fromLatin1(c.box);
        state->Data.Hardware.CalibAveragingNumber = c.saved;
        messages.PromptDefaults.clear();
        Open();
        Next();
        Button(3)->click();
        EXPECT_EQ(messages.PromptDefaults, QStringList{QLatin1String(c.proposal)}) << c.box;
        EXPECT_EQ(state->Data.Hardware.CalibAveragingNumber, c.saved); // cancelled
        // Open only overwrites the pointer, so the dialog of this round has to be destroyed before
        // the next one is made.
        delete dialog.data();
        SettleEvents();
    }
}

TEST_F(SimultCalibTest, TheFourChannelVariantShowsTheInstructions)
{
    SetType(0, "Ca", 40.078f);
    SetType(1, "Ca", 40.078f);
    Open();
    Next();
    auto *panel = Child<QTextEdit>(dialog, QStringLiteral("RTXSimult"));
    // isVisibleTo tells whether the panel would show together with the dialog, so the dialog
    // itself need not be on screen.
    EXPECT_TRUE(panel->isVisibleTo(dialog));
    EXPECT_TRUE(panel->toPlainText().contains(QStringLiteral("For 'Simultaneous Calibration'")));
}

} // namespace
} // namespace korvalen
