// Under a desktop locale that writes decimals with a comma (de_DE: "40,078"), the C library
// reads "40.078" as 40 and writes 0.005 as "5,00E-03"; the application object switches the C
// library to that locale on Unix. Every number of a file, a frame, a box or the screen must
// keep the "." all the same. The locale is built into the build folder from Debian's locale
// sources (localedef), so these tests need no system-wide locale.
#include "common/Helpers.h"
#include "instrument/FrameCodec.h"
#include "mainwindow/ReadingDisplay.h"
#include "measurefile/MeasureWriter.h"
#include "settings/SettingsStore.h"
#include "signal/Slopes.h"
#include "support/TestDir.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// The byte between the fields of a settings line. As a literal of its own it also ends the hex
// escape: "\x0FC-1" in one piece would take the C as a further digit.
#define SEP "\x0F"

namespace korvalen {
namespace {

using test::TestDir;

// A fixed time for the calls that want the present one, so results do not depend on the clock.
const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));

// Puts the whole process under a comma locale for the length of one test. The C library's locale
// is global, so TearDown must put "C" back or later tests in the same program would run under the
// comma; gtest calls it even when SetUp fails.
class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before setlocale, which looks in this folder for the locale.
        qputenv("LOCPATH", KORVALEN_COMMA_LOCALE_DIR);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the comma-decimal locale de_DE.UTF-8 is missing from " KORVALEN_COMMA_LOCALE_DIR
               ": the build makes it with localedef, which Debian's package \"locales\" "
               "provides; install it and build again";
        // The C library really follows the comma now, so the checks below can fail.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        // strtod stops at the point, which is now a foreign character, and returns the 40 before
        // it.
        ASSERT_EQ(std::strtod("40.078", nullptr), 40.0);
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        qunsetenv("LOCPATH");
    }
};

TEST_F(CommaLocale, SettingsWithDecimalsLoadAndSaveUnchanged)
{
    TestDir dir;
    const QString path = dir.File(SettingsFileName);
    // Two separators in a row hold an empty field, which must survive the save as well.
    const QByteArray electrodes = "Channel One=Ca" SEP "C-1" SEP "None" SEP SEP "40.078" SEP "1";
    // After the count and one more field come the points as standard;millivolts: 1;10, 10;39.6 and
    // 100;69.2. The line holds no slopes.
    const QByteArray calibration =
        "Channel One=14:02:11 03.Mar.2026" SEP "3" SEP "0" SEP "1;10" SEP "10;39.6" SEP "100;69.2";
    const QByteArray matrix = "Temp Sensor One=2" SEP "80;205.5" SEP "-0.5;966.8";
    TestDir::WriteBytes(path, "[Electrodes Info]\r\n" + electrodes + "\r\n[Calibration Info]\r\n" +
                                  calibration + "\r\n[Temperature Sensor Calibration Matrix]\r\n" +
                                  matrix + "\r\n");
    SettingsStore store(path);
    Model model;
    store.LoadSettings(model, 4, QStringLiteral("/data"), Now);
    EXPECT_EQ(model.Electrodes[0].MolarMass, 40.078f);
    EXPECT_EQ(model.Calibrations[0].CalibPointCount, 3);
    EXPECT_EQ(model.Calibrations[0].CalibMilliVolts[1], 39.6f);
    EXPECT_EQ(model.Matrices[0].TempMatrixTemps[0], 80.0f);
    EXPECT_EQ(model.Matrices[0].TempMatrixReadings[0], 205.5f);
    EXPECT_EQ(model.Matrices[0].TempMatrixTemps[1], -0.5f);
    // The slopes the load works out from the points: 29.6 mV per decade, not 0.
    EXPECT_EQ(model.Calibrations[0].CalibSlopes[0], 29.6f);
    // The comparison is exact although 69.2 - 39.6 in binary floating point need not be 29.6f:
    // slopes are held rounded, as SlopesAreHeldAsShown checks.
    EXPECT_EQ(model.Calibrations[0].CalibSlopes[1], 29.6f);

    // Saves over the file just loaded. The lines are compared as bytes up to their line end, so a
    // comma, a lost digit or an extra one shows.
    store.SaveSettings(model, 4);
    const QByteArray saved = TestDir::ReadBytes(path);
    EXPECT_TRUE(saved.contains(electrodes + "\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(calibration + "\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(matrix + "\r\n")) << saved.toStdString();
}

TEST_F(CommaLocale, FramesBoxesAndScreenTextsKeepThePoint)
{
    // The fields are whole numbers of tenths: "+1234" is 123.4 and "-0125" is -12.5. The loop puts
    // a tab after each field, so the end byte is set by index once the fields are joined.
    QByteArray frame;
    for (const char *field :
         {"+1234", "-0125", "+0005", "-9999", "+0000", "+0001", "+0010", "+0100"})
        frame += QByteArray(field) + '\t';
    frame[FrameEndIndex] = FrameEndByte;
    SlotValues raw{};
    ASSERT_TRUE(DecodeFrame(frame, raw));
    const float expected[] = {123.4f, -12.5f, 0.5f, -999.9f, 0.0f, 0.1f, 1.0f, 10.0f};
    for (int k = 0; k < FrameValueCount; ++k)
        EXPECT_EQ(raw[k], expected[k]) << k;

    EXPECT_EQ(FormatMilliVolts(0.005f), QStringLiteral("5.00E-03"));
    EXPECT_EQ(FormatMilliVolts(123.456f), QStringLiteral("123.5"));
    EXPECT_EQ(FormatMolPerLitre(-12345.0f), QStringLiteral("-1.23E+04"));
    EXPECT_EQ(FormatPh(7.0f), QStringLiteral("7.00"));
    EXPECT_EQ(FormatGeneral(40.078f), QStringLiteral("40.078"));
    EXPECT_EQ(FormatGeneral(1e-05f), QStringLiteral("1E-05"));

    float f = 0.0f;
    ASSERT_TRUE(ReadSingleValue(QStringLiteral("39.6"), f));
    EXPECT_EQ(f, 39.6f);
    EXPECT_FALSE(ReadSingleValue(QStringLiteral("39,6"), f)); // never 39 or 396
    int16_t n = 0;
    ASSERT_TRUE(ReadIntegerText(QStringLiteral("2.5"), n));
    EXPECT_EQ(n, 2);
    // The blank inside the number is skipped and the "m" ends it. Reading by the C library's rules
    // would give a different value here.
    EXPECT_EQ(LeadingNumber(QStringLiteral("4 0.078mg")), 40.078);
}

TEST_F(CommaLocale, SlopesAreHeldAsShown)
{
    // With the first argument false the slope is per decade, (39.6 - 10) / log10(10 / 1) = 29.6;
    // with true it is per unit, (0 - 177) / (7 - 4) = -59.
    EXPECT_EQ(SegmentSlope(false, 1.0f, 10.0f, 10.0f, 39.6f), 29.6f);
    EXPECT_EQ(SegmentSlope(true, 4.0f, 177.0f, 7.0f, 0.0f), -59.0f);
    // The value kept is the float nearest to the text shown, so these comparisons can be exact.
    EXPECT_EQ(RoundSlopeToShown(58.16), 58.2f);
    EXPECT_EQ(RoundSlopeToShown(0.004321), 0.00432f); // three significant digits, not 0
}

TEST_F(CommaLocale, ARecordAndItsHeadKeepThePoint)
{
    Model model;
    model.Electrodes[0].ElectrodeType = QStringLiteral("Ca");
    model.Electrodes[0].TempSensor = 1;
    CalibrationRecord &cal = model.Calibrations[0];
    cal.CalibPointCount = 2;
    cal.CalibStandards = {0.5f, 5.0f};
    cal.CalibMilliVolts = {10.5f, 38.25f};
    // The points differ by 38.25 - 10.5 = 27.75 mV over one decade, which is 27.8 as shown.
    cal.CalibSlopes = {27.8f};
    measure::HeadFlags flags;
    const QByteArray head = measure::HeadLines(model, 4, Now, flags);
    // The tab in front and the blank behind tie the match to a whole field: without the tab, "0.5
    // " would also be found in "10.5 ".
    for (const char *number : {"\t0.5 ", "\t10.5 ", "\t38.25 ", "\t27.8 "})
        EXPECT_TRUE(head.contains(number)) << number << " in\n" << head.toStdString();

    measure::ReadingGrid grid;
    // The cells are already texts when they reach the writer: 40.078 is "40.1" and 0.001 is
    // "1.00E-03" from here on.
    grid[0] = {FormatMilliVolts(-23.4f), FormatPh(7.0f), FormatPpm(40.078f),
               FormatMolPerLitre(0.001f), FormatTemperature(24.9f)};
    TestDir dir;
    const QString path = dir.File(QStringLiteral("run.4ch"));
    measure::SaveMeasure(path, 1, QString(), grid, 4, measure::HeadFlags{true, true}, Now);
    const QByteArray record = TestDir::ReadBytes(path);
    for (const char *number : {"\t-23.4 ", "\t7.00 ", "\t40.1 ", "\t1.00E-03 ", "\t24.9 "})
        EXPECT_TRUE(record.contains(number)) << number << " in\n" << record.toStdString();
    // Nothing else in this record contains a comma, so a single one means that a number was
    // written by the locale's rules.
    EXPECT_FALSE(record.contains(',')) << record.toStdString();
}

} // namespace
} // namespace korvalen
