// The rows read from the texts the measurement file gets: the head's recording and channels,
// each record's values (nothing for NA, N/A and Error), the recording's identity, and the
// records an import of a file takes.
#include "store/RecordRows.h"
#include "store/RowSender.h"

#include "RecordingFixtures.h"
#include "measurefile/CsvExport.h"
#include "measurefile/Fixtures.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureWriter.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

#include <ctime>

namespace korvalen::store {
namespace {

using korvalen::test::CaAndPhGrid;
using korvalen::test::CaAndPhModel;
using korvalen::test::FixedNow;
using korvalen::test::TestDir;

QByteArray Instant(const QDateTime &local)
{
    return local.toUTC().toString(Qt::ISODate).toLatin1();
}

TEST(RecordRows, HeadGivesTheRecordingAndItsChannels)
{
    measure::HeadFlags flags;
    const QByteArray head = measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);
    RecordingRow row;
    QString error;
    ASSERT_TRUE(ParseHead(head, row, error)) << error.toStdString();
    EXPECT_EQ(row.Project, QStringLiteral("Soil run"));
    EXPECT_EQ(row.Analyst, QStringLiteral("J. Doe"));
    EXPECT_EQ(row.HeadCreated, Instant(FixedNow));
    EXPECT_EQ(row.ChannelCount, 4);
    const ChannelRow &ca = row.Channels[0];
    EXPECT_EQ(ca.Electrode, QStringLiteral("Ca"));
    EXPECT_EQ(ca.Serial, QStringLiteral("CA-0042"));
    EXPECT_EQ(ca.Reference, QStringLiteral("Ag/AgCl"));
    EXPECT_EQ(ca.ReferenceSerial, QStringLiteral("R-7"));
    EXPECT_EQ(ca.Sensor, 1);
    EXPECT_EQ(ca.Kind, ChannelKind::Ion);
    EXPECT_EQ(row.Channels[1].Kind, ChannelKind::PH);
    EXPECT_EQ(row.Channels[1].Sensor, 0);
    EXPECT_EQ(row.Channels[2].Kind, ChannelKind::None);
    EXPECT_EQ(row.Channels[2].Electrode, QStringLiteral("None"));

    EXPECT_FALSE(ParseHead("Channel :      \tChan 1      \r\n", row, error));
    EXPECT_TRUE(error.contains(QLatin1String("Analyst")));
}

TEST(RecordRows, ValuesAreTheFileTextsAndNothingForTheWords)
{
    measure::HeadFlags flags{true, true};
    const QDateTime at = FixedNow.addSecs(75);
    const QString comment = QStringLiteral("'); DROP TABLE records; --\tand °C");
    const QByteArray block = measure::RecordBlock(12, comment, CaAndPhGrid(), 4, flags, at);
    const QUuid id = QUuid::createUuid();
    const std::optional<RecordRow> row = ParseRecordBlock(block, id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Recording, id);
    EXPECT_EQ(row->Number, 12);
    EXPECT_EQ(row->Time, Instant(at));
    EXPECT_EQ(row->Comment, comment);
    const auto &v = row->Values;
    EXPECT_EQ(v[0][0], -23.4);
    EXPECT_EQ(v[1][0], std::nullopt); // "N/A"
    EXPECT_EQ(v[2][0], 40.1);
    EXPECT_EQ(v[3][0], 1.00E-03);
    EXPECT_EQ(v[4][0], 24.9);
    EXPECT_EQ(v[1][1], 7.0);
    for (int q = 0; q < Quantities; ++q) {
        EXPECT_EQ(v[q][2], std::nullopt) << q; // "NA": no electrode
        EXPECT_EQ(v[q][4], std::nullopt) << q; // beyond the file's channels
    }
    EXPECT_FALSE(ParseRecordBlock("no record here\r\n", id));
}

// The file's stamps are the recording machine's local time; the store keeps instants. (The
// zone's offset is kept for the hour it was looked up in: these hours are the test's own.)
TEST(RecordRows, LocalStampsBecomeInstants)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const struct
    {
        const char *stamp;
        const char *instant;
    } cases[] = {
        {"10:07:03 06.Mar.2026", "2026-03-06T09:07:03Z"},  // winter time
        {"12:00:00 01.Jul.2026", "2026-07-01T10:00:00Z"},  // summer time
        {"00:30:00 01.Jan.2026", "2025-12-31T23:30:00Z"},  // the day and the year before
        {"03:30:00 29.Mar.2026", "2026-03-29T01:30:00Z"},  // just after the clocks went on
        {"10:07:03  06.Mar.2026", "2026-03-06T09:07:03Z"}, // the head's two blanks
        {"25:00:00 05.Mar.2026", ""},
        {"09:07:03 31.Feb.2026", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StampInstant(c.stamp), QByteArray(c.instant)) << c.stamp;
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(RecordRows, CellValues)
{
    const struct
    {
        const char *cell;
        std::optional<double> value;
    } cases[] = {
        {"-23.4", -23.4},
        {"7.00", 7.0},
        {"1.00E-03", 1e-3},
        {"+5", 5.0},
        {"0", 0.0},
        {"NA", std::nullopt},
        {"N/A", std::nullopt},
        {"Error", std::nullopt},
        {"", std::nullopt},
        {"1,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1E999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellValue(c.cell), c.value) << c.cell;
}

TEST(RecordRows, OneHeadOneIdWhicheverWayItIsRead)
{
    measure::HeadFlags flags;
    const QByteArray head = measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);
    const auto idOf = [](const QByteArray &bytes, const QString &file) {
        HeadReader reader;
        for (const QByteArrayView line : measure::LinesOf(bytes))
            reader.Feed(line);
        return RecordingId(reader.Bytes(), file);
    };
    const QUuid id = idOf(head, QStringLiteral("/home/a/Data/run1.4ch"));
    QByteArray lf = head;
    lf.replace("\r\n", "\n");
    EXPECT_EQ(idOf(lf, QStringLiteral("/mnt/other/run1.4ch")), id); // copied elsewhere
    EXPECT_NE(idOf(head, QStringLiteral("/home/a/Data/run2.4ch")), id);
    EXPECT_NE(idOf(measure::HeadLines(CaAndPhModel(), 4, FixedNow.addSecs(1), flags), "run1.4ch"),
              id);
    EXPECT_EQ(id.version(), QUuid::Sha1);
}

// Regression: --store-import sent torn records (their missing value lines as NULL) and took a
// record headed by a number that does not read for a part of the head or of the record before.
// It sends the records the CSV export makes rows of, and names the others in the export's words.
TEST(RecordRows, AnImportTakesTheWholeRecordsAsTheCsvExportDoes)
{
    const QDateTime start(QDate(2026, 3, 5), QTime(9, 7, 3));
    const QByteArray head = store::test::MeasurementFile(0, start);
    measure::HeadFlags flags;
    measure::HeadLines(store::test::FourKindsModel(), 4, start, flags);
    const struct
    {
        const char *name;
        QByteArray file;
        std::vector<int> numbers;
        QStringList gaps;
    } cases[] = {
        {"whole", store::test::MeasurementFile(3, start), {1, 2, 3}, {}},
        {"damaged",
         store::test::DamagedMeasurementFile(start),
         {2, 4, 5},
         {"records 3 and 6 are torn (they have no end line) and are left out",
          "the record headed \"Record 1E400\" has no valid record number and is left out"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.file.startsWith(head));
        const QUuid id = QUuid::createUuid();
        WholeRecords records(id);
        std::vector<RecordRow> rows;
        const QByteArray afterHead = c.file.sliced(head.size());
        for (const QByteArrayView line : measure::LinesOf(afterHead))
            records.Feed(line, rows);
        std::vector<int> numbers;
        for (const RecordRow &row : rows) {
            numbers.push_back(row.Number);
            // Each row whole, as the record's own block gives it.
            const std::optional<RecordRow> block = ParseRecordBlock(
                measure::RecordBlock(row.Number, QString(), store::test::GridFor(row.Number), 4,
                                     flags, start.addSecs(row.Number)),
                id);
            ASSERT_TRUE(block);
            EXPECT_EQ(row.Values, block->Values) << row.Number;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(records.Gaps(), c.gaps);

        TestDir dir;
        TestDir::WriteBytes(dir.File("run.4ch"), c.file);
        const measure::CsvExportResult exported =
            measure::ExportCsv(dir.File("run.4ch"), dir.File("run.csv"));
        EXPECT_EQ(exported.Records, static_cast<qint64>(c.numbers.size()));
        EXPECT_EQ(exported.Gaps, c.gaps);
    }
}

// Texts travel as array parameters: quotes and backslashes are escaped and every element is
// quoted, so that no text can end the array or pass for NULL.
TEST(RecordRows, ArrayParametersQuoteEveryText)
{
    ArrayText array;
    for (const char *text : {"plain", "a\"b", "back\\slash", "{,}", "NULL", ""})
        array.AddQuoted(text);
    array.AddNull();
    array.AddPlain("1.5");
    EXPECT_EQ(array.Take(),
              QByteArray(R"({"plain","a\"b","back\\slash","{,}","NULL","",NULL,1.5})"));
    EXPECT_EQ(array.Take(), QByteArray("{}"));
}

} // namespace
} // namespace korvalen::store
