// The CSV export: the table of a small file byte for byte in both layouts, the cells that trip a
// careless reader (comments that look like separators, formulas or record lines, words in number
// fields), records the table lacks and how that is told, the file's own channel count, the
// failures, outputs that are no regular file, the writing in pieces, and the "Save CSV As"
// command.
#include "measurefile/CsvExport.h"
#include "measurefile/CsvCells.h"
#include "measurefile/CsvExportCommand.h"
#include "printing/PdfJob.h"
#include "support/FakeMessages.h"
#include "support/SmallDisk.h"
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
using korvalen::test::SmallDisk;
using korvalen::test::TestDir;

const QString Fixture = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.4ch");
const QString Expected = QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export.csv");
const QString ExpectedSemicolon =
    QStringLiteral(KORVALEN_SOURCE_DIR "/tests/measurefile/csv_export_semicolon.csv");
// The fixture's last record has no end line.
const QString TornRecord3 = QStringLiteral("record 3 is torn (it has no end line) and is left out");

QByteArray FixtureHead()
{
    const QByteArray bytes = TestDir::ReadBytes(Fixture);
    return bytes.left(bytes.indexOf("Record 1\t"));
}

// A whole record of the fixture's channels, numbered n.
QByteArray Block(const QByteArray &n, const QByteArray &comment = "note")
{
    return "Record " + n + "\tAt\t10:36:30 18.Dec.2026\r\nComment:\t" + comment +
           "\r\nmV             \t-23.4       \t171.3       \tNA          \t45.6        \r\n" +
           QByteArray(150, '-') + "\r\n";
}

// The Record column of a table.
QList<QByteArray> RecordCells(const QByteArray &table)
{
    QList<QByteArray> cells;
    for (const QByteArray &row : table.split('\n').mid(1)) {
        if (!row.isEmpty())
            cells << row.left(row.indexOf(','));
    }
    return cells;
}

mode_t TypeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A Ca channel and a pH channel on sensor 1, a Redox channel and an empty one, then a cut
// record: every rule of the table in one file, in each layout.
TEST(CsvExport, SmallFileGivesTheExpectedTableByteForByteInEachLayout)
{
    const struct
    {
        CsvLayout layout;
        QString expected;
    } cases[] = {{CsvLayout::Comma, Expected}, {CsvLayout::Semicolon, ExpectedSemicolon}};
    for (const auto &c : cases) {
        TestDir dir;
        const QString out = dir.File(QStringLiteral("run.csv"));
        const CsvExportResult result = ExportCsv(Fixture, out, c.layout);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(result.Records, 2);
        EXPECT_EQ(result.Gaps, QStringList{TornRecord3});
        EXPECT_EQ(TestDir::ReadBytes(out), TestDir::ReadBytes(c.expected))
            << c.expected.toStdString();
        EXPECT_EQ(TestDir::EntryNames(dir.Path(), QDir::AllEntries),
                  QStringList{QStringLiteral("run.csv")});
    }
}

// Eight channels in a file the 4-channel variant exports: the head's own count decides; a
// head without records gives the header row alone. Regression: a NUL in an electrode's name
// reached the header row.
TEST(CsvExport, ChannelCountIsTheFilesOwn)
{
    TestDir dir;
    QByteArray head = "Project Name: P\tAnalyst: A\tReport created at: 10:30:00  18.Dec.2026\r\n"
                      "Channel :      ";
    QByteArray electrodes = "Electrode   :  ";
    QByteArray sensors = "Temp. Sens. :  ";
    for (int c = 1; c <= 8; ++c) {
        head += "\tChan " + QByteArray::number(c) + "      ";
        electrodes += c == 8 ? QByteArray("\tN\0a         ", 13) : "\tNone        ";
        sensors += c == 8 ? "\t4           " : "\tN/A         ";
    }
    const QByteArray file = head + "\r\n" + electrodes + "\r\n" + sensors + "\r\n";
    TestDir::WriteBytes(dir.File("eight.8ch"), file);
    ASSERT_TRUE(ExportCsv(dir.File("eight.8ch"), dir.File("eight.csv")).Complete());
    EXPECT_EQ(TestDir::ReadBytes(dir.File("eight.csv")),
              "\xEF\xBB\xBF\"Record\",\"Time\",\"Comment\",\"Ch8 N\xEF\xBF\xBD"
              "a mV\",\"Ch8 N\xEF\xBF\xBD"
              "a ppm\",\"Ch8 N\xEF\xBF\xBD"
              "a mol/l\",\"Temp4 \xC2\xB0"
              "C\"\r\n");
}

TEST(CsvExport, FailuresAreReportedAndLeaveNoFile)
{
    TestDir dir;
    TestDir::WriteBytes(dir.File("no-analyst.4ch"),
                        "Project Name: P\r\nChannel :      \tChan 1      \r\n");
    TestDir::WriteBytes(dir.File("no-channels.4ch"),
                        "Project Name: P\tAnalyst: A\tReport created at: x\r\n"
                        "Record 1\tAt\t10:36:30 18.Dec.2026\r\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.File("fifo.4ch")).constData(), 0600), 0);
    QFile::copy(Fixture, dir.File("run.4ch"));
    TestDir::WriteBytes(dir.File("b.csv"), "an earlier table");
    const struct
    {
        QString in, out, error;
    } cases[] = {
        {dir.File("missing.4ch"), dir.File("a.csv"), "Cannot read"},
        {dir.File("no-analyst.4ch"), dir.File("b.csv"), "no \"Analyst\" line"},
        {dir.File("no-channels.4ch"), dir.File("c.csv"), "no \"Channel :\" row"},
        {dir.File("fifo.4ch"), dir.File("b.csv"),
         "is not a measurement file: it is a FIFO, not a regular file"},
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
    EXPECT_EQ(TestDir::EntryNames(dir.Path(), QDir::AllEntries | QDir::System),
              QStringList({"b.csv", "fifo.4ch", "no-analyst.4ch", "no-channels.4ch", "run.4ch"}));
}

// Regression: a torn record became a normal-looking row, and records whose first line had no
// usable number vanished without a word. The table keeps every whole record; the result names
// the others.
TEST(CsvExport, RecordsTheTableLacksAreToldWithTheirNumbers)
{
    const QByteArray head = FixtureHead();
    const auto cut = [](const QByteArray &n) { return Block(n).left(70); };
    const struct
    {
        const char *name;
        QByteArray bytes;
        QList<QByteArray> rows;
        QStringList gaps;
    } cases[] = {
        {"whole", head + Block("1") + Block("2"), {"1", "2"}, {}},
        {"torn at the end",
         head + Block("1") + cut("2"),
         {"1"},
         {"record 2 is torn (it has no end line) and is left out"}},
        {"torn inside",
         head + cut("4") + "\r\n" + Block("5") + cut("6") + "\r\n" + Block("7"),
         {"5", "7"},
         {"records 4 and 6 are torn (they have no end line) and are left out"}},
        {"no record number",
         head + Block("-2147483649") + Block("1") + Block("1E400") + Block("2") + Block("99 x"),
         {"1", "2"},
         {"the records headed \"Record -2147483649\", \"Record 1E400\" and \"Record 99 x\" "
          "have no valid record number and are left out"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        TestDir::WriteBytes(dir.File("in.4ch"), c.bytes);
        const CsvExportResult result = ExportCsv(dir.File("in.4ch"), dir.File("out.csv"));
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_EQ(result.Gaps, c.gaps);
        EXPECT_EQ(result.Records, c.rows.size());
        EXPECT_EQ(RecordCells(TestDir::ReadBytes(dir.File("out.csv"))), c.rows);
    }
}

// Regression: a file cut while it was exported gave a shorter table and no word about it.
TEST(CsvExport, AFileCutWhileItIsExportedIsTold)
{
    TestDir dir;
    QByteArray bytes = FixtureHead();
    for (int n = 1; bytes.size() < 3 * LineReader::BlockSize; ++n)
        bytes += Block(QByteArray::number(n));
    TestDir::WriteBytes(dir.File("in.4ch"), bytes);
    const qsizetype cutAt = bytes.indexOf("Record ", bytes.size() / 2) + 20; // inside a record
    CsvExportJob job(dir.File("in.4ch"), dir.File("out.csv"), CsvLayout::Comma);
    ASSERT_TRUE(job.Step(QDeadlineTimer(0))); // opened, the size taken, the first block read
    ASSERT_TRUE(QFile::resize(dir.File("in.4ch"), cutAt));
    const CsvExportResult result = job.Finish();
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    ASSERT_EQ(result.Gaps.size(), 2);
    const QList<QByteArray> rows = RecordCells(TestDir::ReadBytes(dir.File("out.csv")));
    EXPECT_EQ(result.Gaps[0], QStringLiteral("the file became shorter while it was read (it ended "
                                             "at byte %1 of %2): the records after record %3 are "
                                             "missing")
                                  .arg(cutAt)
                                  .arg(bytes.size())
                                  .arg(rows.size() + 1));
    EXPECT_TRUE(result.Gaps[1].startsWith(QStringLiteral("record %1 is torn").arg(rows.size() + 1)))
        << result.Gaps[1].toStdString();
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

struct Pieces final : CsvSink
{
    QList<qsizetype> Sizes;
    QByteArray Bytes;
    void Write(QByteArrayView bytes) override
    {
        Sizes << bytes.size();
        Bytes += bytes;
    }
};

// The table is handed on in pieces of about a megabyte as it is made, never held whole; a
// write that fails half-way (a full disk) leaves the old file and no sibling.
TEST(CsvExport, WritesAsItReadsAndAFailureLeavesTheOldFile)
{
    TestDir dir;
    QByteArray bytes = FixtureHead();
    for (int n = 1; bytes.size() < 24 * LineReader::BlockSize; ++n)
        bytes += Block(QByteArray::number(n), "a comment of some length, so that rows are long");
    TestDir::WriteBytes(dir.File("in.4ch"), bytes);
    CsvExporter exporter(dir.File("in.4ch"));
    Pieces pieces;
    while (exporter.Step(pieces)) {
    }
    ASSERT_TRUE(exporter.Error().isEmpty()) << exporter.Error().toStdString();
    ASSERT_GE(pieces.Sizes.size(), 3);
    for (const qsizetype size : pieces.Sizes)
        EXPECT_LE(size, CsvExporter::FlushSize + 4096);
    ASSERT_TRUE(ExportCsv(dir.File("in.4ch"), dir.File("out.csv")).Complete());
    EXPECT_EQ(TestDir::ReadBytes(dir.File("out.csv")), pieces.Bytes);

    SmallDisk disk(dir.File("disk"));
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString old = disk.Path() + QStringLiteral("/out.csv");
    TestDir::WriteBytes(old, "an earlier table");
    const CsvExportResult full = ExportCsv(dir.File("in.4ch"), old);
    EXPECT_FALSE(full.Ok);
    EXPECT_TRUE(full.Error.contains(QStringLiteral("No space left on device")))
        << full.Error.toStdString();
    EXPECT_EQ(TestDir::ReadBytes(old), "an earlier table");
    EXPECT_EQ(TestDir::EntryNames(disk.Path(), QDir::AllEntries), QStringList{"out.csv"});
}

TEST(CsvCells, NumbersTimesQuotingAndText)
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

    // Regression: a semicolon or a TAB went unquoted, and LibreOffice's import split the row
    // there; a text beginning like a formula was evaluated as one.
    const struct
    {
        QByteArray text, field;
    } quoting[] = {
        {"plain \xC3\xA9", "plain \xC3\xA9"},
        {"a,b", "\"a,b\""},
        {"a;b", "\"a;b\""},
        {"a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"cr\rlf", "\"cr\rlf\""},
        {"=1+1", "\"'=1+1\""},
        {"+A1", "\"'+A1\""},
        {"-5 \"C\"", "\"'-5 \"\"C\"\"\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\tx", "\"'\tx\""},
        {"a=1", "a=1"},
        {"", ""},
    };
    for (const auto &q : quoting)
        EXPECT_EQ(csv::QuotedField(q.text), q.field) << q.text.toStdString();
    EXPECT_EQ(csv::QuotedField("Record", true), "\"Record\"");

    const struct
    {
        QByteArray number, comma, semicolon;
    } numbers[] = {
        {"-209.6", "-209.6", "\"-209,6\""},
        {"1.00E-03", "1.00E-03", "\"1,00E-03\""},
        {"-5", "-5", "-5"},
        {"1E-05", "1E-05", "1E-05"},
    };
    for (const auto &n : numbers) {
        QByteArray comma, semicolon;
        csv::AppendNumber(comma, n.number, CsvLayout::Comma);
        csv::AppendNumber(semicolon, n.number, CsvLayout::Semicolon);
        EXPECT_EQ(comma, n.comma);
        EXPECT_EQ(semicolon, n.semicolon);
    }

    // Regression: a NUL reached the table raw. The bytes Windows-1252 leaves undefined read as
    // the C1 characters of the same value, as the program's decoder reads them.
    QByteArray utf8;
    csv::AppendUtf8(utf8, QByteArrayView("a\0b\x81\x8D\x8F\x90\x9D\x80\xE9", 10));
    EXPECT_EQ(utf8, "a\xEF\xBF\xBD"
                    "b\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xE2\x82\xAC\xC3\xA9");
}

// The report's command: the dialog it asks for, the export run from the event loop in the
// layout of the chosen file type, what an incomplete table says in the status, and a failure
// shown once; cancelling the dialog starts nothing.
TEST(CsvExportCommand, AsksForTheFileExportsAndShowsAFailure)
{
    TestDir dir;
    const QString measurement = dir.File("soil.run.4ch");
    QFile::copy(Fixture, measurement);
    FakeMessages messages;
    messages.FileAnswers = {dir.File("table"), dir.File("comma-decimal.csv"), QString(),
                            dir.File("no-folder/x.csv")};
    messages.FilterAnswers = {QStringLiteral("CSV Files (*.csv)"), CommaDecimalFileType};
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
    EXPECT_EQ(request.nameFilters,
              QStringList({"CSV Files (*.csv)", "CSV for comma-decimal spreadsheets (*.csv)",
                           "All Files (*.*)"}));
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(TestDir::ReadBytes(dir.File("table.csv")), TestDir::ReadBytes(Expected));
    EXPECT_EQ(command.StatusText(),
              QStringLiteral("The CSV file %1 is incomplete: %2.")
                  .arg(QDir::toNativeSeparators(dir.File("table.csv")), TornRecord3));

    ASSERT_TRUE(command.Start(measurement, finished));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !command.Running(); }, 10000));
    EXPECT_EQ(TestDir::ReadBytes(dir.File("comma-decimal.csv")),
              TestDir::ReadBytes(ExpectedSemicolon));
    EXPECT_EQ(outcomes, (QList<bool>{true, true}));

    EXPECT_FALSE(command.Start(measurement, finished)); // cancelled
    EXPECT_FALSE(command.Running());

    ASSERT_TRUE(command.Start(measurement, finished));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !command.Running(); }, 10000));
    EXPECT_EQ(outcomes, (QList<bool>{true, true, false}));
    EXPECT_EQ(command.StatusText(), QStringLiteral("Ready"));
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_TRUE(messages.LastPrompt().startsWith(QStringLiteral("Cannot write")));
    EXPECT_EQ(messages.Shown.first().Icon(), mb::Exclamation);
}

} // namespace
} // namespace korvalen::measure
