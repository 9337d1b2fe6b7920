// Opening, storing and leaving the single-electrode dialog.
#include "FrmCalibFixture.h"

namespace korvalen {
namespace {

using test::Child;
using test::FrmCalibTest;
using test::GiveFocus;
using test::PressKey;
using test::SettleEvents;

// Takes the dialog through its whole life: it opens for entry or on a stored summary, collects
// points, shows them for confirmation and stores them at a second press of the finish button. The
// tests compare the channel's record, the settings file, the list of stored channels and the main
// window's enabled state before and after. Buttons are addressed by index and change their meaning
// with the view, so the order of clicks matters: button 0 continues from a stored summary but
// reads during entry.
const QString Stamp = QStringLiteral("09:07:03 05.Mar.2026"); // the fake clock's time

// One electrode type and unit with the texts the entry view must show for them. The name becomes
// part of the test's name, so it must be unique and made of letters and digits.
struct OpeningCase
{
    const char *name;
    const char *type;
    float molarMass;
    float unit;
    const char *prompt;
    const char *rowHeading;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; otherwise it would print the raw bytes of the struct.
void PrintTo(const OpeningCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpeningTest : public FrmCalibTest, public ::testing::WithParamInterface<OpeningCase>
{
};

TEST_P(OpeningTest, AnUncalibratedChannelOpensForEntry)
{
    const OpeningCase &c = GetParam();
    SetType(1, c.type, c.molarMass);
    // Set before Open, because the prompt is chosen from the record's unit even when the channel
    // has no points yet.
    state->Data.Calibrations[1].CalibUnit = c.unit;
    Open(1);

    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Entry);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Electrode Calibration"));
    EXPECT_EQ(Child<QLabel>(dialog, "lblInfo1")->text(), QStringLiteral("Channel 2"));
    EXPECT_EQ(Child<QLabel>(dialog, "lblInfo2")->text(), QStringLiteral("None"));
    EXPECT_EQ(Child<QLabel>(dialog, "lblTitle4")->text(), QLatin1String(c.rowHeading));
    EXPECT_EQ(Box(0)->text(), QLatin1String(c.prompt));
    EXPECT_EQ(dialog->ChosenPoints(), 2);
    // The dialog is never shown in this test, so isVisible would be false for every control;
    // isVisibleTo tells whether the control would appear with its dialog.
    EXPECT_TRUE(Box(1)->isVisibleTo(dialog));
    EXPECT_FALSE(Box(2)->isVisibleTo(dialog));
    EXPECT_EQ(Combo("cboUnits")->isVisibleTo(dialog),
              KindOfType(QLatin1String(c.type)) != ChannelKind::PH);
    EXPECT_EQ(Child<QTimer>(dialog, "tmrRead")->interval(), 50);
    // The main window is locked while the dialog is open and must be released on leaving, which is
    // checked after the cancel below.
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_TRUE(dialog->isEnabled());

    Button(4)->click(); // "C&ancel"
    // The closed dialog is deleted through a deferred event, so the pointer turns null only once
    // the events have been settled.
    SettleEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(mainWindow.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningTest,
    ::testing::Values(
        OpeningCase{"Ph", "H (pH)", 1, 0, "< Type pH value here >", "Calibration Point:"},
        OpeningCase{"Ppm", "Ca", 40.078f, 0, "< Type ppm here >", "Standards:"},
        OpeningCase{"MolPerLitre", "Ca", 40.078f, 1, "< Type mol/l here >", "Standards:"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FrmCalibTest, ACalibratedChannelOpensOnItsSummaryWithTheSlopesRebuilt)
{
    SetType(2, "Ca", 40.078f);
    // Each step is one decade, so both slopes are 29.6: 39.6 - 10 and 69.2 - 39.6. The stored
    // slopes are still zero here and have to come from the opening.
    Calibrate(2, {1, 10, 100}, {10, 39.6f, 69.2f});
    Open(2);

    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Stored);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Calibration Summary"));
    EXPECT_EQ(Button(0)->text(), QStringLiteral("Contin&ue"));
    EXPECT_EQ(Button(1)->text(), QStringLiteral("&Print"));
    EXPECT_FALSE(Button(3)->isVisibleTo(dialog));
    EXPECT_EQ(Child<QLabel>(dialog, "lblInfo2")->text(), QStringLiteral("08:00:00 01.Mar.2026"));
    EXPECT_FLOAT_EQ(state->Data.Calibrations[2].CalibSlopes[0], 29.6f);
    EXPECT_FLOAT_EQ(state->Data.Calibrations[2].CalibSlopes[1], 29.6f);
    EXPECT_TRUE(SummaryTexts().contains(QStringLiteral("Concentration (ppm)")));

    // A new calibration takes every point afresh.
    Button(0)->click();
    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Entry);
    EXPECT_EQ(Box(0)->text(), QStringLiteral("< Type ppm here >"));
    EXPECT_TRUE(Box(1)->text().isEmpty());
    // None of the three stored points counts for the new calibration, so finishing raises the quit
    // question, and No leads to point 0.
    messages.Answers = {mb::No};
    Button(3)->click();
    EXPECT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(dialog->CurrentPoint(), 0);
}

TEST_F(FrmCalibTest, PointsTypedOutOfOrderAreStoredSortedWithTheirReadings)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    ChoosePoints(3);
    // Sorted by standard the pairs are 4/177, 7/0 and 10/-177, and each slope is -177 / 3 = -59.
    // The typed order would give -59 twice as well, so only the boxes and the stored arrays prove
    // that readings moved with their standards.
    TakePoint(0, QStringLiteral("7"), 0);
    TakePoint(1, QStringLiteral("4"), 177);
    TakePoint(2, QStringLiteral("10"), -177);

    Button(3)->click();
    ASSERT_EQ(dialog->CurrentView(), frmCalib::View::Confirmation);
    EXPECT_FLOAT_EQ(dialog->PendingSlopes()[0], -59.0f);
    EXPECT_FLOAT_EQ(dialog->PendingSlopes()[1], -59.0f);
    EXPECT_EQ(state->Data.Calibrations[0].CalibPointCount, 0); // not yet stored

    Button(1)->click(); // "&Back": the boxes keep the sorted points
    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Entry);
    const char *standards[] = {"4", "7", "10"};
    const char *readings[] = {"177", "0", "-177"};
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(Box(x)->text(), QLatin1String(standards[x]));
        EXPECT_EQ(Reading(x)->text(), QLatin1String(readings[x]));
    }
    // Going back gives up the confirmation, so storing takes two presses again: one to show it and
    // one to accept it.
    Button(3)->click();
    ASSERT_EQ(dialog->CurrentView(), frmCalib::View::Confirmation);
    Button(3)->click();
    SettleEvents();

    EXPECT_TRUE(dialog.isNull());
    const CalibrationRecord &c = state->Data.Calibrations[0];
    EXPECT_EQ(c.CalibPointCount, 3);
    // Whole arrays are compared, so the places behind the three points, and behind the two slopes
    // between them, must be zero.
    EXPECT_EQ(c.CalibStandards, (PointArray{4, 7, 10, 0, 0, 0}));
    EXPECT_EQ(c.CalibMilliVolts, (PointArray{177, 0, -177, 0, 0, 0}));
    EXPECT_EQ(c.CalibSlopes, (SlopeArray{-59, -59, 0, 0, 0}));
    EXPECT_EQ(c.CalibDate, Stamp);
    EXPECT_EQ(stored, QList<int>{0});
    // The key counts channels from 1, so index 0 is archived under Chan1, together with the
    // electrode type.
    EXPECT_TRUE(SettingsBytes().contains("Chan1_Cali_H (pH)="));
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_TRUE(messages.Shown.isEmpty());
}

// Regression: a calibration whose archive copy could not be written to the settings file was
// stored without a word.
TEST_F(FrmCalibTest, AnArchiveThatCannotBeWrittenIsTold)
{
    SetType(0, "H (pH)", 1);
    // The subfolder is not created here, so the file cannot be written. The store is replaced
    // before Open so that the dialog works with this one from the start.
    state->Settings = std::make_unique<SettingsStore>(dir.File("gone/FourCh.ini"));
    Open(0);
    ChoosePoints(2);
    TakePoint(0, QStringLiteral("4"), 177);
    TakePoint(1, QStringLiteral("7"), 0);
    Button(3)->click();
    ASSERT_EQ(dialog->CurrentView(), frmCalib::View::Confirmation);
    Button(3)->click();
    SettleEvents();

    // The failed archive copy does not undo the calibration: the record holds its two points and
    // the operator gets a single warning naming the file.
    EXPECT_EQ(state->Data.Calibrations[0].CalibPointCount, 2);
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.LastPrompt().contains(dir.File("gone/FourCh.ini")))
        << messages.LastPrompt().toStdString();
    EXPECT_EQ(messages.Shown.first().Icon(), mb::Exclamation);
}

TEST_F(FrmCalibTest, UnitSwitchConvertsTheBoxesAndTheRecordedStandards)
{
    SetType(1, "Ca", 40.078f);
    Open(1);
    TakePoint(0, QStringLiteral("100"), 10);
    TakePoint(1, QStringLiteral("1000"), 39.6f);
    // A ppm value is divided by the molar mass times 1000: 100 / 40078 is 0.0024951, shown as
    // 2.50E-03.
    Combo("cboUnits")->setCurrentIndex(UnitMolPerLitre);
    EXPECT_EQ(Box(0)->text(), QStringLiteral("2.50E-03"));
    EXPECT_EQ(Box(1)->text(), QStringLiteral("2.50E-02"));

    Button(3)->click();
    ASSERT_EQ(dialog->CurrentView(), frmCalib::View::Confirmation);
    EXPECT_TRUE(SummaryTexts().contains(QStringLiteral("Concentration (mol/l)")));
    Button(3)->click();

    const CalibrationRecord &c = state->Data.Calibrations[1];
    EXPECT_EQ(c.CalibUnit, 1.0f);
    // The tolerance is far below the rounding of the box: reading 2.50E-03 back would be off by
    // about 0.000005, so the record must come from the unrounded value.
    EXPECT_NEAR(c.CalibStandards[0], 100.0 / 40078.0, 1e-9);
    EXPECT_NEAR(c.CalibStandards[1], 1000.0 / 40078.0, 1e-8);
    // Both standards are divided by the same number, so their ratio stays 10 and the slope 39.6 -
    // 10 = 29.6.
    EXPECT_FLOAT_EQ(c.CalibSlopes[0], 29.6f); // the same per decade in either unit
}

// Every way out before the second "&Finish" leaves the channel, the settings file and the
// main window's date as they were.
struct LeaveCase
{
    const char *name;
    // Receives the running fixture, since the lambda belongs to no test. The class is declared in
    // passing here because its definition needs this struct first.
    std::function<void(class LeaveTest &)> leave;
};

void PrintTo(const LeaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class LeaveTest : public FrmCalibTest, public ::testing::WithParamInterface<LeaveCase>
{
public:
    // Expects the stored summary to be showing, since its first click must continue to entry; on
    // the entry view the same button would start a reading.
    void TakeBoth()
    {
        Button(0)->click(); // "Contin&ue"
        TakePoint(0, QStringLiteral("5"), 20);
        TakePoint(1, QStringLiteral("50"), 50);
    }
};

TEST_P(LeaveTest, LeavesModelAndSettingsAsTheyWere)
{
    SetType(0, "Ca", 40.078f);
    Calibrate(0, {1, 10}, {10, 39.6f});
    // Opening rebuilds the slopes, so they are filled in beforehand with 39.6 - 10 = 29.6. With
    // zeros the comparison below would fail although leaving had changed nothing.
    state->Data.Calibrations[0].CalibSlopes = {29.6f};
    // Gives the file real content before its bytes are taken, so an unwanted rewrite or a new
    // entry would show as a difference.
    state->Settings->ArchiveChannel(state->Data, 0);
    const QByteArray fileBefore = SettingsBytes();
    // A copy, not a reference, because the dialog works on the live record.
    const CalibrationRecord before = state->Data.Calibrations[0];
    Open(0);

    GetParam().leave(*this);
    SettleEvents();

    EXPECT_TRUE(dialog.isNull());
    const CalibrationRecord &after = state->Data.Calibrations[0];
    EXPECT_EQ(after.CalibPointCount, before.CalibPointCount);
    EXPECT_EQ(after.CalibDate, before.CalibDate);
    EXPECT_EQ(after.CalibUnit, before.CalibUnit);
    EXPECT_EQ(after.CalibStandards, before.CalibStandards);
    EXPECT_EQ(after.CalibMilliVolts, before.CalibMilliVolts);
    EXPECT_EQ(after.CalibSlopes, before.CalibSlopes);
    EXPECT_EQ(SettingsBytes(), fileBefore);
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(mainWindow.isEnabled());
    // Matters most for the case that cancels in the middle of a reading: averaging must not go on
    // without its dialog.
    EXPECT_FALSE(state->Averaging.ReadingActive);
}

// The cases leave from the stored summary, from entry with complete and incomplete points, from a
// running reading and from the confirmation, so the checks hold for each view.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveTest,
    ::testing::Values(LeaveCase{"CancelOnTheStoredSummary",
                                [](LeaveTest &t) { t.Button(4)->click(); }},
                      LeaveCase{"CancelAfterEveryPointAndAUnitChange",
                                [](LeaveTest &t) {
                                    t.TakeBoth();
                                    t.Combo("cboUnits")->setCurrentIndex(UnitMolPerLitre);
                                    t.Button(4)->click();
                                }},
                      LeaveCase{"CancelWhileReading",
                                [](LeaveTest &t) {
                                    t.Button(0)->click();
                                    t.TakePoint(0, QStringLiteral("5"), 20);
                                    t.Box(1)->setText(QStringLiteral("50"));
                                    // This second click on button 0 starts the reading of point 1,
                                    // which the next click then cuts short.
                                    t.Button(0)->click();
                                    t.Button(4)->click();
                                }},
                      LeaveCase{"YesToTheQuitQuestion",
                                [](LeaveTest &t) {
                                    t.Button(0)->click();
                                    t.TakePoint(0, QStringLiteral("5"), 20);
                                    // The answer has to be waiting before the click, since point 1
                                    // is missing and the question comes up at once.
                                    t.messages.Answers = {mb::Yes};
                                    t.Button(3)->click();
                                }},
                      LeaveCase{"CancelAfterGoingBackFromTheConfirmation",
                                [](LeaveTest &t) {
                                    t.TakeBoth();
                                    t.Button(3)->click();
                                    t.Button(1)->click(); // "&Back"
                                    t.Button(4)->click();
                                }},
                      LeaveCase{"WindowSystemCloseOnTheConfirmation",
                                [](LeaveTest &t) {
                                    t.TakeBoth();
                                    t.Button(3)->click();
                                    // Closes the window itself and not through a button, so the
                                    // clean-up may not depend on the cancel button alone.
                                    t.dialog->close();
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FrmCalibTest, NoToTheQuitQuestionReturnsToTheIncompletePoint)
{
    SetType(0, "H (pH)", 1);
    Open(0);
    TakePoint(0, QStringLiteral("7"), 0);
    messages.Answers = {mb::No};
    Button(3)->click();

    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Prompt,
              QStringLiteral("The calibration process has not been achieved yet.\nWould you like "
                             "to quit the process?"));
    // The codes are added up as in a message box call; the second button, No, is the default, so a
    // hasty Enter does not throw the points away.
    EXPECT_EQ(messages.Shown[0].Codes, mb::YesNo + mb::Exclamation + mb::DefaultButton2);
    EXPECT_FALSE(dialog.isNull());
    // Point 0 is recorded, so the first incomplete point is index 1.
    EXPECT_EQ(dialog->CurrentPoint(), 1);
    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Entry);
    EXPECT_FALSE(mainWindow.isEnabled());
}

// Two standards that can be typed and read without complaint but give no usable slope.
struct InvalidCase
{
    const char *name;
    const char *type;
    const char *standard0;
    const char *standard1;
};

void PrintTo(const InvalidCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvalidCalibrationTest : public FrmCalibTest,
                               public ::testing::WithParamInterface<InvalidCase>
{
};

TEST_P(InvalidCalibrationTest, ShowsErrorAndIsNeverStored)
{
    const InvalidCase &c = GetParam();
    SetType(0, c.type, KindOfType(QLatin1String(c.type)) == ChannelKind::PH ? 1.0f : 40.078f);
    Open(0);
    TakePoint(0, QLatin1String(c.standard0), 10);
    TakePoint(1, QLatin1String(c.standard1), 40);

    Button(3)->click();
    // The confirmation appears even for a bad calibration, with an error in place of the slope, so
    // the operator can see which points to correct.
    ASSERT_EQ(dialog->CurrentView(), frmCalib::View::Confirmation);
    EXPECT_TRUE(SummaryTexts().contains(QStringLiteral("Error")));
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.LastPrompt(), IncorrectCalibrationMessage);
    EXPECT_EQ(messages.Shown[0].Codes, mb::Exclamation);

    Button(3)->click(); // the second "&Finish" refuses with the same message
    SettleEvents();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(messages.Shown.size(), 2);
    EXPECT_EQ(messages.LastPrompt(), IncorrectCalibrationMessage);
    EXPECT_EQ(state->Data.Calibrations[0].CalibPointCount, 0);
    EXPECT_TRUE(SettingsBytes().isEmpty());
    EXPECT_TRUE(stored.isEmpty());

    Button(1)->click(); // "&Back" to correct the points
    EXPECT_EQ(dialog->CurrentView(), frmCalib::View::Entry);
}

// Equal buffers would divide 40 - 10 by 7 - 7 = 0, and a concentration of 0 or -1 has no
// logarithm.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidCalibrationTest,
                         ::testing::Values(InvalidCase{"EqualBuffers", "H (pH)", "7", "7"},
                                           InvalidCase{"ZeroConcentration", "Ca", "0", "10"},
                                           InvalidCase{"NegativeConcentration", "Ca", "10", "-1"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace korvalen
