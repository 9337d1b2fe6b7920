// The record search window driven through its keys and lists.
#include "report/frmSrch.h"

#include "SearchFixture.h"
#include "support/Contrast.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestRun.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QAccessible>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace korvalen::test {
namespace {

// Gathers the entry texts in list order, so one comparison covers wording, order and count.
QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Each test gets a fresh report and a shown 4-channel window on it. Tests act through key presses
// and read the result back from the window's widgets.
class frmSrchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The report has to be filled before the window is built, because the signal list is
        // expected to be complete as soon as the window opens.
        FillSearchReport(report);
        window = std::make_unique<frmSrch>(report, 4);
        // The unique_ptr owns the window. If closing also deleted it, the pointer would delete it
        // a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }

    // Types the text and presses Enter in the entry.
    void Search(const char *keys)
    {
        // Clearing first keeps a second search in the same test from depending on what the
        // previous one left in the entry or had selected.
        window->txtEntry()->clear();
        QTest::keyClicks(window->txtEntry(), QString::fromLatin1(keys));
        QTest::keyClick(window->txtEntry(), Qt::Key_Return);
    }
    // A user's choice in a list, by keyboard from its first entry.
    static void Choose(QComboBox *box, int index)
    {
        // Home goes to entry 0 and each Down moves one further, so index 2 passes through entry 1
        // on the way. If the box already stands on entry 0, index 0 changes nothing and no choice
        // is signalled.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    QString Value() const { return window->lblRtn(1)->text(); }

    // Declared before the window so that it is destroyed after it; the window goes on reading this
    // object, as the test that changes the report in place shows.
    ReportState report;
    std::unique_ptr<frmSrch> window;
};

TEST_F(frmSrchTest, OpensReadyOnTopWithoutBlockingAndListsTheSignals)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Record Search"));
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->fraValue()->title(), QStringLiteral("Value Check"));
    EXPECT_EQ(window->lblStatus()->text(), QStringLiteral("Ready"));
    // Channels come first, then temperature sensors. Chan. 3 is missing, so a position in the list
    // is not a channel number: index 2 is Chan. 4 and index 3 is Temp. 1.
    EXPECT_EQ(Items(window->cboChan()),
              QStringList({"Chan. 1", "Chan. 2", "Chan. 4", "Temp. 1", "Temp. 2"}));
    EXPECT_EQ(window->cboChan()->currentIndex(), 0);
    EXPECT_FALSE(window->cboUnit()->isEnabled());
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_TRUE(window->txtComment()->isReadOnly());
    EXPECT_EQ(window->lblRtn(0)->accessibleName(), QStringLiteral("Time And Date"));
    EXPECT_EQ(window->lblRtn(1)->accessibleName(), QStringLiteral("Value"));
}

TEST_F(frmSrchTest, FindsRecord35ByItsNumberWithItsTimeCommentAndValues)
{
    // Only digits reach the entry.
    Search("3a5 .");
    EXPECT_EQ(window->txtEntry()->text(), QStringLiteral("35"));
    // The number stays selected after a search, so the next key typed replaces it.
    EXPECT_EQ(window->txtEntry()->selectedText(), QStringLiteral("35"));
    EXPECT_EQ(window->lblStatus()->text(), QStringLiteral("Ready"));
    // The time and the date on a line each.
    EXPECT_EQ(window->lblRtn(0)->text(), QStringLiteral("10:15:30\n18.Dec.2026"));
    // The label breaks the line between time and date, while the accessible name joins them with a
    // space.
    EXPECT_EQ(window->lblRtn(0)->accessibleName(),
              QStringLiteral("Time And Date: 10:15:30 18.Dec.2026"));
    EXPECT_EQ(window->txtComment()->text(), QStringLiteral("after buffer change"));
    EXPECT_TRUE(window->cboChan()->isEnabled());
    EXPECT_TRUE(window->cboUnit()->isEnabled());
    EXPECT_EQ(Items(window->cboUnit()), QStringList({"mV", "ppm", "mol/l"}));
    // 0.05 is scientific only under mol/l.
    EXPECT_EQ(Value(), QStringLiteral("0.1"));
    Choose(window->cboUnit(), 2);
    EXPECT_EQ(Value(), QStringLiteral("5.00E-02"));
    EXPECT_EQ(window->lblRtn(1)->accessibleName(), QStringLiteral("Value: 5.00E-02"));
    Choose(window->cboUnit(), 1);
    EXPECT_EQ(Value(), QStringLiteral("2004.0"));
    // Another channel refills the unit list and starts again at its first unit: ppm at index 1 was
    // chosen before, yet the value shown is the mV one, not the pH one.
    Choose(window->cboChan(), 1);
    EXPECT_EQ(Items(window->cboUnit()), QStringList({"mV", "pH"}));
    EXPECT_EQ(Value(), QStringLiteral("-120.5"));
    Choose(window->cboUnit(), 1);
    EXPECT_EQ(Value(), QStringLiteral("6.9"));
    Choose(window->cboChan(), 3);
    EXPECT_EQ(Items(window->cboUnit()), QStringList({"\u00B0C"}));
    EXPECT_EQ(Value(), QStringLiteral("25.3"));
}

// Regression: a found record was heard as "2 selected", and "Not Found" not at all; neither
// result could be reached by keyboard.
TEST_F(frmSrchTest, TheResultIsAnnouncedAndReachableByKeyboard)
{
    // Looks the text up anew on each call, so the same lambda serves both searches.
    const auto announced = [&] {
        return QAccessible::queryAccessibleInterface(AnnouncerOf(window.get()))
            ->text(QAccessible::Name)
            .toStdString();
    };
    Search("35");
    // The announcement joins the record number, time and date with the channel, unit and value
    // currently chosen in the lists.
    EXPECT_EQ(announced(), "Record 35: 10:15:30 18.Dec.2026, Chan. 1 mV 0.1");
    EXPECT_EQ(window->lblStatus()->accessibleName(), QStringLiteral("Status: Ready"));
    Search("99999");
    EXPECT_EQ(announced(), "Not Found");
    EXPECT_EQ(window->lblStatus()->accessibleName(), QStringLiteral("Status: Not Found"));
    // The results are one stop of the Tab chain.
    EXPECT_EQ(window->lblRtn(0)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(window->lblStatus()->focusPolicy(), Qt::NoFocus);
}

// The desktop's colours come before the window, as a theme's do: a window made under the light
// colours keeps them, so changing them afterwards would measure the light window three times.
class frmSrchContrast : public frmSrchTest, public ::testing::WithParamInterface<std::string>
{
protected:
    void SetUp() override
    {
        desktop_ = std::make_unique<DesktopColours>(GetParam());
        frmSrchTest::SetUp();
    }
    void TearDown() override
    {
        // The window must go before the colours it was made under. Left to the destructors the
        // order would be reversed, since members of the derived class are destroyed before those
        // of the base.
        window.reset();
        desktop_.reset();
    }

private:
    std::unique_ptr<DesktopColours> desktop_;
};

TEST_P(frmSrchContrast, EveryTextReadsOnLightAndDarkDesktops)
{
    // A found record fills the result labels, so their texts are measured too.
    Search("35");
    EXPECT_THAT(LowContrastTexts(window.get()), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, frmSrchContrast, ::testing::ValuesIn(DesktopNames()),
                         DesktopTestName);

TEST_F(frmSrchTest, ATextThatIsNoNumberShowsAsZeroFirstAndAsItStandsWhenItsUnitIsChosen)
{
    Search("35");
    Choose(window->cboChan(), 2); // Chan. 4, a Redox channel whose mV field reads "NA"
    EXPECT_EQ(Items(window->cboUnit()), QStringList({"mV"}));
    EXPECT_EQ(Value(), QStringLiteral("0.0"));
    // Choosing its only unit again is still a choice.
    Q_EMIT window->cboUnit()->activated(0);
    EXPECT_EQ(Value().trimmed(), QStringLiteral("NA"));
}

TEST_F(frmSrchTest, TypingAfterASearchGreysTheListsUntilTheNextSearch)
{
    Search("35");
    // The search left "35" selected, so one Backspace empties the entry and the 8 typed below
    // makes the number 8, not 38.
    QTest::keyClick(window->txtEntry(), Qt::Key_Backspace);
    EXPECT_FALSE(window->cboChan()->isEnabled());
    EXPECT_FALSE(window->cboUnit()->isEnabled());
    // The earlier record stays shown until Enter.
    EXPECT_EQ(window->txtComment()->text(), QStringLiteral("after buffer change"));
    QTest::keyClicks(window->txtEntry(), QStringLiteral("8"));
    // This is the keypad's Enter; the other searches press Return, and both must start one.
    QTest::keyClick(window->txtEntry(), Qt::Key_Enter);
    EXPECT_TRUE(window->cboChan()->isEnabled());
    EXPECT_EQ(window->lblRtn(0)->text(), QStringLiteral("10:08:00\n18.Dec.2026"));
    // This comment itself contains "Record 9", a tab and dashes. It must be shown whole and not be
    // taken for the start of another record.
    EXPECT_EQ(window->txtComment()->text(), QStringLiteral("pH Record 9\tnext ---- mV"));
}

TEST_F(frmSrchTest, UnknownNumbersEmptyTheWindowAndSayNotFound)
{
    // The last number exceeds the 32-bit integer range and must not wrap round to an existing
    // record.
    for (const char *keys : {"0", "20", "37", "99999999999"}) {
        // Finding record 35 first fills the window in every round, so the empty fields below prove
        // that the failed search cleared them.
        Search("35");
        ASSERT_EQ(window->lblStatus()->text(), QStringLiteral("Ready"));
        Search(keys);
        EXPECT_EQ(window->lblStatus()->text(), QStringLiteral("Not Found")) << keys;
        EXPECT_TRUE(window->lblRtn(0)->text().isEmpty()) << keys;
        EXPECT_EQ(window->lblRtn(0)->accessibleName(), QStringLiteral("Time And Date")) << keys;
        EXPECT_TRUE(Value().isEmpty()) << keys;
        EXPECT_TRUE(window->txtComment()->text().isEmpty()) << keys;
        EXPECT_EQ(window->cboUnit()->count(), 0) << keys;
        EXPECT_FALSE(window->cboChan()->isEnabled()) << keys;
    }
    // Enter on an empty entry searches nothing.
    window->txtEntry()->clear();
    QTest::keyClick(window->txtEntry(), Qt::Key_Return);
    EXPECT_EQ(window->lblStatus()->text(), QStringLiteral("Not Found"));
}

TEST_F(frmSrchTest, AnotherFileShownForgetsTheRecordAndListsItsSignals)
{
    Search("35");
    // The index is zero-based: the fifth entry is channel 5, the only one in use.
    report.ChanKind = {ChannelKind::None, ChannelKind::None, ChannelKind::None, ChannelKind::None,
                       ChannelKind::PH,   ChannelKind::None, ChannelKind::None, ChannelKind::None};
    report.ChanTempSensor = {0, 0, 0, 0, 3, 0, 0, 0};
    // The report was changed in place, so the window has to be told to list its signals again and
    // drop the record it shows.
    window->ReportFileChanged();
    // Sensor 3 is not listed either, as it belongs to that channel.
    EXPECT_EQ(window->cboChan()->count(), 0); // channel 5 lies beyond the 4-channel variant
    EXPECT_TRUE(window->lblRtn(0)->text().isEmpty());
    EXPECT_TRUE(window->txtComment()->text().isEmpty());
    EXPECT_EQ(window->cboUnit()->count(), 0);
}

TEST(frmSrchApp, TheEightChannelVariantReadsTheReportOfTheApplicationState)
{
    FakeMessages messages;
    FakeClock clock;
    TestRun app(AppConfig{8, true, QString()}, messages, clock);
    FillSearchReport(app.Report);
    // Index 7 is channel 8, which adds "Chan. 8" to the list, and its sensor 4 adds "Temp. 4".
    app.Report.ChanKind[7] = ChannelKind::Redox;
    app.Report.ChanTempSensor[7] = 4;
    // The window keeps its delete-on-close behaviour here, so a QPointer watches it: it turns null
    // once the window is destroyed.
    QPointer<frmSrch> window = new frmSrch(app.Report, app.Config.ChannelCount);
    window->show();
    EXPECT_EQ(Items(window->cboChan()), QStringList({"Chan. 1", "Chan. 2", "Chan. 4", "Chan. 8",
                                                     "Temp. 1", "Temp. 2", "Temp. 4"}));
    QTest::keyClicks(window->txtEntry(), QStringLiteral("35"));
    QTest::keyClick(window->txtEntry(), Qt::Key_Return);
    EXPECT_EQ(window->lblStatus()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(window->lblRtn(1)->text(), QStringLiteral("0.1"));
    // Closing destroys the window, as the report's close does.
    window->close();
    // Qt deletes a closed window through a posted event. No event loop runs in the test, so that
    // event has to be delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
} // namespace korvalen::test
