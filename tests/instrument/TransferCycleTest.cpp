// The frame cycle against the emulator over real pseudo-terminals.
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::EmulatorProcess;
using test::LinkRig;
using test::WaitUntil;
using test::WriteStore;

const QString Values = QStringLiteral("1.5,-12.5,999.9,-999.9,0,750,3.2,-0.1");
constexpr float Expected[] = {1.5f, -12.5f, 999.9f, -999.9f, 0.0f, 750.0f, 3.2f, -0.1f};

// Where no time-out is expected the wait is long, so that a loaded machine answering late
// cannot turn a good frame into a time-out; where one is expected it is short.
constexpr LinkTimings PatientWait{1'000'000, 5000};

class Cycle : public testing::Test
{
protected:
    // Starts the emulator with `options`, maps COM1 to it and starts the link.
    void Start(QStringList options, LinkTimings timings = LinkRig::ManualTicks)
    {
        ASSERT_TRUE(emulator.Start(options)) << "emulator did not start";
        WriteStore(rig.storeFile, {{1, emulator.Path()}}, QStringLiteral("9600"),
                   QStringLiteral("1"));
        rig.MakeLink(timings);
        ASSERT_TRUE(rig.link->StartInstrumentLink()) << rig.link->StatusText().toStdString();
    }

    void ExpectEmulatorValues()
    {
        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ(rig.app.Data.RawValues[k], Expected[k]) << "value " << k;
    }

    EmulatorProcess emulator;
    LinkRig rig; // closes its port before the emulator's terminal goes
};

class CompleteFrame : public Cycle, public testing::WithParamInterface<QStringList>
{
};

TEST_P(CompleteFrame, ReachesRawValuesWhateverPiecesItArrivesIn)
{
    Start(QStringList{QStringLiteral("--values"), Values} + GetParam(), PatientWait);
    rig.app.Data.RawValues[8] = 5.0f;
    ASSERT_EQ(rig.Transfer(), TransferOutcome::Completed);
    ExpectEmulatorValues();
    EXPECT_EQ(rig.app.Data.RawValues[8], 5.0f) << "positions 8..11 are never filled";
    EXPECT_EQ(rig.link->StatusText(),
              QStringLiteral("Data transfer completed: ") + rig.link->TimeStampText());
    EXPECT_EQ(rig.link->ReceivedFrame().size(), 48);
    EXPECT_TRUE(rig.messages.Shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, CompleteFrame,
    testing::Values(QStringList{},
                    QStringList{QStringLiteral("--chunk"), QStringLiteral("7"),
                                QStringLiteral("--chunk-delay-ms"), QStringLiteral("20")},
                    QStringList{QStringLiteral("--chunk"), QStringLiteral("1"),
                                QStringLiteral("--chunk-delay-ms"), QStringLiteral("2")}));

struct FaultCase
{
    const char *mode;
    TransferOutcome outcome;
    const char *status;  // prefix of the status text; "" for none
    const char *message; // prefix of the message box; "" for none
};

class FaultyAnswer : public Cycle, public testing::WithParamInterface<FaultCase>
{
};

// Every second request is answered wrongly: the good one before fills RawValues, the faulty
// one must leave them alone, and the good one after must decode cleanly again (nothing left
// over from the damaged answer).
TEST_P(FaultyAnswer, IsReportedLeavesRawValuesAndTheNextFrameDecodes)
{
    const FaultCase &c = GetParam();
    const bool timesOut =
        c.outcome == TransferOutcome::NoResponse || c.outcome == TransferOutcome::ShortFrame;
    Start({QStringLiteral("--values"), Values, QStringLiteral("--fault"),
           QString::fromLatin1(c.mode), QStringLiteral("--fault-every"), QStringLiteral("2")},
          timesOut ? LinkRig::ManualTicks : PatientWait);
    ASSERT_EQ(rig.Transfer(), TransferOutcome::Completed);
    rig.app.Data.RawValues.fill(-1.0f);

    ASSERT_EQ(rig.Transfer(), c.outcome);
    for (float v : rig.app.Data.RawValues)
        EXPECT_EQ(v, -1.0f);
    const QString stamp = rig.link->TimeStampText();
    if (*c.status)
        EXPECT_EQ(rig.link->StatusText(), QString::fromLatin1(c.status) + stamp);
    else
        EXPECT_TRUE(rig.link->StatusText().isEmpty()) << rig.link->StatusText().toStdString();
    if (*c.message) {
        ASSERT_EQ(rig.messages.Shown.size(), 1);
        EXPECT_EQ(rig.messages.Shown[0].Prompt, QString::fromLatin1(c.message) + stamp);
        EXPECT_EQ(rig.messages.Shown[0].Buttons(), mb::OkOnly);
        EXPECT_EQ(rig.messages.Shown[0].Title, ProgramTitle);
        // Regression: a modal box kept the cycle busy until someone pressed OK, so an
        // unattended recording stored the last good frame's values as new records.
        EXPECT_TRUE(rig.messages.Shown[0].Codes & mb::Modeless);
    } else {
        EXPECT_TRUE(rig.messages.Shown.isEmpty());
    }
    EXPECT_FALSE(rig.link->Busy());

    ASSERT_EQ(rig.Transfer(), TransferOutcome::Completed);
    ExpectEmulatorValues();
    EXPECT_TRUE(rig.connections.empty()) << "a bad answer is no lost connection";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FaultyAnswer,
    testing::Values(
        FaultCase{"silence", TransferOutcome::NoResponse, "System not responding: ", ""},
        FaultCase{"short", TransferOutcome::ShortFrame, "Data transmission Timeout Error: ", ""},
        FaultCase{"bad-end", TransferOutcome::Uncompleted, "", "Data transmission uncompleted: "},
        FaultCase{"garbage", TransferOutcome::Uncompleted, "", "Data transmission uncompleted: "}),
    [](const testing::TestParamInfo<FaultCase> &info) {
        std::string name = info.param.mode;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// The emulator's value 1 counts the requests, so the frame that reaches RawValues tells
// which request it answered. The late answer comes well after the 300-ms wait, so that a
// stalled test process cannot see it inside the wait.
TEST_F(Cycle, ALateAnswerIsDiscardedByTheNextTransfer)
{
    Start({QStringLiteral("--counter"), QStringLiteral("1"), QStringLiteral("--fault"),
           QStringLiteral("late"), QStringLiteral("--fault-every"), QStringLiteral("2"),
           QStringLiteral("--late-ms"), QStringLiteral("1000")});
    ASSERT_EQ(rig.Transfer(), TransferOutcome::Completed);
    EXPECT_EQ(rig.app.Data.RawValues[0], 1.0f);
    ASSERT_EQ(rig.Transfer(), TransferOutcome::NoResponse);
    // The answer to request 2 arrives after its wait and sits in the receive buffer.
    ASSERT_TRUE(WaitUntil([&] { return rig.link->SerialPort().bytesAvailable() >= 48; }));
    ASSERT_EQ(rig.Transfer(), TransferOutcome::Completed);
    EXPECT_EQ(rig.app.Data.RawValues[0], 3.0f) << "the late frame of request 2 was taken";
}

TEST_F(Cycle, TicksDuringAWaitAreDroppedNotQueued)
{
    Start({QStringLiteral("--counter"), QStringLiteral("1"), QStringLiteral("--chunk"),
           QStringLiteral("8"), QStringLiteral("--chunk-delay-ms"), QStringLiteral("40")},
          LinkTimings{1'000'000, 2000});
    rig.link->TransferTick();
    ASSERT_TRUE(rig.link->Busy());
    rig.link->TransferTick();
    rig.link->TransferTick();
    ASSERT_TRUE(WaitUntil([&] { return !rig.outcomes.empty(); }));
    EXPECT_EQ(rig.outcomes, std::vector<TransferOutcome>{TransferOutcome::Completed});
    ASSERT_EQ(rig.Transfer(), TransferOutcome::Completed);
    EXPECT_EQ(rig.app.Data.RawValues[0], 2.0f) << "the instrument was asked more than once";
}

// The device vanishing: Qt reports the closed terminal again and again until the port is
// closed. The link must close it at once, keep running, and reopen the device by itself.
TEST_F(Cycle, AVanishedDeviceIsClosedOnceAndReopenedWhenItReturns)
{
    Start({QStringLiteral("--values"), Values}, LinkTimings{100, 2000});
    ASSERT_TRUE(WaitUntil([&] { return !rig.outcomes.empty(); }));
    ASSERT_EQ(rig.outcomes.back(), TransferOutcome::Completed);
    EXPECT_EQ(rig.app.Instrument.Status(), 1);

    // The system hands a closed terminal's number to the next terminal opened, which may be
    // another test's emulator running beside this one: point COM1 away from the old number
    // before anything else can take it.
    WriteStore(rig.storeFile, {{1, QStringLiteral("/dev/korvalen-test-no-such-device")}});
    emulator.Kill();
    ASSERT_TRUE(WaitUntil([&] { return !rig.connections.empty(); }));
    EXPECT_EQ(rig.connections, std::vector<bool>{false});
    EXPECT_FALSE(rig.link->IsOpen());
    EXPECT_EQ(rig.app.Instrument.Status(), 0);
    EXPECT_TRUE(rig.link->StatusText().startsWith(QStringLiteral("COM1 disconnected; retrying: ")))
        << rig.link->StatusText().toStdString();
    // Several ticks later: still closed, still quiet.
    test::RunEvents(400);
    EXPECT_LE(rig.portErrors, 5) << "the port kept reporting errors";
    EXPECT_FALSE(rig.link->Busy());
    EXPECT_TRUE(rig.link->IsRunning());

    EmulatorProcess second;
    ASSERT_TRUE(second.Start({QStringLiteral("--values"), QStringLiteral("1,2,3,4,5,6,7,8")}));
    WriteStore(rig.storeFile, {{1, second.Path()}});
    ASSERT_TRUE(WaitUntil([&] { return rig.connections.size() == 2; }));
    EXPECT_TRUE(rig.connections.back());
    EXPECT_EQ(rig.app.Instrument.Status(), 1);
    ASSERT_TRUE(WaitUntil([&] { return rig.app.Data.RawValues[7] == 8.0f; }))
        << rig.link->StatusText().toStdString();
    EXPECT_EQ(rig.link->DevicePath(1), second.Path());
}

} // namespace
} // namespace korvalen
