// The report window loading files: the caption, the boxes, the pages and their tabs, the
// graph's first drawing on the chart, the menus after a load, ESC, closing during a load and
// bad files.
#include "ReportWindowFixture.h"

#include "measurefile/CsvExport.h"
#include "recording/Recorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace korvalen::test {
namespace {

TEST_F(ReportWindowTest, OpensWithNoFileAndTheUpdateEntriesTheRecordingAllows)
{
    const struct
    {
        RecordingStatus status;
        bool now, autoUpdate;
    } cases[] = {
        {{false, true, true}, false, false},
        {{true, false, false}, false, false},
        {{true, true, false}, true, false},
        {{true, true, true}, true, true},
    };
    for (const auto &c : cases) {
        recording = c.status;
        Make();
        EXPECT_EQ(report->mnuUpdate(0)->isEnabled(), c.now);
        EXPECT_EQ(report->mnuUpdate(1)->isEnabled(), c.autoUpdate);
    }
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Report - None"));
    EXPECT_EQ(report->lblStatus()->text(), QStringLiteral("Ready"));
    EXPECT_FALSE(report->picMode(0)->isVisible());
    EXPECT_FALSE(report->picMode(1)->isVisible());
    EXPECT_FALSE(report->Pages()->isVisible());
    for (QAction *off :
         {report->mnuFile(5), report->mnuView(0), report->mnuView(1), report->mnuView(3)})
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
    EXPECT_TRUE(report->mnuView(1)->isChecked());
    // Laid out as the value lines: a label column, then a field per channel.
    EXPECT_TRUE(report->txtHead()->toPlainText().startsWith(
        QString(15, u' ') + QStringLiteral("\tChan 1      \tChan 2      \tChan 3      \tChan 4")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(report.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(report->frameGeometry().size(),
              QSize(report::Report::OuterWidth, report::Report::OuterHeight));
}

TEST_F(ReportWindowTest, LoadsFilesIntoPagesAndDrawsTheGraphEarlyForLargeOnes)
{
    const struct
    {
        int records;
        int32_t drawnAt; // the graph's records when the chart was drawn
        int points;      // of set 1
        QStringList tabs;
    } cases[] = {
        {20, 20, 20, {"List &1"}},
        {2000, 51, 50, {"List &1"}},
        // Ten head lines and records of eight: record 4086's separator ends list 1.
        {4087, 51, 50, {"List &1", "List &2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.records);
        Make();
        const QString path = Write(QStringLiteral("run.4ch"), c.records);
        Open(path);
        // Drawn once, the first records of the first page with the project's title.
        ASSERT_EQ(draws.size(), 1);
        EXPECT_EQ(draws[0].GraphRecords, c.drawnAt);
        EXPECT_EQ(draws[0].Points, c.points);
        EXPECT_EQ(Series(3)->count(), c.points);
        EXPECT_EQ(report->Graph()->Chart()->chart()->title(),
                  QStringLiteral("4-Channel Korvalen - Generated Report: Graphic"));
        EXPECT_EQ(report->Graph()->HScroll()->maximum(), std::min(c.records, 4086));
        EXPECT_EQ(report->windowTitle(), QStringLiteral("Report - ") + path);
        EXPECT_EQ(report->lblStatus()->text(), QStringLiteral("Ready"));
        EXPECT_EQ(report->txtInfo(0)->text(), QStringLiteral("Generated"));
        EXPECT_EQ(report->txtInfo(1)->text(), QStringLiteral("Bench"));
        EXPECT_EQ(report->txtInfo(2)->text(), QStringLiteral("09:07:03  05.Mar.2026"));
        EXPECT_EQ(report->txtInfo(0)->accessibleDescription(), QStringLiteral("Generated"));
        QStringList tabs;
        for (int i = 0; i < report->Pages()->count(); ++i)
            tabs.append(report->Pages()->tabText(i));
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_TRUE(report->Pages()->isVisible());
        EXPECT_TRUE(report->picMode(0)->isVisible());
        for (QAction *on :
             {report->mnuFile(5), report->mnuView(0), report->mnuView(1), report->mnuView(3)})
            EXPECT_TRUE(on->isEnabled()) << on->text().toStdString();
        EXPECT_EQ(Row(0, 0), QString(200, QLatin1Char('-')));
        if (c.tabs.size() == 2) {
            EXPECT_EQ(Row(0, Rows(0) - 1), QString(200, QLatin1Char('-')));
            EXPECT_TRUE(Row(1, 0).startsWith(QLatin1String("Record 4087\t")));
        }
        EXPECT_FALSE(state->Report.ReportLoading);
    }

    // The text tab shows the graph page's list; the graph's entries go with the graph tab.
    report->TabStrip()->setCurrentIndex(1);
    EXPECT_TRUE(report->picMode(1)->isVisible());
    EXPECT_FALSE(report->picMode(0)->isVisible());
    EXPECT_FALSE(report->mnuView(0)->isEnabled());
    EXPECT_FALSE(report->mnuView(3)->isEnabled());
    report->Pages()->setCurrentIndex(1);
    EXPECT_EQ(state->Report.TextPage, 1);
}

TEST_F(ReportWindowTest, EscStopsALoadOfTheRecordedFileAndRecordingGoesOn)
{
    Make();
    const QString path = Write(QStringLiteral("run.4ch"), 2000);
    state->Recording.DataFileName = path;
    report->SetStepLineLimit(50);
    messages.FileAnswers.push_back(path);
    report->mnuFile(0)->trigger();
    ASSERT_TRUE(state->Report.ReportLoading);

    // Automatic records wait while the recorded file loads.
    Recorder recorder(state->Acquisition(), {});
    recorder.AutoRecording = true;
    recorder.RecordPeriod = 1.0f;
    recorder.LastRecordTime = clock.Now().addSecs(-5);
    recorder.RecordCount = 2000;
    state->Averaging.AveragingReady = true;
    const measure::ReadingGrid grid{};
    EXPECT_EQ(recorder.ClockTick({}, grid, true), TickOutcome::Skipped);

    // Closing is refused while loading.
    ASSERT_TRUE(RunSlicesUntil([this] { return state->Report.Pages.At(0).LineCount() > 100; }));
    report->close();
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(messages.LastPrompt(), QStringLiteral("Press ESC to stop current data loading."));

    QTest::keyClick(report->TabStrip(), Qt::Key_Escape);
    WaitIdle();
    EXPECT_FALSE(state->Report.ReportLoading);
    EXPECT_EQ(report->lblStatus()->text(), QStringLiteral("Ready"));
    EXPECT_GT(Rows(0), 100);
    EXPECT_LT(Rows(0), 8 + 2000 * 8);
    // The recorded file is never drawn early: the page tabs stay hidden until the next load.
    EXPECT_TRUE(draws.isEmpty());
    EXPECT_EQ(Series(1)->count(), 0);
    EXPECT_FALSE(report->Pages()->isVisible());

    clock.Advance(5);
    EXPECT_EQ(recorder.ClockTick({}, grid, true), TickOutcome::Stored);
    report->close();
    EXPECT_FALSE(report->isVisible());
    EXPECT_FALSE(state->Recording.ReaderOpen());
}

TEST_F(ReportWindowTest, BadFilesGiveAClearMessage)
{
    Make();
    generated::FileOptions none;
    none.Records = 0;
    const struct
    {
        QByteArray bytes; // null: no file at all
        QString message;  // %1 stands for the file's name
    } cases[] = {
        {QByteArray(""), QStringLiteral("The file %1 is empty.")},
        {QByteArray("\x01\x02\x03\r\nnot\r\nours\r\n"),
         QStringLiteral("The file %1 is not a measurement file.")},
        {generated::HeadBytes(none), QStringLiteral("The file %1 holds no records.")},
        {QByteArray(), QStringLiteral("Unexpected error - %1")},
    };
    for (const auto &c : cases) {
        const QString path = dir.File(QStringLiteral("bad.4ch"));
        const QString expected = c.bytes.isNull() ? c.message.arg(QString()) : c.message.arg(path);
        QFile::remove(path);
        if (!c.bytes.isNull())
            TestDir::WriteBytes(path, c.bytes);
        messages.Clear();
        Open(path);
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_TRUE(messages.LastPrompt().startsWith(expected))
            << messages.LastPrompt().toStdString();
        EXPECT_EQ(messages.Shown.last().Icon(), mb::Exclamation);
        EXPECT_TRUE(report->LoadIdle());
    }
    EXPECT_TRUE(
        messages.LastPrompt().endsWith(QStringLiteral("Error location -- Report - ViewFile")))
        << messages.LastPrompt().toStdString();
}

// A made-up file of records 1..`records`: the records in `torn` lack their dashes line, and
// those in `renamed` are headed with another text in place of "Record " + number.
QByteArray DamagedFile(int records, QList<int> torn, QMap<int, QByteArray> renamed = {})
{
    generated::FileOptions options;
    QByteArray bytes = generated::HeadBytes(options);
    const QByteArray dashes = QByteArray(150, '-') + "\r\n";
    for (int n = 1; n <= records; ++n) {
        QByteArray block = generated::RecordBytes(n, options);
        if (torn.contains(n))
            block.chop(dashes.size());
        if (renamed.contains(n))
            block.replace("Record " + QByteArray::number(n) + '\t', renamed[n] + '\t');
        bytes += block;
    }
    return bytes;
}

// Regression: a load of a file with torn records, or with records whose number does not read,
// said "Ready" as if every record were whole. The status names them as the CSV export of the
// same file does.
TEST_F(ReportWindowTest, TheStatusAfterALoadNamesTornAndUnnumberedRecordsAsTheCsvExportDoes)
{
    const struct
    {
        QByteArray bytes;
        QString status;
    } cases[] = {
        {DamagedFile(4, {}), QStringLiteral("Ready")},
        // Record 2 is followed directly by record 3; the file ends inside record 4.
        {DamagedFile(4, {2, 4}),
         QStringLiteral("Ready - records 2 and 4 are torn (they have no end line).")},
        {DamagedFile(14, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         QStringLiteral("Ready - records 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more are torn "
                        "(they have no end line).")},
        {DamagedFile(4, {3}, {{2, "Record 1E400"}, {4, "Record -2147483649"}}),
         QStringLiteral("Ready - record 3 is torn (it has no end line); the records headed "
                        "\"Record 1E400\" and \"Record -2147483649\" have no valid record "
                        "number.")},
    };
    Make();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        const QString path = dir.File(QStringLiteral("damaged.4ch"));
        TestDir::WriteBytes(path, c.bytes);
        Open(path);
        EXPECT_EQ(report->lblStatus()->text(), c.status);
        // The pages show every line of the file all the same.
        EXPECT_EQ(Rows(0), c.bytes.count('\n') - 2);

        const measure::CsvExportResult csv =
            measure::ExportCsv(path, dir.File(QStringLiteral("damaged.csv")));
        QStringList told;
        for (const QString &gap : csv.Gaps)
            told << gap.section(QStringLiteral(" and is left out"), 0, 0)
                        .section(QStringLiteral(" and are left out"), 0, 0);
        EXPECT_EQ(told.isEmpty() ? QStringLiteral("Ready")
                                 : QStringLiteral("Ready - ") + told.join(QStringLiteral("; ")) +
                                       QLatin1Char('.'),
                  c.status);
    }
}

// A recorded file read while its last record was being written: the update that brings the
// rest of it ends the record, and the status no longer calls it torn; an earlier torn record
// stays named.
TEST_F(ReportWindowTest, AnUpdateThatEndsATornRecordTakesItFromTheStatus)
{
    recording = {true, true, false};
    Make();
    const QString path = dir.File(QStringLiteral("rec.4ch"));
    TestDir::WriteBytes(path, DamagedFile(3, {1, 3}));
    state->Recording.DataFileName = path;
    Open(path);
    ASSERT_EQ(report->lblStatus()->text(),
              QStringLiteral("Ready - records 1 and 3 are torn (they have no end line)."));

    generated::FileOptions options;
    TestDir::WriteBytes(state->Recording.TempFileName,
                        QByteArray(150, '-') + "\r\n" + generated::RecordBytes(4, options));
    state->Recording.UnflushedRecords = true;
    report->mnuUpdate(0)->trigger();
    WaitIdle();
    EXPECT_EQ(measure::GetPageRange(state->Report.Pages.At(0)).last, 4);
    EXPECT_EQ(report->lblStatus()->text(),
              QStringLiteral("Ready - record 1 is torn (it has no end line)."));
}

} // namespace
} // namespace korvalen::test
