// The selector driven by clicks in its window frmCommon: the type and box rules reach the
// controls, "&Apply" redraws or is refused with the message, "&OK" applies what is pending,
// "&Cancel" and Esc drop it.
#include "GraphTestFile.h"
#include "report/GraphModel.h"
#include "report/frmCommon.h"
#include "support/Contrast.h"
#include "support/FakeMessages.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::TestChannels;

// Five channels carry electrodes, which makes five boxes for mV but just boxes 1 and 3 for pH.
// Sensors 1 to 3 are named by a channel and sensor 4 by none.
TestChannels PhOnOneAndThree()
{
    TestChannels c{};
    c[0] = {ChannelKind::PH, 1};
    c[1] = {ChannelKind::Ion, 2};
    c[2] = {ChannelKind::PH, 3};
    c[3] = {ChannelKind::Redox, 0};
    c[4] = {ChannelKind::Ion, 0};
    return c;
}

struct Host
{
    // The points argument is the number of points per channel that the dialog is told of;
    // multiplied by the checked channels it decides whether a choice is refused.
    Host(int channelCount, int points)
        : state(test::LoadedState(PhOnOneAndThree(), channelCount, 0))
        , dialog(report::SelectFrame::Context{state, channelCount, [points] { return points; },
                                              [this] { ++redraws; }, messages})
    {
        dialog.show();
    }
    report::SelectFrame *frame() { return dialog.fraSelect(); }
    // This sends a real mouse click, so a disabled button ignores it, as it would for a user.
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    ReportState state;
    test::FakeMessages messages;
    int redraws = 0;
    // Declared last because its context refers to the state, the messages and the redraw counter:
    // members are built in this order and destroyed in reverse, so those three outlive the dialog.
    report::frmCommon dialog;
};

TEST(SelectFrame, ClicksFollowTheRulesAndApplyRedraws)
{
    // 50 points on five channels make 250, far below the limit, so no choice in this test is
    // refused for its size.
    Host host(8, 50);
    report::SelectFrame *f = host.frame();
    EXPECT_EQ(host.dialog.windowTitle(), QStringLiteral("Select Channels"));
    EXPECT_EQ(host.dialog.Mode(), report::CommonMode::Selector);
    EXPECT_FALSE(host.dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f->Option(TypeMilliVolts)->isChecked());
    // Button 0 is "&OK", 1 is "&Cancel" and 2 is "&Apply", which stays off until there is a change
    // to apply.
    EXPECT_FALSE(f->Button(2)->isEnabled());
    EXPECT_TRUE(f->Button(0)->isDefault());

    // Choosing a type checks the boxes that suit it, here the pH channels 1 and 3, and leaves a
    // change pending.
    host.click(f->Option(TypePH));
    EXPECT_TRUE(f->Box(0)->isChecked());
    EXPECT_FALSE(f->Box(1)->isEnabled());
    EXPECT_TRUE(f->Box(2)->isChecked());
    EXPECT_TRUE(f->Button(2)->isEnabled());
    host.click(f->Box(0));
    host.click(f->Box(2));
    EXPECT_TRUE(f->Box(2)->isChecked()) << "the last checked box stays checked";

    host.click(f->Button(2));
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(host.state.DataType, TypePH);
    // Boxes count from 0 but ChanSelected counts from channel 1, so Box(0) is entry 1 and Box(2)
    // is entry 3.
    EXPECT_FALSE(host.state.ChanSelected[1]);
    EXPECT_TRUE(host.state.ChanSelected[3]);
    EXPECT_FALSE(f->Button(2)->isEnabled());

    // Degrees C: sensors 1 and 3, boxes 5..8 hidden; "&OK" applies it and closes.
    host.click(f->Option(TypeTemperature));
    // Label 8 is the caption of the whole group, while label 7 belongs to box 8 and hides with it.
    EXPECT_EQ(f->Label(8)->text(), QStringLiteral("Temp. Sensors"));
    EXPECT_TRUE(f->Box(2)->isChecked());
    EXPECT_FALSE(f->Box(3)->isEnabled());
    EXPECT_FALSE(f->Box(4)->isVisibleTo(f));
    EXPECT_FALSE(f->Label(7)->isVisibleTo(f));
    // The new type is still pending, so this click redraws once more before the window closes,
    // taking the count from 1 to 2.
    host.click(f->Button(0));
    EXPECT_EQ(host.redraws, 2);
    EXPECT_EQ(host.state.DataType, TypeTemperature);
    EXPECT_FALSE(host.dialog.isVisible());
}

TEST(SelectFrame, RefusedOrCancelledChoicesChangeNothing)
{
    {
        // Full view of 300 records with five channels: 1,500 points are refused, by "&Apply"
        // and by "&OK", which closes all the same.
        Host host(8, 300);
        report::SelectFrame *f = host.frame();
        // Unchecking and checking again ends with the same five channels, yet it leaves a change
        // pending. Without one, "&Apply" would be disabled and the click on it would do nothing.
        host.click(f->Box(0));
        host.click(f->Box(0));
        const std::array<bool, 9> before = host.state.ChanSelected;
        host.click(f->Button(2));
        ASSERT_EQ(host.messages.Shown.size(), 1);
        EXPECT_EQ(host.messages.LastPrompt(), report::TooManyPointsMessage);
        EXPECT_EQ(host.messages.Shown[0].Icon(), mb::Exclamation);
        // A refusal keeps the choice pending, which is why "&OK" tries it again and brings up the
        // second message.
        EXPECT_TRUE(f->Button(2)->isEnabled());
        host.click(f->Button(0));
        EXPECT_EQ(host.messages.Shown.size(), 2);
        EXPECT_FALSE(host.dialog.isVisible());
        EXPECT_EQ(host.redraws, 0);
        EXPECT_EQ(host.state.ChanSelected, before);
    }
    for (const bool escape : {false, true}) {
        Host host(4, 50);
        report::SelectFrame *f = host.frame();
        // Channel 5 has an electrode in the channel list, so it is the channel count of 4 that
        // hides its box.
        for (int t : {TypeMilliVolts, TypePH, TypeTemperature}) {
            host.click(f->Option(t));
            for (int i = 4; i < 8; ++i)
                EXPECT_FALSE(f->Box(i)->isVisibleTo(f)) << "never in the 4-channel variant";
        }
        // None of the types tried above was applied, so the state is still on mV. Going back to it
        // and clicking box 4 leaves a pending change that has to be dropped.
        host.click(f->Option(TypeMilliVolts));
        host.click(f->Box(3));
        const std::array<bool, 9> before = host.state.ChanSelected;
        if (escape)
            QTest::keyClick(&host.dialog, Qt::Key_Escape);
        else
            host.click(f->Button(1));
        EXPECT_FALSE(host.dialog.isVisible());
        EXPECT_EQ(host.redraws, 0);
        EXPECT_EQ(host.state.ChanSelected, before);
        EXPECT_EQ(host.state.DataType, TypeMilliVolts);
    }
}

class SelectFrameContrast : public testing::TestWithParam<std::string>
{
};

TEST_P(SelectFrameContrast, EveryTextReadsOnLightAndDarkDesktops)
{
    // Built before the host, so it is in place when the window is created and is destroyed after
    // it.
    const test::DesktopColours desktop(GetParam());
    Host host(8, 50);
    host.click(host.frame()->Option(TypePH)); // some boxes greyed, "&Apply" enabled
    EXPECT_THAT(test::LowContrastTexts(&host.dialog), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, SelectFrameContrast, testing::ValuesIn(test::DesktopNames()),
                         test::DesktopTestName);

} // namespace
} // namespace korvalen
