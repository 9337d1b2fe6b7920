// The CSV export: the table of a small file byte for byte, the cells that trip a careless
// reader (comments that look like separators or record lines, words in number fields, cut
// records), the file's own channel count, the failures, outputs that are no regular file, and
// the "Save CSV As" command.
#include "measurefile/CsvExport.h"
#include "measurefile/CsvCells.h"
#include "measurefile/CsvExportCommand.h"
#include "printing/PdfJob.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korvalen::measure {
namespace {

using korvalen::test::FakeMessages;
using korvalen::test::TestDir;

const QString Fixture = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.4ch");
const QString Expected = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.csv");

mode_t TypeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A Ca channel and a pH channel on sensor 1, a Redox channel and an empty one, then a cut
// record: every rule of the table in one file.
TEST(CsvExport, SmallFileGivesTheExpectedTableByteForByte)
{
    TestDir dir;
    const QString out = dir.File(QStringLiteral("run.csv"));
    const CsvExportResult result = ExportCsv(Fixture, out);
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Records, 3);
    EXPECT_EQ(TestDir::ReadBytes(out), TestDir::ReadBytes(Expected));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".new")));
}

// Eight channels in a file the 4-channel variant exports: the head's own count decides; a
// head without records gives the header row alone.
TEST(CsvExport, ChannelCountIsTheFilesOwn)
{
    TestDir dir;
    QByteArray head = "Project Name: P\tAnalyst: A\tReport created at: 10:30:00  18.Dec.2026\r\n"
                      "Channel :      ";
    QByteArray electrodes = "Electrode   :  ";
    QByteArray sensors = "Temp. Sens. :  ";
    for (int c = 1; c <= 8; ++c) {
        head += "\tChan " + QByteArray::number(c) + "      ";
        electrodes += c == 8 ? "\tNa          " : "\tNone        ";
        sensors += c == 8 ? "\t4           " : "\tN/A         ";
    }
    const QByteArray file = head + "\r\n" + electrodes + "\r\n" + sensors + "\r\n";
    TestDir::WriteBytes(dir.File("eight.8ch"), file);
    ASSERT_TRUE(ExportCsv(dir.File("eight.8ch"), dir.File("eight.csv")).Ok);
    EXPECT_EQ(TestDir::ReadBytes(dir.File("eight.csv")),
              "\xEF\xBB\xBFRecord,Time,Comment,Ch8 mV,Ch8 ppm,Ch8 mol/l,Temp4 \xC2\xB0"
              "C\r\n");
}

TEST(CsvExport, FailuresAreReportedAndLeaveNoFile)
{
    TestDir dir;
    TestDir::WriteBytes(dir.File("no-analyst.4ch"),
                        "Project Name: P\r\nChannel :      \tChan 1      \r\n");
    TestDir::WriteBytes(dir.File("no-channels.4ch"),
                        "Project Name: P\tAnalyst: A\tReport created at: x\r\n"
                        "Record 1\tAt\t10:36:30 18.Dec.2026\r\n");
    QFile::copy(Fixture, dir.File("run.4ch"));
    TestDir::WriteBytes(dir.File("b.csv"), "an earlier table");
    const struct
    {
        QString in, out, error;
    } cases[] = {
        {dir.File("missing.4ch"), dir.File("a.csv"), "Cannot read"},
        {dir.File("no-analyst.4ch"), dir.File("b.csv"), "no \"Analyst\" line"},
        {dir.File("no-channels.4ch"), dir.File("c.csv"), "no \"Channel :\" row"},
        {Fixture, dir.File("no-folder/d.csv"), "Cannot write"},
        {dir.File("run.4ch"), dir.File("run.4ch"), "the measurement file itself"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString() + " -> " + c.out.toStdString());
        const CsvExportResult result = ExportCsv(c.in, c.out);
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Error.contains(c.error)) << result.Error.toStdString();
        EXPECT_FALSE(result.Error.contains('\n'));
    }
    EXPECT_EQ(TestDir::ReadBytes(dir.File("run.4ch")), TestDir::ReadBytes(Fixture));
    EXPECT_EQ(TestDir::ReadBytes(dir.File("b.csv")), "an earlier table");
    EXPECT_FALSE(QFile::exists(dir.File("a.csv")) || QFile::exists(dir.File("c.csv")));
}

// Regression: the CSV and PDF outputs put a regular file in place of a device or a FIFO.
TEST(CsvExport, OutputsRefuseANameThatHoldsNoRegularFile)
{
    TestDir dir;
    const QString fifo = dir.File("fifo"), device = dir.File("null"), folder = dir.File("folder");
    const QString toFifo = dir.File("to-fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const bool haveDevice =
        ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const struct
    {
        QString path, reason;
    } cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {toFifo, "it is a FIFO, not a regular file"},
        {folder, "it is a folder, not a regular file"},
        {device, "it is a device, not a regular file"},
    };
    for (const auto &c : cases) {
        if (c.path == device && !haveDevice)
            continue; // making a device node needs root
        SCOPED_TRACE(c.path.toStdString());
        const mode_t type = TypeOf(c.path);
        const CsvExportResult result = ExportCsv(Fixture, c.path);
        EXPECT_FALSE(result.Ok);
        EXPECT_EQ(result.Error, QStringLiteral("Cannot write %1: ").arg(c.path) + c.reason);
        EXPECT_EQ(
            printing::WritePdfFile(c.path, "%PDF"),
            QStringLiteral("The PDF file %1 could not be written: %2.").arg(c.path, c.reason));
        EXPECT_EQ(TypeOf(c.path), type);
    }
    EXPECT_EQ(TestDir::EntryNames(dir.Path(), QDir::AllEntries | QDir::System).size(),
              haveDevice ? 4 : 3);
}

TEST(CsvCells, NumbersTimesAndQuoting)
{
    for (const char *number : {"-23.4", "7.00", "1.00E-03", "+1.33E+13", "0", ".5", "12."})
        EXPECT_TRUE(csv::IsNumber(number)) << number;
    for (const char *word : {"", "NA", "N/A", "Error", "-", ".", "1E", "1,5", "nan", "inf", "1 2"})
        EXPECT_FALSE(csv::IsNumber(word)) << word;

    EXPECT_EQ(csv::IsoTime("10:36:30 18.Dec.2026"), "2026-12-18T10:36:30");
    EXPECT_EQ(csv::IsoTime("00:00:00  29.Feb.2028"), "2028-02-29T00:00:00");
    // Regression: a year that was no digits read as -1, which passed for a year before the
    // common era and came out as "000/".
    for (const char *bad : {"", "10:36:30 18.Dez.2026", "24:00:00 18.Dec.2026",
                            "10:36:30 29.Feb.2027", "10:36:30 18.Dec.26", "10:36:30 18.Dec.202A",
                            "10:36:30 18.Dec.-001", "1x:36:30 18.Dec.2026", "10:36:30 xx.Dec.2026"})
        EXPECT_EQ(csv::IsoTime(bad), QByteArray()) << bad;

    EXPECT_EQ(csv::QuotedField("plain \xC3\xA9"), "plain \xC3\xA9");
    EXPECT_EQ(csv::QuotedField("a,b"), "\"a,b\"");
    EXPECT_EQ(csv::QuotedField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csv::QuotedField("cr\rlf"), "\"cr\rlf\"");
}

// The report's command: the dialog it asks for, the export run from the event loop, and a
// failure shown once; cancelling the dialog starts nothing.
TEST(CsvExportCommand, AsksForTheFileExportsAndShowsAFailure)
{
    TestDir dir;
    const QString measurement = dir.File("soil.run.4ch");
    QFile::copy(Fixture, measurement);
    FakeMessages messages;
    messages.FileAnswers = {dir.File("table"), QString(), dir.File("no-folder/x.csv")};
    CsvExportCommand command(messages);
    QList<bool> outcomes;
    const auto finished = [&](bool ok) { outcomes.append(ok); };

    ASSERT_TRUE(command.Start(measurement, finished));
    EXPECT_FALSE(command.Start(measurement, finished)) << "one export at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !command.Running(); }, 10000));
    ASSERT_EQ(messages.Dialogs.size(), 1);
    const FileDialogRequest &request = messages.Dialogs.first();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, QStringLiteral("Save CSV As"));
    EXPECT_EQ(request.folder, dir.Path());
    EXPECT_EQ(request.initialName, QStringLiteral("soil.run.csv"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("csv"));
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(TestDir::ReadBytes(dir.File("table.csv")), TestDir::ReadBytes(Expected));
    EXPECT_EQ(outcomes, QList<bool>{true});

    EXPECT_FALSE(command.Start(measurement, finished)); // cancelled
    EXPECT_FALSE(command.Running());

    ASSERT_TRUE(command.Start(measurement, finished));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !command.Running(); }, 10000));
    EXPECT_EQ(outcomes, (QList<bool>{true, false}));
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.LastPrompt().startsWith(QStringLiteral("Cannot write")));
    EXPECT_EQ(messages.Shown.first().Icon(), mb::Exclamation);
}

} // namespace
} // namespace korvalen::measure
