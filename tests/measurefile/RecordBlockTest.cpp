/*
 * Checks the writers of head and record blocks against expected bytes and lines, then the line
 * parsers against the writers' own output. The two sides meet in HeadFlags: HeadLines sets them
 * from the electrode types, and RecordBlock takes them to choose a record's value lines, so a test
 * that uses both calls HeadLines first. Most tests decode the block from Cp1252, split it at CR LF
 * and address lines by index: 0 is the record line, 1 the comment, and the values start at 2.
 * FixedNow keeps the time stamps constant.
 */
#include "Fixtures.h"

#include "common/Cp1252.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureWriter.h"
#include "support/TestDir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using namespace measure;
using test::CaAndPhGrid;
using test::CaAndPhModel;
using test::FixedNow;
using test::TestDir;

// Closes a record. The parser test below counts lines of exactly 150 dashes, so the width matters
// there too.
const QByteArray Dashes = QByteArray(150, '-') + "\r\n";

TEST(RecordBlock, ThreeRecordsAppendToAByteExactFile)
{
    // The directory starts without run1.4ch, so the first SaveMeasure has to create the file and
    // the next two have to append to it.
    TestDir dir;
    const QString path = dir.File(QStringLiteral("run1.4ch"));
    // Both flags are set by hand, with no head written, so each record carries all five value
    // lines.
    const measure::HeadFlags flags{true, true};
    const measure::ReadingGrid grid = CaAndPhGrid();
    // The three cases are an empty comment, one with a tab that must come out unchanged, and one
    // with characters outside ASCII.
    const QString comments[] = {QString(), QStringLiteral("tab\there"),
                                QStringLiteral("St\u00e4ndig 5 \u00b0C")};
    QByteArray returned;
    for (int n = 1; n <= 3; ++n)
        returned += measure::SaveMeasure(path, n, comments[n - 1], grid, 4, flags,
                                         FixedNow.addSecs(10 * (n - 1)));

    // Labels are padded to 15 characters and fields to 12, with a tab before each field. The
    // degree sign stands in a literal of its own because a hex escape takes every hex digit that
    // follows: "\xB0C" would be read as one escape.
    const QByteArray values =
        "mV             \t-23.4       \t171.3       \tNA          \tNA          \r\n"
        "pH             \tN/A         \t7.00        \tNA          \tNA          \r\n"
        "ppm            \t40.1        \tN/A         \tNA          \tNA          \r\n"
        "mol/l          \t1.00E-03    \tN/A         \tNA          \tNA          \r\n"
        "\xB0"
        "C             \t24.9        \tN/A         \tNA          \tNA          \r\n" +
        Dashes;
    // The stamps step by 10 seconds, from 09:07:03 to 09:07:23. In the third comment the a-umlaut
    // and the degree sign are one Cp1252 byte each, E4 and B0, not two as in UTF-8.
    const QByteArray expected = "Record 1\tAt\t09:07:03 05.Mar.2026\r\n"
                                "Comment:\t\r\n" +
                                values +
                                "Record 2\tAt\t09:07:13 05.Mar.2026\r\n"
                                "Comment:\ttab\there\r\n" +
                                values +
                                "Record 3\tAt\t09:07:23 05.Mar.2026\r\n"
                                "Comment:\tSt\xE4"
                                "ndig 5 \xB0"
                                "C\r\n" +
                                values;
    EXPECT_EQ(TestDir::ReadBytes(path), expected);
    EXPECT_EQ(returned, expected); // what the report window is handed
}

// One electrode type with the flags and value lines it must lead to.
struct FlagCase
{
    const char *Type;
    bool HasPH;
    bool HasConc;
    QStringList Labels; // the value lines of every record
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FlagCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << c.Type;
}

class ValueLines : public testing::TestWithParam<FlagCase>
{
};

TEST_P(ValueLines, FollowTheTypesOfTheHead)
{
    // Only the electrode at index 2 gets a type. The others keep the model's defaults, which must
    // add neither flag, or the Redox and None cases would fail.
    Model m;
    m.Electrodes[2].ElectrodeType = QString::fromLatin1(GetParam().Type);
    // Both start as true, so HeadLines has to clear them as well as set them: for Redox both must
    // come back false.
    measure::HeadFlags flags{true, true};
    measure::HeadLines(m, 4, FixedNow, flags);
    EXPECT_EQ(flags.HeadHasPH, GetParam().HasPH);
    EXPECT_EQ(flags.HeadHasConc, GetParam().HasConc);

    measure::ReadingGrid grid;
    // The cells of a channel are in the order mV, pH, ppm, mol/l, temperature. All five are
    // filled, so a line that is left out is left out because of the flags and not for want of a
    // value.
    grid[2] = {QStringLiteral("1.0"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
               QStringLiteral("5")};
    const QStringList lines =
        FromCp1252(measure::RecordBlock(1, QString(), grid, 4, flags, FixedNow)).split("\r\n");
    QStringList labels;
    // Skips the record and comment lines in front, and behind them the dashes and the empty string
    // after the last CR LF. For Ca the split gives 8 strings, and indexes 2 to 5 yield the four
    // labels.
    for (qsizetype i = 2; i < lines.size() - 2; ++i)
        labels << lines.at(i).left(LabelWidth).trimmed();
    EXPECT_EQ(labels, GetParam().Labels);
}

// A pH electrode alone raises both flags, so its records have ppm and mol/l lines as well.
INSTANTIATE_TEST_SUITE_P(
    Types, ValueLines,
    testing::Values(FlagCase{"H (pH)", true, true, {"mV", "pH", "ppm", "mol/l", "\u00b0C"}},
                    FlagCase{"Ca", false, true, {"mV", "ppm", "mol/l", "\u00b0C"}},
                    FlagCase{"Redox", false, false, {"mV", "\u00b0C"}},
                    FlagCase{"None", false, false, {"mV", "\u00b0C"}}));

TEST(RecordBlock, PhOnlyFileKeepsTheGridsNaInItsConcentrationLines)
{
    Model m;
    m.Electrodes[0].ElectrodeType = QStringLiteral("H (pH)");
    measure::HeadFlags flags;
    measure::HeadLines(m, 4, FixedNow, flags);
    measure::ReadingGrid grid;
    grid[0] = {QStringLiteral("171.3"), QStringLiteral("7.00"), QStringLiteral("N/A"),
               QStringLiteral("N/A"), QStringLiteral("N/A")};

    const QStringList lines =
        FromCp1252(measure::RecordBlock(4, QString(), grid, 4, flags, FixedNow)).split("\r\n");
    // Channels without readings are written as NA, whereas an N/A given in the grid is kept as it
    // is.
    const QStringList empty = {QStringLiteral("NA"), QStringLiteral("NA"), QStringLiteral("NA")};
    EXPECT_EQ(LineFields(lines.at(3)), QStringList{QStringLiteral("7.00")} + empty);
    EXPECT_EQ(LineFields(lines.at(4)), QStringList{QStringLiteral("N/A")} + empty);
    EXPECT_EQ(LineFields(lines.at(5)), QStringList{QStringLiteral("N/A")} + empty);
}

TEST(RecordBlock, EightChannelRecordCarriesEightFields)
{
    measure::ReadingGrid grid = CaAndPhGrid();
    // The last channel has only mV and temperature. With default flags the temperature line
    // follows the mV line directly, hence index 3 below.
    grid[7] = {QStringLiteral("-0.5"), {}, {}, {}, QStringLiteral("25.0")};
    const QStringList lines =
        FromCp1252(measure::RecordBlock(1, QString(), grid, 8, measure::HeadFlags{}, FixedNow))
            .split("\r\n");
    EXPECT_EQ(LineFields(lines.at(2)).size(), 8);
    EXPECT_EQ(LineFields(lines.at(2)).last(), QStringLiteral("-0.5"));
    EXPECT_EQ(LineFields(lines.at(3)).last(), QStringLiteral("25.0"));
}

// The readers of the report window depend on these recognisers; a change to either side must
// keep them in step.
TEST(MeasureFormat, ReadersFindWhatTheWritersWrote)
{
    measure::HeadFlags flags;
    QByteArray bytes = measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);
    bytes += measure::RecordBlock(7, QStringLiteral("a\tb"), CaAndPhGrid(), 4, flags, FixedNow);
    QStringList lines = FromCp1252(bytes).split(QStringLiteral("\r\n"));
    // The bytes end in CR LF, so the split leaves an empty last string. Without it, lines.last()
    // is the record's closing dashes.
    lines.removeLast();

    TitleLine title;
    ASSERT_TRUE(ParseTitleLine(lines.at(1), title));
    EXPECT_EQ(title.ProjectName, QStringLiteral("Soil run"));
    EXPECT_EQ(title.Analyst, QStringLiteral("J. Doe"));
    // The head puts two spaces between time and date, the record line only one, as the stamp
    // checked further down shows.
    EXPECT_EQ(title.Created, QStringLiteral("09:07:03  05.Mar.2026"));

    const qsizetype headEnd = lines.indexOf(lines.filter(QStringLiteral("Record 7")).first());
    for (qsizetype i = 0; i < headEnd; ++i)
        EXPECT_FALSE(EndsHead(lines.at(i))) << lines.at(i).toStdString();
    EXPECT_TRUE(EndsHead(lines.at(headEnd)));
    // Four of these lines belong to the head and one closes the record.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^-{150}$"))).size(), 5);
    EXPECT_TRUE(IsSeparator(lines.at(0)));
    EXPECT_TRUE(IsElectrodeLine(lines.at(4)));
    EXPECT_EQ(LineFields(lines.at(4)), QStringList({"Ca", "H (pH)", "None", "None"}));
    EXPECT_TRUE(IsTempSensorLine(lines.at(8)));
    EXPECT_EQ(LineFields(lines.at(8)), QStringList({"1", "N/A", "N/A", "N/A"}));

    int number = 0;
    QString stamp, comment;
    ASSERT_TRUE(ParseRecordStart(lines.at(headEnd), number, stamp));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(stamp, QStringLiteral("09:07:03 05.Mar.2026"));
    ASSERT_TRUE(ParseCommentLine(lines.at(headEnd + 1), comment));
    EXPECT_EQ(comment, QStringLiteral("a\tb"));
    // In the order RecordBlock writes them. All five are there because the model has a Ca and a pH
    // electrode, so HeadLines raised both flags.
    const ValueKind kinds[] = {ValueKind::MilliVolts, ValueKind::PH, ValueKind::Ppm,
                               ValueKind::MolPerLitre, ValueKind::Temperature};
    for (int i = 0; i < 5; ++i) {
        const QString &line = lines.at(headEnd + 2 + i);
        EXPECT_EQ(ValueLineKind(line), kinds[i]) << line.toStdString();
        EXPECT_FALSE(IsSeparator(line));
    }
    EXPECT_TRUE(IsSeparator(lines.last()));
    EXPECT_EQ(ValueLineKind(lines.at(headEnd + 1)), ValueKind::None);
}

} // namespace
} // namespace korvalen
