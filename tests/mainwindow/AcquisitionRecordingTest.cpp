// Recording from the acquisition page: manual records into a byte-exact file, automatic records
// on the clock, "&Stop", the period check and a cancelled save dialog.
#include "AcquisitionFixture.h"

#include <QFileInfo>

namespace korvalen::test {
namespace {

// Records from the page by hand and on a period, then checks the counter, the buttons and the
// bytes on disk. Each test calls MakeTwoChannels, which leaves the page with a finished first
// reading, and then presses Record. New records normally collect in the temporary file and reach
// the chosen file through FlushTempFile, so most tests look at the temporary bytes. Time comes
// from the fixture's fake clock: a test moves the clock and then calls ClockTick, since moving the
// clock alone records nothing.
class AcquisitionRecordingTest : public AcquisitionTest
{
protected:
    // Channel 1 "Ca" with sensor 1, channel 2 "H (pH)" without sensor, 3 and 4 unused.
    void MakeTwoChannels()
    {
        Make();
        SetChannel(0, QStringLiteral("Ca"), 1, QStringLiteral("CA-01"), QStringLiteral("Ag/AgCl"),
                   QStringLiteral("R-7"));
        Calibrate(0, 0.0f, {10.0f, 100.0f}, {20.0f, 48.0f});
        // Calibrate does not fill the slopes. This one matches its points: 10 to 100 ppm is one
        // decade, and 48 - 20 = 28 mV.
        state->Data.Calibrations[0].CalibSlopes[0] = 28.0f;
        SetChannel(1, QStringLiteral("H (pH)"), 0, QStringLiteral("PH-02"));
        Calibrate(1, 0.0f, {4.0f, 7.0f}, {177.0f, 0.0f}, QStringLiteral("10:20:30 04.Mar.2026"));
        // Again derived from the points: (0 - 177) / (7 - 4) = -59 mV per pH, so the 59 mV input
        // below stands for pH 6.
        state->Data.Calibrations[1].CalibSlopes[0] = -59.0f;
        source.Values = {34.0f, 59.0f, 0, 0, 0, 0, 0, 0, 750.0f};
        Enter();
        // Ends the busy state that Enter begins. Without this tick, the tests' first click on
        // Record would be ignored.
        page->ReadTick();
    }

    // Reads the file anew on each call, and takes its name from the state each time because a
    // recording may move on to another temporary file.
    QByteArray TempBytes() const { return TestDir::ReadBytes(state->Recording.TempFileName); }
};

TEST_F(AcquisitionRecordingTest, ThreeManualRecordsGiveTheExpectedFile)
{
    MakeTwoChannels();
    const QString file = AnswerSaveDialog();
    QString caption;
    QObject::connect(page.get(), &AcquisitionPage::CaptionFileChanged,
                     [&](const QString &name) { caption = name; });

    // The seconds are steps from the record before, so the three records lie 0, 10 and 30 seconds
    // after the start. The empty comment covers a record without one.
    const std::array<std::pair<const char *, int>, 3> records{
        {{"first", 0}, {"", 10}, {"third one", 20}}};
    for (const auto &[comment, seconds] : records) {
        clock.Advance(seconds);
        page->txtComment()->setText(QString::fromUtf8(comment));
        page->RecordClicked();
        EXPECT_TRUE(page->txtComment()->text().isEmpty());
        EXPECT_TRUE(page->BackEnabled());
    }
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("3"));
    EXPECT_EQ(messages.Dialogs.size(), 1); // only the first record of a visit asks
    ASSERT_EQ(messages.Dialogs.size(), 1);
    EXPECT_TRUE(messages.Dialogs[0].save);
    EXPECT_EQ(caption, file);
    EXPECT_EQ(state->Recording.DataFileName, file);
    EXPECT_TRUE(state->Recording.UnflushedRecords);
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.LastPrompt().toStdString();

    // Up to here the records are only in the temporary file; the flush is what brings them into
    // the chosen file.
    FlushTempFile(state->Recording.TempFileName, state->Recording.DataFileName);
    const QByteArray expected = TestDir::ReadBytes(
        QStringLiteral(KORVALEN_SOURCE_DIR "/tests/mainwindow/acquisition_three_records.4ch"));
    // An empty reference would otherwise let an empty result pass the comparison.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(TestDir::ReadBytes(file), expected);
}

TEST_F(AcquisitionRecordingTest, NewVisitReplacesTheChosenFileAndCountsFromOne)
{
    MakeTwoChannels();
    const QString file = AnswerSaveDialog();
    // The chosen file already has contents, so the check after the flush can tell replacing from
    // appending.
    TestDir::WriteBytes(file, "old contents\r\n");
    page->RecordClicked();
    page->RecordClicked();
    page->Leave();
    // Empties the temporary file of the first visit's two records, so the count of 1 further down
    // belongs to the second visit alone.
    FlushTempFile(state->Recording.TempFileName, state->Recording.DataFileName);
    EXPECT_FALSE(TestDir::ReadBytes(file).contains("old contents"));

    // The next visit asks for a new file and its records start again at 1.
    const QString second = AnswerSaveDialog(QStringLiteral("run2.4ch"));
    Enter();
    page->ReadTick();
    page->RecordClicked();
    EXPECT_EQ(messages.Dialogs.size(), 2);
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("1"));
    EXPECT_TRUE(TempBytes().contains("\r\nRecord 1\tAt\t"));
    EXPECT_EQ(CountRecords(TempBytes()), 1);
    EXPECT_EQ(state->Recording.DataFileName, second);
}

// The clock starts at 09:07:03 and the period P is 30 s. Record 2 falls at 09:07:33, the one due
// at 09:08:03 is skipped, and record 3 falls at 09:08:33. A skipped record uses up no number and
// does not shift the schedule.
TEST_F(AcquisitionRecordingTest, AutomaticRecordsFollowThePeriodAndSkipWhileTheRingRefills)
{
    MakeTwoChannels();
    AnswerSaveDialog();
    SetAutomatic(QStringLiteral("30"));
    page->txtComment()->setText(QStringLiteral("start"));
    page->RecordClicked(); // record 1 at once
    EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Stop"));
    EXPECT_FALSE(page->BackEnabled());
    EXPECT_FALSE(page->txtTimer()->isEnabled());
    EXPECT_TRUE(page->txtComment()->text().isEmpty());

    // Ticks through 29 of the 30 seconds; none of them may record early.
    for (int s = 1; s < 30; ++s) {
        clock.Advance(1);
        page->ClockTick();
    }
    EXPECT_EQ(CountRecords(TempBytes()), 1);
    clock.Advance(1);
    page->txtComment()->setText(QStringLiteral("at P"));
    page->ClockTick(); // P
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("2"));
    EXPECT_TRUE(TempBytes().contains("Record 2\tAt\t09:07:33 05.Mar.2026\r\nComment:\tat P\r\n"));
    EXPECT_TRUE(page->txtComment()->text().isEmpty());

    // A new averaging number refills the ring: the record due at 2P is skipped, and its
    // comment waits for the next record.
    messages.PromptAnswers.push_back(QStringLiteral("3"));
    // Makes the page busy again until the next ReadTick, and both Record and the automatic records
    // hold back for that time.
    page->AverageNumberClicked(QStringLiteral("2"));
    ASSERT_TRUE(page->IsBusy());
    page->RecordClicked(); // ignored while the ring fills
    EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Stop"));
    page->txtComment()->setText(QStringLiteral("kept"));
    clock.Advance(30);
    page->ClockTick(); // 2P
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("2"));
    EXPECT_EQ(page->txtComment()->text(), QStringLiteral("kept"));

    page->ReadTick(); // the ring is full again
    // At 59 s after P nothing is due yet. The skipped record is not made up for as soon as the
    // ring is full; the next one comes at the full period.
    clock.Advance(29);
    page->ClockTick();
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("2")); // one period after the skipped one
    clock.Advance(1);
    page->ClockTick(); // 3P
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("3"));
    EXPECT_TRUE(TempBytes().contains("Record 3\tAt\t09:08:33 05.Mar.2026\r\nComment:\tkept\r\n"));

    page->RecordClicked(); // "&Stop"
    EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Record"));
    EXPECT_TRUE(page->BackEnabled());
    EXPECT_TRUE(page->txtTimer()->isEnabled());
    // Four whole periods pass in one step, so a schedule still running after the stop would show
    // up as a further record.
    clock.Advance(120);
    page->ClockTick();
    EXPECT_EQ(CountRecords(TempBytes()), 3);
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.LastPrompt().toStdString();
}

TEST_F(AcquisitionRecordingTest, AnHourOfAutomaticRecordingInAMoment)
{
    MakeTwoChannels();
    AnswerSaveDialog();
    SetAutomatic(QStringLiteral("60"));
    page->RecordClicked();
    for (int s = 0; s < 3600; ++s) {
        clock.Advance(1);
        page->ClockTick();
    }
    // One record at the click and 3600 / 60 = 60 more on the clock make 61, the last exactly one
    // hour after the start.
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("61"));
    EXPECT_EQ(CountRecords(TempBytes()), 61);
    EXPECT_TRUE(TempBytes().contains("Record 61\tAt\t10:07:03 05.Mar.2026\r\n"));
}

TEST_F(AcquisitionRecordingTest, OneSecondPeriodRecordsOnEveryTickOfAnUnevenClock)
{
    MakeTwoChannels();
    // Moves the start by half a second, away from the edge of a second, so that ticks 10 ms early
    // or late do not cross it.
    clock.Set(clock.Now().addMSecs(500));
    AnswerSaveDialog();
    SetAutomatic(QStringLiteral("1"));
    page->RecordClicked();
    // A one-second timer fires a little early or late; every tick still passes a second.
    for (int tick = 0; tick < 60; ++tick) {
        // The ticks come 0.99 s, 2.00 s, 2.99 s and 4.00 s after the start. Waiting for a full
        // 1000 ms since the last record would miss the first tick; counting in clock seconds gives
        // one record per tick, 60 after the first.
        clock.Set(clock.Now().addMSecs(tick % 2 == 0 ? 990 : 1010));
        page->ClockTick();
    }
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("61"));
}

TEST_F(AcquisitionRecordingTest, ManualModeEndsAnAutomaticRecordingButKeepsBackDisabled)
{
    MakeTwoChannels();
    AnswerSaveDialog();
    SetAutomatic(QStringLiteral("5"));
    page->RecordClicked();
    // Choosing Manual stops the automatic recording without a click on "&Stop". Unlike that click,
    // it leaves Back disabled until the next manual record.
    page->cboAcqr()->setCurrentIndex(0);
    EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Record"));
    EXPECT_FALSE(page->BackEnabled());
    // Two periods of 5 s pass, which shows that the schedule has really ended.
    clock.Advance(10);
    page->ClockTick();
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("1"));

    page->RecordClicked(); // a manual record enables "< &Back" again
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("2"));
    EXPECT_TRUE(page->BackEnabled());
}

TEST_F(AcquisitionRecordingTest, WhileTheReportFollowsRecordsGoStraightIntoTheFile)
{
    MakeTwoChannels();
    const QString file = AnswerSaveDialog();
    // With a reader open, the first record also raises UpdateOffered, seen below as "now" after
    // "auto on".
    state->Recording.SetReaderOpen(true);
    QStringList calls;
    int appended = 0;
    RecordingState *recording = &state->Recording;
    QObject::connect(recording, &RecordingState::AutoRecordingChanged,
                     [&](bool on) { calls << (on ? "auto on" : "auto off"); });
    QObject::connect(recording, &RecordingState::UpdateOffered, [&] { calls << "now"; });
    // Notes only the end of following, because the test itself switches it on further down.
    QObject::connect(recording, &RecordingState::FollowingChanged, [&](bool on) {
        if (!on)
            calls << "end";
    });
    QObject::connect(
        recording, &RecordingState::RecordAppended, [&](const QByteArray &block, int32_t number) {
            EXPECT_TRUE(block.startsWith("Record " + QByteArray::number(number) + "\tAt\t"));
            appended = number;
        });
    SetAutomatic(QStringLiteral("10"));
    page->RecordClicked(); // record 1 and the head go to the temporary file
    EXPECT_EQ(calls, QStringList({"auto on", "now"}));

    state->Recording.SetFollowed(true); // the report's "Update &Auto." after its flush
    clock.Advance(10);
    page->ClockTick();
    EXPECT_EQ(appended, 2);
    // No flush has run in this test, so the head and record 1 are still in the temporary file and
    // the chosen file begins with record 2. The temporary count stays at 1 because the new record
    // went past it.
    EXPECT_TRUE(TestDir::ReadBytes(file).startsWith("Record 2\tAt\t"));
    EXPECT_EQ(CountRecords(TempBytes()), 1);

    // Leaves only what the stop causes in the list; the order matters too, with following ended
    // before automatic recording is reported off.
    calls.clear();
    page->RecordClicked(); // "&Stop" ends the following too
    EXPECT_EQ(calls, QStringList({"end", "auto off"}));
    EXPECT_FALSE(state->Recording.Followed());
}

// Both an empty box and "0" count as less than one second. The check comes before the save dialog,
// so no file is asked for, and the focus goes to the period box for a new entry.
TEST_F(AcquisitionRecordingTest, PeriodBelowOneSecondIsRefused)
{
    for (const char *period : {"", "0"}) {
        SCOPED_TRACE(period);
        MakeTwoChannels();
        page->show();
        AnswerSaveDialog();
        SetAutomatic(QString::fromLatin1(period));
        page->RecordClicked();
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_EQ(messages.Shown[0].Prompt,
                  QStringLiteral("The period cannot be less than One second"));
        EXPECT_EQ(messages.Shown[0].Icon(), mb::Information);
        EXPECT_TRUE(messages.Dialogs.isEmpty());
        EXPECT_EQ(page->lblRec()->text(), QStringLiteral("0"));
        // Asks the page for its own focus child, which does not depend on the window being active.
        EXPECT_EQ(page->focusWidget(), page->txtTimer());
        EXPECT_EQ(page->RecordButtonCaption(), QStringLiteral("&Record"));
        messages.Clear();
        // The refused click never opened the dialog, so its answer is still queued and would carry
        // over into the next round.
        messages.FileAnswers.clear();
    }
}

// A cancelled dialog is not an error: no message appears, no file name is set and the temporary
// file stays at 0 bytes. As no file was chosen, the next click opens the dialog again.
TEST_F(AcquisitionRecordingTest, CancelledSaveDialogWritesNothing)
{
    MakeTwoChannels();
    page->RecordClicked(); // the fake dialog answers with no name
    ASSERT_EQ(messages.Dialogs.size(), 1);
    EXPECT_EQ(messages.Dialogs[0].title, QStringLiteral("Save File As"));
    EXPECT_EQ(page->lblRec()->text(), QStringLiteral("0"));
    EXPECT_EQ(QFileInfo(state->Recording.TempFileName).size(), 0);
    EXPECT_TRUE(state->Recording.DataFileName.isEmpty());
    EXPECT_TRUE(messages.Shown.isEmpty());

    // The next click asks again.
    page->RecordClicked();
    EXPECT_EQ(messages.Dialogs.size(), 2);
}

} // namespace
} // namespace korvalen::test
