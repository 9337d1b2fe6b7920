/*
 * Checks the text head of a measurement file, mostly on the bytes HeadLines builds in memory. One
 * test pins the whole four-channel head byte for byte; the others change a copy of the same model
 * and look at single rows. HeadText turns the bytes into lines and Row picks one line's fields, so
 * those tests do not depend on the column padding. The time is fixed, which makes two heads of one
 * model equal. The flags HeadLines sets tell whether pH or concentration channels are present.
 */
#include "Fixtures.h"

#include "common/Cp1252.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureWriter.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using namespace measure;
using test::CaAndPhModel;
using test::FixedNow;

// A ruler line with its line end, 152 bytes in all.
const QByteArray Dashes = QByteArray(150, '-') + "\r\n";

// Builds the head and returns its lines without line ends. The flags are filled in by HeadLines on
// the way and copied out for callers that ask for them.
QStringList HeadText(const Model &model, int channels, measure::HeadFlags *flagsOut = nullptr)
{
    measure::HeadFlags flags;
    const QByteArray bytes = measure::HeadLines(model, channels, FixedNow, flags);
    if (flagsOut)
        *flagsOut = flags;
    // The head ends with a CR LF, so the split yields one empty item too many at the end.
    QStringList lines = FromCp1252(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last CR LF
    return lines;
}

// The fields of the first line whose label column starts with `label`.
QStringList Row(const QStringList &lines, const QString &label)
{
    // The returned fields leave out the label and the padding: "Standard 3:" gives 50, N/A, N/A,
    // N/A for the unchanged model. The colon in the label matters where rows differ by number
    // alone.
    for (const QString &line : lines) {
        if (line.startsWith(label))
            return LineFields(line);
    }
    ADD_FAILURE() << "no row " << label.toStdString();
    return {};
}

TEST(HeadLines, FourChannelHeadIsByteExact)
{
    measure::HeadFlags flags;
    const QByteArray head = measure::HeadLines(CaAndPhModel(), 4, FixedNow, flags);

    // A label takes 15 characters, and each field a tab plus 12 characters padded with blanks. The
    // calibration stamp "14:02:11 03.Mar.2026" is split over the Date and Time rows. Channel 2 has
    // two points, so its third standard, third reading and second slope read N/A. Whole numbers
    // lose their decimals: 5.0 is written as 5.
    const QByteArray expected =
        Dashes +
        "Project Name: Soil run\tAnalyst: J. Doe\tReport created at: 09:07:03  05.Mar.2026\r\n" +
        Dashes +
        "Channel :      \tChan 1      \tChan 2      \tChan 3      \tChan 4      \r\n"
        "Electrode   :  \tCa          \tH (pH)      \tNone        \tNone        \r\n"
        "Serial No.  :  \tCA-0042     \tPH-15       \t            \t            \r\n"
        "Ref. Type   :  \tAg/AgCl     \tNone        \tNone        \tNone        \r\n"
        "Ref. S/N    :  \tR-7         \t            \t            \t            \r\n"
        "Temp. Sens. :  \t1           \tN/A         \tN/A         \tN/A         \r\n" +
        Dashes +
        "Calibration Info.\r\n"
        "Date :         \t03.Mar.2026 \t04.Mar.2026 \tN/A         \tN/A         \r\n"
        "Time :         \t14:02:11    \t08:30:00    \tN/A         \tN/A         \r\n"
        "Cali. Points : \t3           \t2           \tN/A         \tN/A         \r\n"
        "Std. Unit :    \tppm         \tpH          \tN/A         \tN/A         \r\n"
        "Standard 1:    \t0.5         \t4.01        \tN/A         \tN/A         \r\n"
        "Standard 2:    \t5           \t7           \tN/A         \tN/A         \r\n"
        "Standard 3:    \t50          \tN/A         \tN/A         \tN/A         \r\n"
        "Cali. Unit :   \tmV          \tmV          \tN/A         \tN/A         \r\n"
        "Cali. Data 1:  \t10.5        \t171.3       \tN/A         \tN/A         \r\n"
        "Cali. Data 2:  \t38.25       \t-2.4        \tN/A         \tN/A         \r\n"
        "Cali. Data 3:  \t66          \tN/A         \tN/A         \tN/A         \r\n"
        "Slopes Info.\r\n"
        "Slope 1:       \t27.75       \t-57.9       \tN/A         \tN/A         \r\n"
        "Slope 2:       \t27.5        \tN/A         \tN/A         \tN/A         \r\n" +
        Dashes;
    EXPECT_EQ(head, expected);
    // Both are set with a Ca and an "H (pH)" channel; the short form below shows both unset when
    // neither kind is there.
    EXPECT_TRUE(flags.HeadHasPH);
    EXPECT_TRUE(flags.HeadHasConc);
}

TEST(HeadLines, RowsRunToTheLargestPointCountWithNaBeyondEachChannelsOwn)
{
    Model m = CaAndPhModel();
    // Turns the pH channel into an ion-selective one, so that five plain standards make sense for
    // it.
    m.Electrodes[1].ElectrodeType = QStringLiteral("K");
    CalibrationRecord &five = m.Calibrations[1];
    five.CalibPointCount = 5;
    five.CalibStandards = {1, 2, 3, 4, 5};
    five.CalibMilliVolts = {-1, -2, -3, -4, -5};
    five.CalibSlopes = {11, 12, 13, 14};
    const QStringList lines = HeadText(m, 4);

    // The blank at the end of the search text keeps headings out: "Slopes Info." does not contain
    // "Slope ". A slope joins two neighbouring points, so five points give four slope rows.
    EXPECT_EQ(lines.filter(QStringLiteral("Standard ")).size(), 5);
    EXPECT_EQ(lines.filter(QStringLiteral("Cali. Data ")).size(), 5);
    EXPECT_EQ(lines.filter(QStringLiteral("Slope ")).size(), 4);
    const QStringList na = {QStringLiteral("N/A"), QStringLiteral("N/A")};
    // Channel 1 has three points, channel 2 five; channels 3 and 4 none.
    EXPECT_EQ(Row(lines, QStringLiteral("Standard 3:")),
              QStringList({QStringLiteral("50"), QStringLiteral("3")}) + na);
    EXPECT_EQ(Row(lines, QStringLiteral("Standard 4:")),
              QStringList({QStringLiteral("N/A"), QStringLiteral("4")}) + na);
    EXPECT_EQ(Row(lines, QStringLiteral("Cali. Data 5:")),
              QStringList({QStringLiteral("N/A"), QStringLiteral("-5")}) + na);
    // Channel 1 has three points and therefore two slopes: 27.5 is its last one, and from row 3 on
    // it reads N/A while channel 2 goes on.
    EXPECT_EQ(Row(lines, QStringLiteral("Slope 2:")),
              QStringList({QStringLiteral("27.5"), QStringLiteral("12")}) + na);
    EXPECT_EQ(Row(lines, QStringLiteral("Slope 3:")),
              QStringList({QStringLiteral("N/A"), QStringLiteral("13")}) + na);
    EXPECT_EQ(Row(lines, QStringLiteral("Slope 4:")),
              QStringList({QStringLiteral("N/A"), QStringLiteral("14")}) + na);
}

TEST(HeadLines, UnitsAndNumbersOfTheCalibrationRows)
{
    Model m = CaAndPhModel();
    // Just channel 1 is switched; the pH channel must keep its own unit.
    m.Calibrations[0].CalibUnit = 1; // mol/l standards
    m.Calibrations[0].CalibStandards = {1e-5f, 1.234568e7f, 0.0001f};
    const QStringList lines = HeadText(m, 4);
    EXPECT_EQ(Row(lines, QStringLiteral("Std. Unit :")).mid(0, 2),
              QStringList({QStringLiteral("mol/L"), QStringLiteral("pH")}));
    // The switch to an exponent lies between these values: 0.0001 is still written out, while
    // 0.00001 becomes 1E-05 with at least two exponent digits. The large value shows seven
    // significant digits.
    EXPECT_EQ(Row(lines, QStringLiteral("Standard 1:")).first(), QStringLiteral("1E-05"));
    EXPECT_EQ(Row(lines, QStringLiteral("Standard 2:")).first(), QStringLiteral("1.234568E+07"));
    EXPECT_EQ(Row(lines, QStringLiteral("Standard 3:")).first(), QStringLiteral("0.0001"));
}

TEST(HeadLines, DamagedPointCountStaysWithinTheTables)
{
    Model m = CaAndPhModel();
    // Far more than the tables hold. Rows must stop at MaxCalibPoints, and slopes at one fewer, or
    // the head would read past the arrays.
    m.Calibrations[0].CalibPointCount = 300;
    const QStringList lines = HeadText(m, 4);
    EXPECT_EQ(lines.filter(QStringLiteral("Standard ")).size(), MaxCalibPoints);
    EXPECT_EQ(lines.filter(QStringLiteral("Slope ")).size(), MaxCalibPoints - 1);
}

struct ShortFormCase
{
    int Channels;
    // Electrode type given to channel 2; the other channels keep the model's defaults.
    const char *SecondType;
};

void PrintTo(const ShortFormCase &c, std::ostream *os)
{
    *os << c.Channels << " channels, " << c.SecondType;
}

class ShortForm : public testing::TestWithParam<ShortFormCase>
{
};

// Without a pH or ion-selective channel the calibration part shrinks to one slopes line with
// eight "N/A" in either variant.
TEST_P(ShortForm, OneSlopesLineWithEightNa)
{
    Model m;
    m.Electrodes[1].ElectrodeType = QString::fromLatin1(GetParam().SecondType);
    m.Calibrations[1].CalibPointCount = 2; // a calibrated Redox channel still has no rows
    measure::HeadFlags flags;
    const QStringList lines = HeadText(m, GetParam().Channels, &flags);

    // Ten lines come first: a ruler, the project line, a ruler, six channel rows and a ruler. The
    // slopes line is then at index 10 and the closing ruler at 11.
    ASSERT_EQ(lines.size(), 12);
    // Unlike the normal rows, this line is not padded, and it has eight fields even with four
    // channels.
    EXPECT_EQ(lines.at(10),
              QStringLiteral("Slopes Info.:\tN/A\tN/A\tN/A\tN/A\tN/A\tN/A\tN/A\tN/A"));
    EXPECT_EQ(lines.at(11), QString(150, QLatin1Char('-')));
    // Index 4 is the Electrode row, which does follow the channel count.
    EXPECT_EQ(LineFields(lines.at(4)).size(), GetParam().Channels);
    EXPECT_FALSE(flags.HeadHasPH);
    EXPECT_FALSE(flags.HeadHasConc);
}

INSTANTIATE_TEST_SUITE_P(Variants, ShortForm,
                         testing::Values(ShortFormCase{4, "None"}, ShortFormCase{4, "Redox"},
                                         ShortFormCase{8, "Redox"}));

TEST(HeadLines, EightChannelHeadCarriesEightFields)
{
    Model m = CaAndPhModel();
    // The last channel is the one filled in, so a head that stopped after four channels would fail
    // on the last fields below.
    m.Electrodes[7].ElectrodeType = QStringLiteral("NO3");
    m.Electrodes[7].TempSensor = 4;
    m.Calibrations[7] = m.Calibrations[0];
    const QStringList lines = HeadText(m, 8);

    EXPECT_EQ(Row(lines, QStringLiteral("Channel :")).last(), QStringLiteral("Chan 8"));
    for (const QString &line : lines) {
        // Rulers and the two part headings have no tab, and the project line has tabs but no
        // channel fields. The rows left over must all have one field per channel.
        if (line.contains(QLatin1Char('\t')) && !line.startsWith(QStringLiteral("Project"))) {
            EXPECT_EQ(LineFields(line).size(), 8) << line.toStdString();
        }
    }
    EXPECT_EQ(Row(lines, QStringLiteral("Temp. Sens. :")).last(), QStringLiteral("4"));
    EXPECT_EQ(Row(lines, QStringLiteral("Standard 3:")).last(), QStringLiteral("50"));
}

TEST(HeadLines, LongTextsAreCutToTheirColumns)
{
    // Fifteen letters go in and twelve come out behind the tab; the label of sixteen characters
    // loses its last one.
    EXPECT_EQ(Field(QStringLiteral("ABCDEFGHIJKLMNO")), QStringLiteral("\tABCDEFGHIJKL"));
    EXPECT_EQ(Label(QStringLiteral("Sixteen letters!")), QStringLiteral("Sixteen letters"));

    Model m = CaAndPhModel();
    m.Electrodes[0].ElectrodeSerial = QStringLiteral("SN-1234567890X"); // 14 characters
    const QStringList lines = HeadText(m, 4);
    // The 14 characters are cut to 12, so channel 2 still starts at its usual column, right after
    // the next tab. Index 5 is the serial number row.
    EXPECT_TRUE(lines.at(5).startsWith(QStringLiteral("Serial No.  :  \tSN-123456789\tPH-15")));
}

TEST(HeadLines, CreateHeadLinesReplacesTheFileContents)
{
    test::TestDir dir;
    const QString path = dir.File(QStringLiteral("t.tmp"));
    // Longer than the head, so old bytes would remain at the end if the file were overwritten
    // without being cut first.
    test::TestDir::WriteBytes(path, QByteArray(5000, 'x'));
    measure::HeadFlags flags;
    measure::CreateHeadLines(path, CaAndPhModel(), 4, FixedNow, flags);
    measure::HeadFlags again;
    // The same model and the same fixed time give the same bytes, so the file can be compared with
    // a head built in memory.
    EXPECT_EQ(test::TestDir::ReadBytes(path),
              measure::HeadLines(CaAndPhModel(), 4, FixedNow, again));
    EXPECT_TRUE(flags.HeadHasConc);
}

} // namespace
} // namespace korvalen
