// The set-up page's rules that need no window: port entries, pairing, the Enter chain,
// averaging numbers, help texts and the window's placement.
#include "mainwindow/HelpTexts.h"
#include "mainwindow/PortList.h"
#include "mainwindow/SetupChecks.h"
#include "mainwindow/WindowPlace.h"

#include <gtest/gtest.h>

namespace korvalen {
namespace {

TEST(SetupRules, PortSelectionKeepsTheStoredEntryInsideTheList)
{
    // The position is the setting held within 0 and count - 1: 3 of 3 becomes 2, -4 becomes 0, and
    // with a single entry 2 becomes 0.
    struct Case
    {
        int setting, count, position;
    } cases[] = {{1, 3, 1}, {5, 3, 2}, {3, 3, 2}, {0, 3, 0}, {-4, 3, 0}, {2, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " of " << c.count);
        EXPECT_EQ(PortSelection(c.setting, c.count), c.position);
    }
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(PortEntries(3), (QStringList{QStringLiteral("Communications Port (COM1)"),
                                           QStringLiteral("Communications Port (COM2)"),
                                           QStringLiteral("Communications Port (COM3)")}));
    // A damaged port number must not leave the list empty (and PortSetting at -1).
    EXPECT_EQ(PortEntries(0), QStringList{QStringLiteral("Communications Port (COM1)")});
}

TEST(SetupRules, PairingNeedsTwoEqualTypesOtherThanNoneAndRedox)
{
    constexpr int Ca = 4, K = 15;
    struct Case
    {
        // Positions left out of the braces are zero, which is "None", so {Ca, Ca} stands for two
        // Ca channels and six unused ones. The cases also cover partners that are not neighbours
        // and a pair in the last two channels.
        std::array<int, MaxChannels> positions;
        bool pair;
    } cases[] = {
        {{Ca, Ca}, true},
        {{PhListPosition, 0, PhListPosition}, true},
        {{RedoxListPosition, RedoxListPosition}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{Ca, K, RedoxListPosition}, false},
        {{0, 0, 0, 0, 0, 0, K, K}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasCalibrationPair(c.positions), c.pair)
            << c.positions[0] << "," << c.positions[1];
}

TEST(SetupRules, EnterWalksThePageAndEndsOnTheMeasureButton)
{
    using C = SetupControl;
    // The order for two channels: the port, project and analyst, both averaging numbers, then for
    // each channel its type, serial number, the two further boxes and the sensor. The last sensor
    // leads to the button.
    const std::vector<SetupFocus> expected = {
        {C::ComboEntry, 16}, {C::TextEntry, 2},  {C::TextEntry, 3},  {C::TextEntry, 0},
        {C::TextEntry, 1},   {C::ComboEntry, 0}, {C::TextEntry, 4},  {C::TextEntry, 12},
        {C::TextEntry, 20},  {C::ComboEntry, 8}, {C::ComboEntry, 1}, {C::TextEntry, 5},
        {C::TextEntry, 13},  {C::TextEntry, 21}, {C::ComboEntry, 9}, {C::PageButton, 0}};
    std::vector<SetupFocus> walked{expected.front()};
    // The limit of 40 ends the walk if the chain ever runs in a circle; the expected one has 16
    // stops.
    while (walked.size() < 40 && walked.back().Control != C::PageButton) {
        const auto next = EnterFocusTarget(walked.back(), 2);
        // Checked before the value is taken, as a stop without a successor yields an empty
        // optional.
        ASSERT_TRUE(next.has_value());
        walked.push_back(*next);
    }
    EXPECT_EQ(walked, expected);

    // The 8-channel chain runs through channel 8 and ends on the same button.
    EXPECT_EQ(EnterFocusTarget({C::ComboEntry, 14}, 8), (SetupFocus{C::ComboEntry, 7}));
    // Combo box 15 is 7 + 8, the sensor of channel 8 and so the last stop; 14 belongs to channel 7
    // and still leads on to channel 8's type.
    EXPECT_EQ(EnterFocusTarget({C::ComboEntry, 15}, 8), (SetupFocus{C::PageButton, 0}));
    // Controls of unused channels are outside the chain.
    EXPECT_FALSE(EnterFocusTarget({C::TextEntry, 9}, 4).has_value());
}

TEST(SetupRules, AveragingNumbersMustDriveTheAveraging)
{
    // Accepted values lie between 1 and 32767, the largest int16_t, and fractions are rounded: 2.6
    // gives 3.
    struct Case
    {
        const char *text;
        bool ok;
        int16_t value;
    } cases[] = {{"1", true, 1},   {"32767", true, 32767}, {"2.6", true, 3},    {"0", false, 9},
                 {"-5", false, 9}, {"abc", false, 9},      {"40000", false, 9}, {"", false, 9}};
    for (const Case &c : cases) {
        // The 9 is a marker: a refused text has to leave the caller's number as it was.
        int16_t out = 9;
        EXPECT_EQ(ReadAveragingNumber(QString::fromLatin1(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

// Collects the bold runs in text order, so a test can compare wording and order in one step.
QStringList BoldParts(int page)
{
    QStringList bold;
    for (const HelpRun &run : HelpTextRuns(page)) {
        if (run.Bold)
            bold.append(run.Text);
    }
    return bold;
}

TEST(SetupRules, HelpTextsCarryTheirBoldRuns)
{
    EXPECT_EQ(BoldParts(1),
              (QStringList{QStringLiteral("4-Channel Analyzer "),
                           QStringLiteral("For measuring in several different vessels "
                                          "simultaneously"),
                           QStringLiteral("For simultaneous multi-component analysis in a "
                                          "single vessel")}));
    const QString setup = HelpText(1);
    EXPECT_EQ(setup.count(QStringLiteral("\r\n\r\n")), 3);
    EXPECT_TRUE(setup.endsWith(QStringLiteral("particularly at low concentrations.")));

    // The first bold run of this page includes the line breaks in front of its heading.
    EXPECT_EQ(BoldParts(2),
              (QStringList{QStringLiteral("\r\n\r\nData Acquisition 4-Channel Korvalen:"),
                           QStringLiteral("Data can be displayed in Graph or Table:")}));
    const QString acquisition = HelpText(2);
    EXPECT_TRUE(acquisition.contains(QStringLiteral(
        "can be selected. \r\n\r\n\r\nData can be displayed in Graph or Table:\r\n\r\nClicking "
        "'View Data File' on the previous Setup\r\nscreen (for existing data)")));
    EXPECT_TRUE(acquisition.contains(QStringLiteral("(for new data).  Data also")));
    EXPECT_TRUE(acquisition.endsWith(QStringLiteral("any combination of channels. ")));
    // A page number without a help text gives an empty list of runs.
    EXPECT_TRUE(HelpTextRuns(3).isEmpty());
}

TEST(SetupRules, WindowOutOfSightOpensOnTheFirstScreen)
{
    // Two screens side by side; the second covers x 1024 to 1823 and is less tall than the first.
    const QList<QRect> screens{QRect(0, 0, 1024, 768), QRect(1024, 0, 800, 600)};
    const QSize size(645, 485);
    EXPECT_EQ(PlaceOnScreen({100, 50}, size, screens), QPoint(100, 50));
    // The window would reach to x 2145 and hang 321 px over the right edge, but 324 px remain in
    // view, so the place is kept.
    EXPECT_EQ(PlaceOnScreen({1500, 200}, size, screens), QPoint(1500, 200));
    EXPECT_EQ(PlaceOnScreen({-620, 10}, size, screens), QPoint(0, 0)); // 25 px left in sight
    // This point lies beyond both screens, so the window opens at the first screen's corner.
    EXPECT_EQ(PlaceOnScreen({2184, 2184}, size, screens), QPoint(0, 0));
}

} // namespace
} // namespace korvalen
