// The set-up page at work: the checks before the acquisition page, the type-list change with
// the archive, the pairing rule and the buttons that open other windows.
#include "SetupFixture.h"

#include "common/Helpers.h"
#include "common/RunError.h"
#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/HelpPanel.h"

#include <functional>

namespace korvalen::test {
namespace {

// Zero-based positions in the electrode type list, where 0 is "None". They must follow the list if
// its order changes.
constexpr int Ca = 4, K = 15, NO3 = 20;

using SetupPageTest = SetupWindowTest;

// Each case starts from settings that pass the checks, spoils one input and presses the first page
// button. A refusal has to show one message, focus the control to correct and stay on page 1.
TEST_F(SetupPageTest, ChecksRefuseTheAcquisitionPageInTheirOrder)
{
    const QString hardware = QStringLiteral(
        "The hardware properties have not been completed yet. Please complete it before "
        "activating the measurement.");
    const QString project = QStringLiteral(
        "The project details have not been completely filled yet. Please complete it before "
        "activating the measurement.");
    using Edit = std::function<void(frmMain &)>;
    const auto text = [](int box, const char *value) {
        // Box and value are captured by copy because the returned function runs long after this
        // call has ended. The copied pointer stays valid as the cases pass string literals.
        return [box, value](frmMain &w) { w.txtEntry(box)->setText(QString::fromLatin1(value)); };
    };
    // An averaging number can fail in two ways: text that is no number brings the hardware prompt,
    // while a number below 1 brings "Input not correct." with the other icon. A blank serial
    // number sends the focus to the channel's type list, not to the blank box.
    struct Case
    {
        const char *name;
        Edit edit;
        QString message; // empty: the page switch goes through
        int icon;
        // May stay empty for cases that go through, since the loop moves on before calling it;
        // calling an empty std::function throws.
        std::function<QWidget *(frmMain &)> focus;
    } cases[] = {
        {"calibrating number not a number", text(0, "abc"), hardware, mb::Information,
         [](frmMain &w) { return w.txtEntry(0); }},
        {"measuring number not a number", text(1, "x"), hardware, mb::Information,
         [](frmMain &w) { return w.txtEntry(1); }},
        {"averaging number zero", text(0, "0"), QStringLiteral("Input not correct."),
         mb::Exclamation, [](frmMain &w) { return w.txtEntry(0); }},
        {"averaging number negative", text(1, "-3"), QStringLiteral("Input not correct."),
         mb::Exclamation, [](frmMain &w) { return w.txtEntry(1); }},
        {"project still the default", text(2, "< Please type the name of this project >"), project,
         mb::Information, [](frmMain &w) { return w.txtEntry(2); }},
        {"analyst blank", text(3, " \t "), project, mb::Information,
         [](frmMain &w) { return w.txtEntry(3); }},
        {"serial number blank", text(4, "   "),
         QStringLiteral("Please complete all appropriate boxes for the selected electrode "
                        "before activating measurement"),
         mb::Information, [](frmMain &w) { return w.cboEntry(0); }},
        {"second channel not calibrated", [](frmMain &w) { w.cboEntry(1)->setCurrentIndex(K); },
         QStringLiteral("The electrode in channel 2 has not been calibrated.\nYou must either "
                        "calibrate it or de-select it before continuing to measure."),
         mb::Exclamation, [](frmMain &w) { return w.cmdCalib(1); }},
        {"no channel chosen", [](frmMain &w) { w.cboEntry(0)->setCurrentIndex(0); },
         QStringLiteral("There has not channel being selected, please at least select one of "
                        "those."),
         mb::Information, [](frmMain &w) { return w.cboEntry(0); }},
        {"Redox needs no calibration",
         [](frmMain &w) { w.cboEntry(0)->setCurrentIndex(RedoxListPosition); },
         {},
         0,
         {}},
        {"all filled in", [](frmMain &) {}, {}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and window are made anew for each case, so neither an edit nor a page switch
        // carries over into the next one.
        WriteMeasurableSettings();
        Make();
        // The focus check below needs a window on show, as QApplication::focusWidget() reports the
        // focus of the active window.
        Show();
        // Drops whatever was shown so far, so that the count below covers the click alone.
        messages.Clear();
        c.edit(*window);
        Click(window->cmdPage(0));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.Shown.isEmpty()) << messages.LastPrompt().toStdString();
            EXPECT_EQ(window->CurrentPage(), 2);
            // The blank before the colon belongs to the four-channel caption of this page; the
            // eight-channel caption has none.
            EXPECT_EQ(window->windowTitle(),
                      QStringLiteral("4-Channel Korvalen : Data Acquisition"));
            continue;
        }
        // An ASSERT, because the next lines index the first message and must not run on an empty
        // list.
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_EQ(messages.Shown[0].Prompt, c.message);
        EXPECT_EQ(messages.Shown[0].Codes, c.icon);
        EXPECT_EQ(QApplication::focusWidget(), c.focus(*window));
        EXPECT_EQ(window->CurrentPage(), 1);
    }
}

TEST_F(SetupPageTest, TypeChangeRestoresTheChannelsArchiveOrStartsUncalibrated)
{
    // The key holds the one-based channel and the type name. The list holds type, serial number,
    // the two further boxes, molar mass and sensor position, which the expectations after the
    // first Choose() look up one by one.
    const QByteArray archived =
        "Chan2_Electrodes_K=" + ListValue({"K", "K-7", "Calomel", "C-9", "39.0983", "3"});
    WriteSettings({"[All Calibration Info]", archived, CalibrationEntry("Chan2_Cali_K", 3),
                   // archive keys are per channel: channel 1's K is not channel 3's
                   "Chan1_Electrodes_K=" + ListValue({"K", "K-1", "x", "y", "39.0983", "1"})});
    Make();

    // Choose() takes the zero-based channel, so 1 here is the channel the archive calls Chan2.
    Choose(1, K);
    EXPECT_EQ(window->txtEntry(5)->text(), QStringLiteral("K-7"));
    EXPECT_EQ(window->txtEntry(13)->text(), QStringLiteral("Calomel"));
    EXPECT_EQ(window->txtEntry(21)->text(), QStringLiteral("C-9"));
    EXPECT_EQ(window->cboEntry(9)->currentIndex(), 3);
    EXPECT_EQ(window->lblEntry(49)->text(), QStringLiteral("08:15:00 05.Mar.2026"));
    EXPECT_TRUE(window->cmdCalib(1)->isEnabled());
    EXPECT_EQ(state->Data.Calibrations[1].CalibPointCount, 3);
    EXPECT_EQ(state->Data.Electrodes[1].ElectrodeType, QStringLiteral("K"));

    Choose(1, NO3); // nothing archived
    // Without an archive entry the serial number falls back to "None" but the other two boxes are
    // emptied, unlike choosing "None" itself, where box 13 reads "None" as well.
    EXPECT_EQ(window->txtEntry(5)->text(), QStringLiteral("None"));
    EXPECT_EQ(window->txtEntry(13)->text(), QString());
    EXPECT_EQ(window->txtEntry(21)->text(), QString());
    EXPECT_EQ(window->cboEntry(9)->currentIndex(), 0);
    EXPECT_EQ(window->lblEntry(49)->text(), QString());
    EXPECT_TRUE(window->cmdCalib(1)->isEnabled());
    EXPECT_EQ(state->Data.Electrodes[1].ElectrodeType, QStringLiteral("NO3"));
    // The molar mass is a single-precision value, so it is compared with a float literal and
    // within rounding tolerance.
    EXPECT_FLOAT_EQ(state->Data.Electrodes[1].MolarMass, 62.0049f);
    // The three points restored for K must not survive the change, or they would be applied to an
    // NO3 electrode.
    EXPECT_EQ(state->Data.Calibrations[1].CalibPointCount, 0);

    // Box 13 is empty after the NO3 step, so it needs text first; otherwise keeping it and
    // clearing it would look the same.
    window->txtEntry(13)->setText(QStringLiteral("Ag/AgCl"));
    Choose(1, RedoxListPosition); // the boxes stay, calibration is off
    EXPECT_EQ(window->txtEntry(13)->text(), QStringLiteral("Ag/AgCl"));
    EXPECT_FALSE(window->cmdCalib(1)->isEnabled());
    EXPECT_FLOAT_EQ(state->Data.Electrodes[1].MolarMass, 0.0f);

    Choose(1, 0);
    EXPECT_EQ(window->txtEntry(5)->text(), QStringLiteral("None"));
    EXPECT_EQ(window->txtEntry(13)->text(), QStringLiteral("None"));
    EXPECT_EQ(window->txtEntry(21)->text(), QString());
    EXPECT_FALSE(window->cmdCalib(1)->isEnabled());
    EXPECT_EQ(state->Data.Electrodes[1].ElectrodeType, QStringLiteral("None"));

    Choose(2, K);
    EXPECT_EQ(window->txtEntry(6)->text(), QStringLiteral("None"));
    EXPECT_EQ(state->Data.Calibrations[2].CalibPointCount, 0);
}

// One window serves all the cases, and their results alternate from the disabled start: on, off,
// on, off. Each case therefore needs the button to be worked out again, and a stale state fails at
// once.
TEST_F(SetupPageTest, PairingRuleFollowsEveryTypeChange)
{
    struct Case
    {
        int first, second;
        bool enabled;
    } cases[] = {{Ca, Ca, true},
                 {RedoxListPosition, RedoxListPosition, false},
                 {PhListPosition, PhListPosition, true},
                 {Ca, K, false}};
    Make();
    EXPECT_FALSE(window->cmdSimult()->isEnabled());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.second);
        Choose(0, c.first);
        // The partner is channel 4, so a pair need not be made of neighbouring channels.
        Choose(3, c.second);
        EXPECT_EQ(window->cmdSimult()->isEnabled(), c.enabled);
    }
    // A single Ca electrode facing "None" makes no pair.
    Choose(3, 0);
    EXPECT_FALSE(window->cmdSimult()->isEnabled());
}

TEST_F(SetupPageTest, CalibrationButtonsSaveThePageBeforeTheirWindowOpens)
{
    Make();
    // Two channels of the same type are needed to enable the simultaneous button, since click()
    // does nothing on a disabled one.
    Choose(1, Ca);
    Choose(2, Ca);
    // Typed after the type is chosen, because a type change rewrites the serial number box.
    window->txtEntry(5)->setText(QStringLiteral("typed S/N"));

    // Until the dialogs exist the buttons say so, after their preparation.
    window->cmdCalib(1)->click();
    EXPECT_EQ(state->Data.CalibratingChannel, 1);
    EXPECT_EQ(state->Data.Electrodes[1].ElectrodeSerial, QStringLiteral("typed S/N"));
    window->cmdSimult()->click();
    ASSERT_EQ(messages.Shown.size(), 2);
    for (const ShownMessage &shown : messages.Shown) {
        EXPECT_EQ(shown.Prompt, QStringLiteral("This window is not available yet."));
        EXPECT_EQ(shown.Codes, mb::Information);
    }

    // Starts at -1 because 0 is a valid channel and could not be told from a hook that never ran.
    int opened = -1, simultaneous = 0;
    hooks.OpenCalibration = [&](int c) {
        opened = c;
        EXPECT_NE(QApplication::overrideCursor(), nullptr) << "busy while the dialog opens";
    };
    hooks.OpenSimultaneousCalibration = [&] { ++simultaneous; };
    // A new window is made once the hooks are set, so the types have to be chosen again. The
    // messages of the first half are cleared before the clicks, as the hooks now stand in for
    // them.
    Make();
    Choose(1, Ca);
    Choose(2, Ca);
    messages.Clear();
    window->cmdCalib(2)->click();
    window->cmdSimult()->click();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(state->Data.CalibratingChannel, 2);
    EXPECT_EQ(simultaneous, 1);
    EXPECT_TRUE(messages.Shown.isEmpty());

    window->SetCalibrationDate(2, QStringLiteral("10:00:00 06.Mar.2026"));
    EXPECT_EQ(window->lblEntry(50)->text(), QStringLiteral("10:00:00 06.Mar.2026"));
}

TEST_F(SetupPageTest, PortEntryOtherThanTheCurrentPortOpensThePortWindow)
{
    int shown = 0;
    hooks.ShowPortWindowModal = [&] { ++shown; };
    Make(4, 3);
    // Port numbers count from 1 and list positions from 0, so port 2 is entry 1.
    state->Port.PortNumber = 2;
    QComboBox *ports = window->cboEntry(16);
    ports->setCurrentIndex(1);
    // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so the test
    // emits it by hand.
    ports->activated(1); // COM2, the port in use
    EXPECT_EQ(shown, 0);
    ports->setCurrentIndex(2);
    ports->activated(2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ports->currentIndex(), 2) << "the entry stays chosen";
}

TEST_F(SetupPageTest, BackFlushesTheRecordsAndReturnsToSetup)
{
    WriteMeasurableSettings();
    Make();
    Click(window->cmdPage(0));
    // The first page button means "Measure" on page 1 and "Back" on page 2, so the second click
    // below is only meaningful if the switch took place.
    ASSERT_EQ(window->CurrentPage(), 2);
    EXPECT_EQ(window->cmdPage(0)->text(), QStringLiteral("< &Back"));
    EXPECT_EQ(window->cmdPage(1)->text(), QStringLiteral("&Record"));
    EXPECT_FALSE(window->cmdPage(1)->isHidden());
    EXPECT_FALSE(window->cmdPage(4)->isHidden());
    EXPECT_TRUE(window->acquisitionPage()->IsReading());

    const QString data = dir.File(QStringLiteral("run.4ch"));
    state->Recording.DataFileName = data;
    // The record file gets known bytes, so the check below can show that the data file receives
    // them unchanged before the temporary file is removed.
    TestDir::WriteBytes(state->Recording.TempFileName, "head\r\nrecord 1\r\n");
    Click(window->cmdPage(0));
    EXPECT_EQ(window->CurrentPage(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("4-Channel Korvalen: Setup"));
    EXPECT_TRUE(window->cmdPage(1)->isHidden());
    EXPECT_FALSE(window->acquisitionPage()->IsReading());
    EXPECT_EQ(TestDir::ReadBytes(data), QByteArray("head\r\nrecord 1\r\n"));
    EXPECT_FALSE(QFile::exists(state->Recording.TempFileName));
}

// Regression: the prompt offered the model's number, which SaveSetup had already rounded,
// instead of the set-up page's box as it stands.
TEST_F(SetupPageTest, AverageNumberPromptOffersTheSetupPagesBox)
{
    WriteMeasurableSettings();
    Make();
    window->txtEntry(1)->setText(QStringLiteral(" 2.6 ")); // 3 in the model
    Click(window->cmdPage(0));
    ASSERT_EQ(window->CurrentPage(), 2);
    window->acquisitionPage()->ReadTick(); // the ring is full: the button answers
    // The answer is queued before the click because the prompt is opened and answered within it.
    messages.PromptAnswers.push_back(QStringLiteral("4"));
    window->cmdPage(4)->click();

    EXPECT_EQ(messages.Prompts,
              QStringList{QStringLiteral("Input new averaging number for the measuring.")});
    EXPECT_EQ(messages.PromptTitles, QStringList{QStringLiteral("Four Channel Data Acquisition")});
    // The default is the box's text with the blanks trimmed but the fraction kept: 2.6, not the
    // model's 3. The answer then goes to both the box and the model.
    EXPECT_EQ(messages.PromptDefaults, QStringList{QStringLiteral("2.6")});
    EXPECT_EQ(window->txtEntry(1)->text(), QStringLiteral("4"));
    EXPECT_EQ(state->Data.Hardware.MeasureAveragingNumber, 4);
}

TEST_F(SetupPageTest, EightChannelCaptions)
{
    WriteMeasurableSettings();
    Make(8);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("8-Channel Korvalen: Setup"));
    Click(window->cmdPage(0));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("8-Channel Korvalen: Data Acquisition"));
    // The panel has to stay hidden after the page switch too, not just after the load.
    EXPECT_FALSE(window->helpPanel()->isVisibleTo(window.get()));
}

TEST_F(SetupPageTest, ButtonRowReportsAnUnexpectedErrorAndStopsReading)
{
    WriteMeasurableSettings();
    int opened = 0;
    hooks.OpenReport = [&] {
        ++opened;
        // The routine entered last supplies the "Error location" line of the message, while the
        // exception's text supplies the first line.
        state->EnterRoutine(QStringLiteral("Report - ViewFile"));
        throw RunError(QStringLiteral("Path not found"));
    };
    Make();
    Click(window->cmdPage(0));
    // Without this the ignored click below would prove nothing, because the page might not have
    // been busy at all.
    ASSERT_TRUE(window->acquisitionPage()->IsBusy());
    window->cmdPage(2)->click(); // ignored while the averaging ring fills
    EXPECT_EQ(opened, 0);

    // One reading fills the ring and ends the busy state, after which the same button reaches its
    // hook.
    window->acquisitionPage()->ReadTick();
    ASSERT_FALSE(window->acquisitionPage()->IsBusy());
    window->cmdPage(2)->click();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(state->Recording.ReaderOpen());
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(
        messages.Shown[0].Prompt,
        QStringLiteral("Unexpected Error - Path not found\nError location - Report - ViewFile"));
    EXPECT_EQ(messages.Shown[0].Codes, mb::Information);
    // The failed report also ends the reading; the error is caught in the button's handling and
    // does not leave click().
    EXPECT_FALSE(window->acquisitionPage()->IsReading());
}

} // namespace
} // namespace korvalen::test
