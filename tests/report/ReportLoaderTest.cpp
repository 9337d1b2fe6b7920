// Loading measurement files into list pages without the window: the page rule, the graph's
// early drawing, the head's channel kinds, stopping, appending as an update does, and files
// that are damaged or not measurement files at all.
#include "report/ReportLoader.h"
#include "report/GraphFill.h"

#include "GeneratedFile.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureHead.h"
#include "support/TestDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace korvalen::report {
namespace {

using korvalen::test::TestDir;
namespace gen = korvalen::generated;

// What one complete load did. countAtDraw keeps its -1 when the early drawing hook never ran,
// which tells that apart from a drawing at count 0.
struct Loaded
{
    LoadStatus status = LoadStatus::Running;
    int earlyDraws = 0;
    int32_t countAtDraw = -1;
};

// Runs a load to its end in one call. The open is checked with EXPECT because the ASSERT macros
// return without a value and so cannot stand in a function that returns one.
Loaded Load(ReportState &report, const QString &path, LoadOptions options = {})
{
    Loaded result;
    LoadHooks hooks;
    // Captures by reference, which holds because the loader that calls the hook lives and ends
    // within this function. The count is copied at the moment of the call, since loading goes on
    // afterwards and changes it.
    hooks.InitGraphDraw = [&] {
        ++result.earlyDraws;
        result.countAtDraw = report.PageRecordCount;
    };
    ReportLoader loader(report, path, options, hooks);
    EXPECT_TRUE(loader.Open()) << loader.Error().toStdString();
    // The status is stored on every pass, so the value that ends the loop, Finished or Stopped, is
    // the one returned.
    while ((result.status = loader.Step(10)) == LoadStatus::Running) {
    }
    return result;
}

TEST(ReportLoader, PagesByTheRuleAndTheGraphAfterRecord51)
{
    TestDir dir;
    // The cases sit on both sides of each limit. 20 records end before record 51, so nothing is
    // drawn early; 4086 still fit on one page, while record 4087 opens a second one and the count
    // starts again, which leaves 1.
    const struct
    {
        int records;
        bool recorded; // the file being recorded: no early drawing
        int pages;
        int earlyDraws;
        int32_t lastPageRecords;
    } cases[] = {
        {20, false, 1, 0, 20},     {2000, false, 1, 1, 2000}, {2000, true, 1, 0, 2000},
        {4086, false, 1, 1, 4086}, {4087, false, 2, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.records);
        gen::FileOptions options;
        options.Records = c.records;
        ASSERT_TRUE(gen::WriteFile(dir.File("run.4ch"), options));
        ReportState report;
        // Must be set before the load, which uses it to decide on the early drawing: the two cases
        // with 2000 records differ in this flag alone.
        report.ReportOnDataFile = c.recorded;
        const Loaded loaded = Load(report, dir.File("run.4ch"));
        EXPECT_EQ(loaded.status, LoadStatus::Finished);
        EXPECT_EQ(report.Pages.PageCount(), c.pages);
        EXPECT_EQ(loaded.earlyDraws, c.earlyDraws);
        // Without an early drawing the value is still -1, so the comparison is made just for the
        // cases that expect one.
        if (c.earlyDraws > 0) {
            EXPECT_EQ(loaded.countAtDraw, 51);
        }
        EXPECT_EQ(report.PageRecordCount, c.lastPageRecords);

        // Page 0 begins with the head from the file's third line on; the separators show as
        // 200 "-"; every page holds whole records.
        const measure::Page &first = report.Pages.At(0);
        EXPECT_EQ(first.Line(0), QString(200, QLatin1Char('-')));
        EXPECT_TRUE(first.Line(1).startsWith(QLatin1String("Channel :")));
        EXPECT_TRUE(first.IsSeparatorAt(first.LineCount() - 1));
        if (c.pages == 2) {
            EXPECT_EQ(measure::GetPageRange(first).last, 4086);
            EXPECT_TRUE(report.Pages.At(1).Line(0).startsWith(QLatin1String("Record 4087\t")));
            EXPECT_EQ(measure::GetPageRange(report.Pages.At(1)).count, 1);
        }
    }
}

TEST(ReportLoader, ReadsTheTitleAndTheChannelKindsOfTheHead)
{
    TestDir dir;
    gen::FileOptions options;
    options.Records = 3;
    options.Channels = 8;
    ASSERT_TRUE(gen::WriteFile(dir.File("run.8ch"), options));
    ReportState report;
    LoadOptions load;
    // The channel count of the program, apart from options.Channels, which shapes the file. Here
    // they agree; the test of the head rows below covers a file with fewer channels than the
    // program.
    load.ChannelCount = 8;
    ReportLoader loader(report, dir.File("run.8ch"), load, {});
    ASSERT_TRUE(loader.Open());
    while (loader.Step(10) == LoadStatus::Running) {
    }
    EXPECT_TRUE(loader.Title().Found);
    EXPECT_EQ(loader.Title().ProjectName, QStringLiteral("Generated"));
    EXPECT_EQ(loader.Title().Analyst, QStringLiteral("Bench"));
    EXPECT_EQ(loader.Title().Created, QStringLiteral("09:07:03  05.Mar.2026"));
    // The five entries left out are value-initialised to zero. They stand for channels not in use,
    // which is why three sets are expected below.
    const std::array<ChannelKind, 8> kinds = {ChannelKind::Ion, ChannelKind::PH,
                                              ChannelKind::Redox};
    const std::array<int16_t, 8> sensors = {1, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(report.ChanKind, kinds);
    EXPECT_EQ(report.ChanTempSensor, sensors);
    EXPECT_EQ(SetSources(report, 8).size(), 3u) << "one set per channel in use";
    // The sensor row selects every channel again, as the head reader always did.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(report.ChanSelected[n]) << n;
    EXPECT_EQ(loader.RecordLines(), 3);
    EXPECT_EQ(report.FileChannels, 8);
}

// Regression: a field the head does not have (a 4-channel file in the 8-channel program, a
// damaged row) read as empty, and an empty field as the number 0: an ion-selective electrode.
TEST(HeadChannels, AFieldTheHeadDoesNotHaveIsNoElectrodeAndNoSensor)
{
    constexpr ChannelKind I = ChannelKind::Ion, P = ChannelKind::PH, R = ChannelKind::Redox,
                          N = ChannelKind::None;
    // Each case gives the two head rows and the state they must leave. A channel is expected to be
    // selected when at least one row has a field for it, even without an electrode. The empty
    // count covers just the channels within channelCount: in the first case channel 3 and channels
    // 5 to 8 make 5, in the second channels 3 and 4 make 2.
    const struct
    {
        const char16_t *electrodes, *sensors;
        int channelCount;
        std::array<ChannelKind, 8> kinds;
        std::array<int16_t, 8> sensorOf;
        std::array<bool, 8> selected;
        int empty;
    } cases[] = {
        // The 4-channel file in the 8-channel program.
        {u"Electrode   :\tCa          \tH (pH)      \tNone        \tRedox       ",
         u"Temp. Sens. :\t1           \t2           \tN/A         \tN/A         ",
         8,
         {I, P, N, R, N, N, N, N},
         {1, 2, 0, 0, 0, 0, 0, 0},
         {true, true, true, true, false, false, false, false},
         5},
        // A damaged electrode row: channels 3 and 4 have no electrode, whatever sensor they name.
        {u"Electrode   :\tCa\tRedox",
         u"Temp. Sens. :\t1\tN/A\t2\tN/A",
         4,
         {I, R, N, N, N, N, N, N},
         {1, 0, 2, 0, 0, 0, 0, 0},
         {true, true, true, true, false, false, false, false},
         2},
        // A damaged sensor row: the electrodes stay, without a sensor.
        {u"Electrode   :\tCa\tH (pH)\tRedox\tK",
         u"Temp. Sens. :\t3",
         4,
         {I, P, R, I, N, N, N, N},
         {3, 0, 0, 0, 0, 0, 0, 0},
         {true, true, true, true, false, false, false, false},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.electrodes).toStdString());
        measure::HeadChannels head;
        // Both rows are applied to the same head, electrodes first as in the file, so each must
        // leave the other's results alone. A row with too few fields is still recognised and
        // returns true.
        EXPECT_TRUE(measure::ApplyHeadLine(c.electrodes, c.channelCount, head));
        EXPECT_TRUE(measure::ApplyHeadLine(c.sensors, c.channelCount, head));
        EXPECT_EQ(head.Kind, c.kinds);
        EXPECT_EQ(head.TempSensor, c.sensorOf);
        EXPECT_EQ(head.Selected, c.selected);
        EXPECT_EQ(head.EmptyChannels, c.empty);
    }
}

// Regression: a comment holding "----" ended a record and showed as dashes, and one holding
// "Record" was taken for a record line.
TEST(ReportLoader, CommentsThatLookLikeSeparatorsOrRecordsStayText)
{
    TestDir dir;
    gen::FileOptions options;
    options.Records = 3;
    // One trap for each record: dashes inside a text, a comment of dashes alone, and a text built
    // like the first line of record 12.
    options.Comment = [](int n) -> QByteArray {
        return n == 1 ? "pause ---- resumed" : n == 2 ? "----" : "Record 12\tAt\twas odd";
    };
    ASSERT_TRUE(gen::WriteFile(dir.File("run.4ch"), options));
    ReportState report;
    Load(report, dir.File("run.4ch"));
    EXPECT_EQ(report.PageRecordCount, 3);
    const measure::Page &page = report.Pages.At(0);
    const measure::PageRange range = measure::GetPageRange(page);
    EXPECT_EQ(range.first, 1);
    // Would be 12 if the comment of record 3 were taken for a record line.
    EXPECT_EQ(range.last, 3);
    // The search includes the label, so it finds the line only if it was kept as text and not
    // turned into a separator.
    EXPECT_GE(page.FindPrefix("Comment:\t----"), 0);
    EXPECT_GE(page.FindPrefix("Comment:\tpause ---- resumed"), 0);
}

TEST(ReportLoader, AStopKeepsWhatWasReadAndAnUpdateAppendsWhatWasAdded)
{
    TestDir dir;
    gen::FileOptions options;
    options.Records = 200;
    ASSERT_TRUE(gen::WriteFile(dir.File("run.4ch"), options));
    {
        ReportState report;
        LoadOptions small;
        // Makes the first step return after 100 lines, far from the end of 200 records, so that
        // there is a running load to stop.
        small.StepLineLimit = 100;
        ReportLoader loader(report, dir.File("run.4ch"), small, {});
        ASSERT_TRUE(loader.Open());
        ASSERT_EQ(loader.Step(10), LoadStatus::Running);
        loader.RequestStop();
        EXPECT_EQ(loader.Step(10), LoadStatus::Stopped);
        // Still the lines of the first step: the step that reports Stopped adds none.
        EXPECT_EQ(report.Pages.At(0).LineCount(), 100 - 2); // the title's two lines are not shown
        EXPECT_LT(loader.Percent(), 100);
    }

    // A recorded file that grew by two records: an update reads only those, ignores a stop,
    // and leaves the count of the full load alone.
    ReportState report;
    report.ReportOnDataFile = true;
    LoadOptions full;
    ReportLoader first(report, dir.File("run.4ch"), full, {});
    ASSERT_TRUE(first.Open());
    while (first.Step(10) == LoadStatus::Running) {
    }
    const qsizetype lines = report.Pages.At(0).LineCount();
    QFile file(dir.File("run.4ch"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(gen::RecordBytes(201, options) + gen::RecordBytes(202, options));
    file.close();

    LoadOptions update;
    update.Progress = false;
    // Taken after the first load has finished, so the update starts at the old end of the file and
    // reads nothing twice.
    update.From = first.Position();
    ReportLoader next(report, dir.File("run.4ch"), update, {});
    ASSERT_TRUE(next.Open());
    next.RequestStop();
    while (next.Step(10) == LoadStatus::Running) {
    }
    // Two records of eight lines each.
    EXPECT_EQ(report.Pages.At(0).LineCount(), lines + 16);
    // The range is read from the page's own lines and so reaches 202, while PageRecordCount keeps
    // the 200 of the full load.
    EXPECT_EQ(measure::GetPageRange(report.Pages.At(0)).last, 202);
    EXPECT_EQ(report.PageRecordCount, 200);
}

TEST(ReportLoader, DamagedAndForeignFilesShowWhatTheyHold)
{
    TestDir dir;
    gen::FileOptions three;
    three.Records = 3;
    const QByteArray good = gen::FileBytes(three);
    // 7919 is odd, so the product modulo 256 takes each byte value once in every 256 bytes. The
    // data therefore holds zero bytes and line ends as well as bytes outside ASCII.
    QByteArray binary(300000, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) % 256);
    // The third case has a line that looks like a record but no title, and expects 0 records.
    // Cutting 40 bytes takes the tail of record 3 but leaves its first line, so it still counts.
    // The last case puts 10 << 20 bytes, 10485760, after the head without a line end; they must
    // neither keep the load from finishing nor show in full.
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool title;
        qint64 records;
    } cases[] = {
        {"empty", {}, false, 0},
        {"binary", binary, false, 0},
        {"no analyst", "Some notes\r\nabout nothing\r\nRecord 1\tAt\tx\r\n", false, 0},
        {"head only", gen::HeadBytes(three), true, 0},
        {"cut last record", good.left(good.size() - 40), true, 3},
        {"10 MB line without end", gen::HeadBytes(three) + QByteArray(10 << 20, 'x'), true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir::WriteBytes(dir.File("f.4ch"), c.bytes);
        ReportState report;
        ReportLoader loader(report, dir.File("f.4ch"), {}, {});
        ASSERT_TRUE(loader.Open());
        LoadStatus status;
        while ((status = loader.Step(10)) == LoadStatus::Running) {
        }
        EXPECT_EQ(status, LoadStatus::Finished);
        EXPECT_EQ(loader.Title().Found, c.title);
        EXPECT_EQ(loader.RecordLines(), c.records);
        // A file that was short from the start is not one that shrank: that is reported for a loss
        // during the load.
        EXPECT_FALSE(loader.Shrank());
        for (qsizetype i = 0; i < report.Pages.At(0).LineCount(); ++i)
            EXPECT_LE(report.Pages.At(0).Bytes(i).size(), measure::MaxShownLine);
    }
}

TEST(ReportLoader, AFileThatShrinksOrVanishes)
{
    TestDir dir;
    gen::FileOptions options;
    // The file has to be larger than the 3 << 20 bytes, 3145728, it is cut to below, because
    // resize would lengthen a smaller one. With 30000 records that takes about 105 bytes for each.
    options.Records = 30000;
    ASSERT_TRUE(gen::WriteFile(dir.File("run.4ch"), options));
    ReportState report;
    LoadOptions small;
    // Keeps the first step short, so that the file is cut while most of it is still unread.
    small.StepLineLimit = 1000;
    ReportLoader loader(report, dir.File("run.4ch"), small, {});
    ASSERT_TRUE(loader.Open());
    ASSERT_EQ(loader.Step(10), LoadStatus::Running);
    ASSERT_TRUE(QFile::resize(dir.File("run.4ch"), 3 << 20));
    LoadStatus status;
    while ((status = loader.Step(10)) == LoadStatus::Running) {
    }
    // Losing the rest of the file ends the load normally. Shrank() is what tells it from a
    // complete one, and the records read so far stay.
    EXPECT_EQ(status, LoadStatus::Finished);
    EXPECT_TRUE(loader.Shrank());
    EXPECT_GT(report.PageRecordCount, 0);

    ASSERT_TRUE(QFile::remove(dir.File("run.4ch")));
    // A fresh state and a second loader, so that the failed open is tested apart from the load
    // before it. The failure has to come with a text in Error().
    ReportState none;
    ReportLoader missing(none, dir.File("run.4ch"), {}, {});
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.Error().isEmpty());
}

} // namespace
} // namespace korvalen::report
