// The load controller without the report window: a window double records what the load asks
// of it, in the order asked.
#include "report/ReportLoadControl.h"

#include "report/GraphDriver.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace korvalen::report {
namespace {

using korvalen::test::FakeClock;
using korvalen::test::FakeMessages;
using korvalen::test::TestDir;

// Most overrides do nothing. The double keeps just what the test checks: the last status text, the
// number of finished full loads, and how many messages had been shown when the busy window closed.
class RecordingWindow final : public LoadWindow
{
public:
    RecordingWindow(ReportState &report, int channelCount, FakeMessages &messages)
        : Messages(&messages)
        , graph_(report, channelCount, messages)
    {
    }

    void ShowPages(bool) override {}
    void ShowStatus(const QString &text) override { Status = text; }
    void ShowColumnHead(int) override {}
    void ShowTitle(const TitleInfo &) override {}
    void ShowFirstGraph() override {}
    GraphDriver &GraphGrid() override { return graph_; }
    void HidePages() override {}
    // Turns an order of calls into a number: 0 means the window closed before any message, 1 or
    // more that a message came first. If it is not called at all, the field keeps its -1, so a
    // missing call cannot pass for the right order.
    void CloseBusyWindow() override { MessagesWhenBusyClosed = Messages->Shown.size(); }
    void ShowFullLoadDone() override { ++FullLoadsDone; }
    void ShowUpdateLoadDone() override {}

    FakeMessages *Messages;
    QString Status;
    qsizetype MessagesWhenBusyClosed = -1;
    int FullLoadsDone = 0;

private:
    GraphDriver graph_;
};

// A message shown while the busy window stays on top would be hidden behind it.
TEST(ReportLoadControl, AFileThatCannotBeOpenedClosesTheBusyWindowBeforeItsMessage)
{
    TestDir dir;
    AppConfig config;
    FakeMessages messages;
    FakeClock clock;
    QString lastRoutine;
    Model data;
    ReportState report;
    RecordingState recording;
    RecordingWindow window(report, config.ChannelCount, messages);
    // Declared last, so destroyed first: the window and the state it was built with still exist
    // when the controller goes.
    ReportLoadControl load(
        ReportParts{RunContext{config, messages, clock, lastRoutine}, data, report, recording},
        window);

    // Set before the start so that the final check of ReaderLoading() sees a flag that was
    // cleared, not one that was never raised.
    load.SetReaderLoading(true);
    load.Start(dir.File(QStringLiteral("missing.4ch")), true, 0);

    EXPECT_EQ(window.MessagesWhenBusyClosed, 0);
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(window.Status, QStringLiteral("Ready"));
    // A failed open still counts as one finished full load.
    EXPECT_EQ(window.FullLoadsDone, 1);
    EXPECT_TRUE(load.Idle());
    EXPECT_FALSE(report.ReportLoading);
    EXPECT_FALSE(recording.ReaderLoading());
}

} // namespace
} // namespace korvalen::report
