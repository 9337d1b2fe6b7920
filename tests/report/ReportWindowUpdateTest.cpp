// Following the recording: "Update &Now", "Update &Auto." and the records that arrive while
// the report follows, with the real flush and the real recorder.
#include "ReportWindowFixture.h"

#include "recording/Recorder.h"

#include <QFile>

namespace korvalen::test {
namespace {

class ReportUpdateTest : public ReportWindowTest
{
protected:
    // The main window's recorder going on with record `last` + 1 of the recorded file `path`,
    // straight into the file, the report hearing of each block; channel 1 reads -1.5 mV.
    std::unique_ptr<Recorder> Follow(const QString &path, int32_t last)
    {
        auto recorder = std::make_unique<Recorder>(state->Acquisition(), std::function<void()>{});
        recorder->SessionFileName = path;
        recorder->RecordCount = last;
        state->Recording.Head = {true, true};
        grid[0] = {QStringLiteral("-1.5"), QStringLiteral("N/A"), QStringLiteral("40.1"),
                   QStringLiteral("1.00E-03"), QStringLiteral("24.9")};
        return recorder;
    }

    measure::ReadingGrid grid{};
};

TEST_F(ReportUpdateTest, UpdateNowAppendsWhatWasFlushedOrSaysThereIsNothingNew)
{
    recording = {true, true, false};
    Make();
    const QString path = Record(30, 0);
    Open(path);
    ASSERT_TRUE(state->Report.ReportOnDataFile);
    const int rows = Rows(0);

    report->mnuUpdate(0)->trigger();
    EXPECT_EQ(messages.LastPrompt(), QStringLiteral("The list has been updated."));
    EXPECT_EQ(flushes, 0);

    generated::FileOptions options;
    TestDir::WriteBytes(state->Recording.TempFileName,
                        generated::RecordBytes(31, options) + generated::RecordBytes(32, options));
    state->Recording.UnflushedRecords = true;
    report->mnuUpdate(0)->trigger();
    WaitIdle();
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(Rows(0), rows + 16);
    EXPECT_TRUE(Row(0, rows).startsWith(QLatin1String("Record 31\t")));
    EXPECT_FALSE(state->Recording.UnflushedRecords);
    EXPECT_FALSE(QFile::exists(state->Recording.TempFileName));
    // The graph is refilled on the recorded file's last records while the busy window shows;
    // then the busy window is gone.
    ASSERT_EQ(draws.size(), 2);
    EXPECT_EQ(draws[1].GraphRecords, 32);
    EXPECT_EQ(draws[1].Points, 32);
    EXPECT_TRUE(draws[1].Busy);
    EXPECT_EQ(Chart().Labels.last(), QStringLiteral("32"));
    EXPECT_EQ(report->BusyWindow(), nullptr);
    EXPECT_TRUE(report->Pages()->isVisible());
}

TEST_F(ReportUpdateTest, AFailedFlushLeavesTheListAsItWas)
{
    recording = {true, true, false};
    Make();
    const QString path = Record(10, 2);
    state->Recording.UnflushedRecords = false;
    Open(path);
    const int rows = Rows(0);
    draws.clear();
    state->Recording.UnflushedRecords = true;
    flushWorks = false;
    report->mnuUpdate(0)->trigger();
    WaitIdle();
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(Rows(0), rows);
    EXPECT_TRUE(state->Recording.UnflushedRecords);
    EXPECT_TRUE(draws.isEmpty());

    // Checking "Update &Auto." does not stay checked over a failed flush: new records would
    // reach the file ahead of the ones still waiting.
    report->mnuUpdate(1)->setEnabled(true);
    report->mnuUpdate(1)->trigger();
    EXPECT_EQ(flushes, 2);
    EXPECT_FALSE(state->Report.ReportAutoUpdate);
    EXPECT_FALSE(report->mnuUpdate(1)->isChecked());
    EXPECT_EQ(Rows(0), rows);
}

TEST_F(ReportUpdateTest, UpdateNowOnAnotherFileSwitchesToTheRecordedOne)
{
    Make();
    const QString other = Write(QStringLiteral("other.4ch"), 5);
    const QString recorded = Record(10, 3);
    Open(other);
    report->mnuView(0)->trigger(); // Full view of the other file
    ASSERT_EQ(state->Report.ViewMode, 0);
    report->mnuUpdate(0)->setEnabled(true);
    report->mnuUpdate(0)->trigger();
    WaitIdle();
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Report - ") + recorded);
    EXPECT_TRUE(state->Report.ReportOnDataFile);
    EXPECT_EQ(measure::GetPageRange(state->Report.Pages.At(0)).last, 13);
    EXPECT_EQ(state->Report.ViewMode, 1);
    EXPECT_TRUE(report->mnuView(1)->isChecked());
    // The recorded file's graph cannot change its view.
    EXPECT_FALSE(report->mnuView(0)->isEnabled());
}

TEST_F(ReportUpdateTest, RecordsAppearAsTheyAreStoredWhileUpdateAutoIsChecked)
{
    recording = {true, true, true};
    Make();
    const QString path = Record(4085, 1);
    Open(path);
    report->mnuUpdate(1)->trigger(); // checks it and brings record 4086 in
    WaitIdle();
    ASSERT_TRUE(state->Report.ReportAutoUpdate);
    EXPECT_TRUE(report->mnuUpdate(1)->isChecked());
    EXPECT_FALSE(report->mnuUpdate(0)->isEnabled());
    EXPECT_FALSE(report->Pages()->isEnabled());
    EXPECT_FALSE(ScrollShown());
    EXPECT_EQ(measure::GetPageRange(state->Report.Pages.At(0)).last, 4086);
    // The block of 50 that holds record 4086.
    EXPECT_EQ(Chart().ChartBase, 4050);
    EXPECT_EQ(Series(1)->count(), 36);

    const std::unique_ptr<Recorder> recorder = Follow(path, 4086);
    ASSERT_TRUE(recorder->StoreRecord(QStringLiteral("first"), grid));
    ASSERT_TRUE(recorder->StoreRecord(QStringLiteral("second"), grid));

    // Record 4086's separator ended list 1, so 4087 begins list 2: one separator a record,
    // exactly where a fresh load puts the page break.
    ASSERT_EQ(report->Pages()->count(), 2);
    EXPECT_EQ(state->Report.TextPage, 1);
    EXPECT_EQ(state->Report.GraphPage, 1);
    EXPECT_EQ(state->Report.GraphOffset, 4086);
    EXPECT_TRUE(Row(1, 0).startsWith(QLatin1String("Record 4087\t")));
    EXPECT_EQ(Row(1, 1), QStringLiteral("Comment:\tfirst"));
    EXPECT_EQ(Row(1, 7), QString(200, QLatin1Char('-')));
    EXPECT_TRUE(Row(1, 8).startsWith(QLatin1String("Record 4088\t")));
    EXPECT_EQ(Rows(1), 16);
    // The block goes on on the chart across the page break, a point per record.
    EXPECT_EQ(Chart().ChartBase, 4050);
    EXPECT_EQ(Series(1)->count(), 38);
    EXPECT_FLOAT_EQ(Chart().Value(1, 37), -1.5f);
    EXPECT_FLOAT_EQ(Chart().Value(1, 38), -1.5f);

    // A fresh load of the file shows the same pages.
    const measure::PageSet followed = state->Report.Pages;
    report->mnuUpdate(1)->trigger();
    EXPECT_FALSE(state->Report.ReportAutoUpdate);
    Open(path);
    ASSERT_EQ(state->Report.Pages.PageCount(), followed.PageCount());
    for (int p = 0; p < followed.PageCount(); ++p)
        EXPECT_EQ(state->Report.Pages.At(p).LineCount(), followed.At(p).LineCount()) << p;
}

TEST_F(ReportUpdateTest, UpdateAutoAddsEachRecordToTheChartAndBeginsANewBlockAtRecord51)
{
    recording = {true, true, true};
    Make();
    const QString path = Record(48, 1);
    Open(path);
    report->mnuUpdate(1)->trigger();
    WaitIdle();
    EXPECT_EQ(Series(1)->count(), 49);
    EXPECT_EQ(Chart().Labels.size(), 49);

    const std::unique_ptr<Recorder> recorder = Follow(path, 49);
    const qsizetype drawn = draws.size();
    ASSERT_TRUE(recorder->StoreRecord(QString(), grid));
    EXPECT_EQ(draws.size(), drawn + 1);
    EXPECT_EQ(Series(1)->count(), 50);
    EXPECT_EQ(Series(1)->at(49), QPointF(50, -1.5));
    EXPECT_EQ(Chart().Labels.last(), QStringLiteral("50"));
    EXPECT_EQ(report->Graph()->HScroll()->value(), 50);

    // Record 51 begins the next block: its 50 labels, and a value at its first point only.
    ASSERT_TRUE(recorder->StoreRecord(QString(), grid));
    EXPECT_EQ(Chart().ChartBase, 50);
    EXPECT_EQ(Chart().Labels.first(), QStringLiteral("51"));
    EXPECT_EQ(Chart().Labels.last(), QStringLiteral("100"));
    EXPECT_EQ(Series(1)->count(), 1);
    EXPECT_EQ(Series(1)->at(0), QPointF(1, -1.5));
    // The recorder's channel 3 reads "NA": no point at 0, a break in its line.
    EXPECT_EQ(Series(3)->count(), 0);
    EXPECT_FALSE(ScrollShown());
}

TEST_F(ReportUpdateTest, OpeningAnotherFileEndsTheFollowing)
{
    recording = {true, true, true};
    Make();
    const QString recorded = Record(5, 1);
    Open(recorded);
    report->mnuUpdate(1)->trigger();
    WaitIdle();
    ASSERT_TRUE(state->Report.ReportAutoUpdate);
    Open(Write(QStringLiteral("other.4ch"), 3));
    EXPECT_FALSE(state->Report.ReportAutoUpdate);
    EXPECT_FALSE(report->mnuUpdate(1)->isChecked());
    EXPECT_TRUE(report->mnuUpdate(0)->isEnabled());
    EXPECT_TRUE(report->Pages()->isEnabled());
    EXPECT_TRUE(ScrollShown());
    EXPECT_FALSE(state->Report.ReportOnDataFile);

    // The main window's "&Stop" ends it the same way.
    report->mnuUpdate(1)->setEnabled(true);
    state->Report.ReportOnDataFile = true;
    state->Recording.UnflushedRecords = false;
    report->mnuUpdate(1)->trigger();
    ASSERT_TRUE(state->Report.ReportAutoUpdate);
    report->EndAutoFollowing();
    EXPECT_FALSE(state->Report.ReportAutoUpdate);
    EXPECT_TRUE(report->mnuUpdate(0)->isEnabled());
}

} // namespace
} // namespace korvalen::test
