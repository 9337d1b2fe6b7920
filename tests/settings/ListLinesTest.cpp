/*
 * Checks the text lines that hold electrodes, calibrations and the temperature matrix, where
 * U+000F separates fields and a semicolon splits a field in two. The writers are compared with
 * literal lines. The parsers are run on records prefilled with marker values, so a result shows
 * whether a slot was set, reset or left alone. Matrix lines also go through parser, writer and
 * parser again, because writing rounds the readings. The last test covers the keys built from
 * zero-based indexes.
 */
#include "settings/SettingsStore.h"

#include "common/Cp1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// Adjacent literals keep a digit after the separator from joining its hex escape.
#define SEP "\x0F"

namespace korvalen {
namespace {

// Reads up to the first NUL, so a line with embedded NULs cannot be built through this helper.
// Latin-1 maps each byte to the code point of the same value, which keeps SEP as U+000F.
QString L(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The arguments do not follow the order of a stored line: the molar mass comes second here but
// fifth in the line, after the reference electrode's serial.
ElectrodeRecord Electrode(const char *type, float molarMass, const char *serial, int16_t sensor,
                          const char *refType, const char *refSerial)
{
    ElectrodeRecord r;
    r.ElectrodeType = L(type);
    r.MolarMass = molarMass;
    r.ElectrodeSerial = L(serial);
    r.TempSensor = sensor;
    r.RefElectrodeType = L(refType);
    r.RefElectrodeSerial = L(refSerial);
    return r;
}

TEST(ListLines, GetListFieldSplitsFieldsAndPairs)
{
    // Field 1 is " a ;b;c": only its first semicolon splits, so part 2 is "b;c", and blanks around
    // a part are dropped. The two adjacent separators make field 3 empty, which leaves "x;" as
    // field 4.
    const QString value = L(" a ;b;c" SEP "\t7 " SEP SEP "x;");
    struct Case
    {
        // Both count from 1; field 0 gives an empty string, as a field past the end does.
        int field, part;
        const char *expected;
    } cases[] = {
        {1, 1, "a"}, {1, 2, "b;c"}, {2, 1, "7"}, {2, 2, "7"}, // no ";": whole field
        {3, 1, ""},  {4, 1, "x"},   {4, 2, ""},  {5, 1, ""},  // beyond the last field
        {0, 1, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetListField(value, c.field, c.part), L(c.expected))
            << "field " << c.field << " part " << c.part;
    }
}

TEST(ListLines, WritersUseTheStoredNumberForms)
{
    ElectrodeRecord none;
    // A default record still writes six fields, with "N/A" in the place of the molar mass; the
    // parser test below reads that text, in either case, back as 0.
    EXPECT_EQ(ElectrodeLine(none), L("None" SEP SEP "None" SEP SEP "N/A" SEP "0"));
    const ElectrodeRecord calcium = Electrode("Ca", 40.078f, "C-17", 3, "Ag/AgCl", "R9");
    EXPECT_EQ(ElectrodeLine(calcium),
              L("Ca" SEP "C-17" SEP "Ag/AgCl" SEP "R9" SEP "40.078" SEP "3"));

    CalibrationRecord calib;
    // Unlike an electrode, a default calibration writes nothing at all, not even separators.
    EXPECT_EQ(CalibrationLine(calib), QString());
    calib.CalibDate = L("09:07:03 05.Mar.2026");
    calib.CalibPointCount = 2;
    calib.CalibUnit = 1;
    // CalibPointCount is 2, so two standard;millivolt pairs end the line although the record has
    // room for more. 1e-05f must come out as "1E-05", with a capital E and a two-digit exponent.
    calib.CalibStandards = {1e-05f, 0.001f};
    calib.CalibMilliVolts = {-123.4567f, 40.5f};
    EXPECT_EQ(CalibrationLine(calib),
              L("09:07:03 05.Mar.2026" SEP "2" SEP "1" SEP "1E-05;-123.4567" SEP "0.001;40.5"));

    // After the count of ten, each pair is temperature;reading. The pairs run in ascending order
    // of reading, from 205.5 to 966.8, so the temperatures fall from 80 to 0.
    EXPECT_EQ(MatrixLine(DefaultTempMatrix()),
              L("10" SEP "80;205.5" SEP "70;271.9" SEP "60;355.9" SEP "50;456.9" SEP "40;570.8" SEP
                "30;688.7" SEP "25;745.8" SEP "20;799.6" SEP "10;894" SEP "0;966.8"));
}

struct ElectrodeCase
{
    const char *name;
    const char *value;
    const char *type, *serial, *refType, *refSerial;
    float molarMass;
    int16_t sensor;
};

TEST(ListLines, ElectrodeLinesAndTheirFallbacks)
{
    // Numbers are read from the front of the field, skipping blanks: " 4 0.078mg" gives 40.078 and
    // stops at the "m". Sensors round half to even, so 2.5 gives 2 and 3.5 gives 4, and 9 falls
    // back to 0. An overflowing number resets the whole record except its molar mass, while a
    // short line keeps its type and reads the absent mass as 0.
    const ElectrodeCase cases[] = {
        {"full", "NO3" SEP "N1" SEP "Ref" SEP "R1" SEP "62.0049" SEP "2", "NO3", "N1", "Ref", "R1",
         62.0049f, 2},
        {"empty resets all but the molar mass", "", "None", "", "None", "", 5.0f, 0},
        {"n/a in lower case", "Redox" SEP SEP "None" SEP SEP "n/a" SEP "0", "Redox", "", "None", "",
         0.0f, 0},
        {"serial cut at ;", "K" SEP "A;B" SEP "R" SEP "C;D" SEP "39.0983" SEP "1", "K", "A", "R",
         "C", 39.0983f, 1},
        {"leading-number rule", "Ca" SEP SEP SEP SEP " 4 0.078mg" SEP "2.5", "Ca", "", "", "",
         40.078f, 2},
        {"half to even", "Ca" SEP SEP SEP SEP "1" SEP "3.5", "Ca", "", "", "", 1.0f, 4},
        {"sensor not a number", "Ca" SEP SEP SEP SEP "1" SEP "two", "Ca", "", "", "", 1.0f, 0},
        {"sensor past the four inputs", "Ca" SEP SEP SEP SEP "1" SEP "9", "Ca", "", "", "", 1.0f,
         0},
        {"short line", "Cl", "Cl", "", "", "", 0.0f, 0},
        {"mass overflows a single", "Ca" SEP "S" SEP "R" SEP "T" SEP "1E99" SEP "2", "None", "",
         "None", "", 5.0f, 0},
        // Too large even for a double: malformed, never a molar mass of 0.
        {"mass overflows a double", "Ca" SEP "S" SEP "R" SEP "T" SEP "1E400" SEP "2", "None", "",
         "None", "", 5.0f, 0},
        {"sensor overflows a double", "Ca" SEP "S" SEP "R" SEP "T" SEP "1" SEP "-1E400", "None", "",
         "None", "", 5.0f, 0},
        {"a tiny mass is 0", "Ca" SEP SEP SEP SEP "1E-400" SEP "1", "Ca", "", "", "", 0.0f, 1},
    };
    for (const ElectrodeCase &c : cases) {
        // These old values differ from the fallbacks, so an expected mass of 5 means the parser
        // left it alone and 0 means it was set.
        ElectrodeRecord record = Electrode("Old", 5.0f, "old", 3, "OldRef", "oldref");
        ParseElectrodeLine(L(c.value), record);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record.ElectrodeType, L(c.type));
        EXPECT_EQ(record.ElectrodeSerial, L(c.serial));
        EXPECT_EQ(record.RefElectrodeType, L(c.refType));
        EXPECT_EQ(record.RefElectrodeSerial, L(c.refSerial));
        EXPECT_FLOAT_EQ(record.MolarMass, c.molarMass);
        EXPECT_EQ(record.TempSensor, c.sensor);
    }
}

TEST(ListLines, CalibrationLinesAndTheirFallbacks)
{
    // A line holds date, count, unit, then one standard;millivolt pair per point. Points are
    // stored as they are read, so a failure at the second point leaves the first in place: "1;1"
    // then "1E300;2" gives standards 1 and 9. Count and unit drop to 0, which marks the points as
    // unused, while the new date stays.
    struct Case
    {
        const char *name;
        const char *value;
        const char *date;
        int16_t count;
        float unit;
        std::array<float, 2> standards, milliVolts; // the first two points
        // Slot 5 tells how far reading went: 6 when a line of seven points was refused after six,
        // otherwise the prefilled 9.
        float sixthStandard;
    } cases[] = {
        {"two points",
         "d" SEP "2" SEP "1" SEP "4;177" SEP "7;0",
         "d",
         2,
         1.0f,
         {4, 7},
         {177, 0},
         9},
        {"empty keeps date and points", "", "old", 0, 0.0f, {9, 9}, {9, 9}, 9},
        {"point without ;", "d" SEP "1" SEP "0" SEP "5", "d", 1, 0.0f, {5, 9}, {5, 9}, 9},
        {"seven points: refused, six read stay",
         "d" SEP "7" SEP "1" SEP "1;1" SEP "2;2" SEP "3;3" SEP "4;4" SEP "5;5" SEP "6;6" SEP "7;7",
         "d",
         0,
         0.0f,
         {1, 2},
         {1, 2},
         6},
        {"negative count", "d" SEP "-2" SEP "1" SEP "1;1", "d", 0, 0.0f, {9, 9}, {9, 9}, 9},
        {"overflowing point",
         "d" SEP "2" SEP "0" SEP "1;1" SEP "1E300;2",
         "d",
         0,
         0.0f,
         {1, 9},
         {1, 9},
         9},
        {"standard beyond a double",
         "d" SEP "2" SEP "0" SEP "1;1" SEP "1E400;2",
         "d",
         0,
         0.0f,
         {1, 9},
         {1, 9},
         9},
        {"count beyond a double",
         "d" SEP "1E400" SEP "0" SEP "1;1",
         "d",
         0,
         0.0f,
         {9, 9},
         {9, 9},
         9},
    };
    for (const auto &c : cases) {
        CalibrationRecord record;
        record.CalibDate = L("old");
        record.CalibPointCount = 3;
        record.CalibUnit = 1;
        // No case has a 9 in its line, so a 9 found afterwards is a slot the parser did not write.
        record.CalibStandards.fill(9);
        record.CalibMilliVolts.fill(9);
        ParseCalibrationLine(L(c.value), record);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record.CalibDate, L(c.date));
        EXPECT_EQ(record.CalibPointCount, c.count);
        EXPECT_FLOAT_EQ(record.CalibUnit, c.unit);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(record.CalibStandards[i], c.standards[i]) << i;
            EXPECT_FLOAT_EQ(record.CalibMilliVolts[i], c.milliVolts[i]) << i;
        }
        EXPECT_FLOAT_EQ(record.CalibStandards[5], c.sixthStandard);
    }
}

TEST(ListLines, MatrixLinesSortByReadingOrFallBackToTheDefault)
{
    TempSensorMatrix matrix;
    matrix.TempMatrixTemps.fill(7);
    // The pairs are temperature;reading and arrive unsorted. Sorting by reading gives 450, 700,
    // 900, and the temperatures must move along as 50, 30, 10.
    ASSERT_TRUE(ParseMatrixLine(L("3" SEP "10;900" SEP "50;450" SEP "30;700"), matrix));
    EXPECT_EQ(matrix.TempMatrixCount, 3);
    const float temps[] = {50, 30, 10};
    const float readings[] = {450, 700, 900};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(matrix.TempMatrixReadings[i], readings[i]) << i;
        EXPECT_FLOAT_EQ(matrix.TempMatrixTemps[i], temps[i]) << i;
    }
    EXPECT_FLOAT_EQ(matrix.TempMatrixTemps[3], 7); // rows beyond the count are not touched

    ASSERT_TRUE(ParseMatrixLine(L("0"), matrix)); // no points, and no default either
    EXPECT_EQ(matrix.TempMatrixCount, 0);
    // The same matrix is reused on purpose: 450 is left from the previous parse, showing that a
    // count of 0 clears no rows.
    EXPECT_FLOAT_EQ(matrix.TempMatrixReadings[0], 450);

    const TempSensorMatrix def = DefaultTempMatrix();
    // Covers an empty line, counts out of range, and numbers too large for a float or a double. In
    // the two-point lines the first pair is valid, so the default must also replace a row that
    // could already have been read.
    for (const char *bad :
         {"", "-1", "17", "2" SEP "1;1" SEP "1;1E300", "2" SEP "1;1" SEP "1E400;1", "1E400"}) {
        TempSensorMatrix m;
        m.TempMatrixCount = 1;
        m.TempMatrixReadings.fill(3);
        EXPECT_FALSE(ParseMatrixLine(L(bad), m)) << bad;
        EXPECT_EQ(m.TempMatrixCount, 10) << bad;
        EXPECT_EQ(m.TempMatrixReadings, def.TempMatrixReadings) << bad;
        EXPECT_EQ(m.TempMatrixTemps, def.TempMatrixTemps) << bad;
    }
}

// The lists keep 7 significant digits, so readings that differ only beyond them come back equal
// and the reader's sort may turn such a tie round; each temperature must still come back with
// its reading, in ascending order of reading.
TEST(ListLines, MatrixReadingsThatTieAtSevenDigitsKeepTheirTemperatures)
{
    // Found by fuzzing: -123.45673 and -123.4567 are both written as -123.4567.
    static const char found[] =
        "04.Mar.20@6 10:1\377\377\377\377\377\377\3775:00\017\000\000\000"
        "\000\000\000\000\0222;-123.45673\0171\001\000E-02;-123.4567\017\017"
        "0&0;98";
    using Points = std::vector<std::pair<float, float>>; // reading, temperature
    // The line is a QString because the fuzzed bytes contain NULs; sizeof found - 1 passes them
    // all and drops only the terminator. That line starts with "04", giving four points, and its
    // empty field reads as 0;0. The expected points are sorted by reading, then temperature.
    const struct
    {
        const char *name;
        QString line;
        Points back;
    } cases[] = {
        {"two readings 4.5e-5 apart",
         L("3" SEP "2;-123.056747" SEP "1;-123.056702" SEP "0;98"),
         {{-123.0567f, 1}, {-123.0567f, 2}, {98, 0}}},
        {"three readings that all write as 1000",
         L("4" SEP "30;1000.0001" SEP "20;1000.0002" SEP "10;1000.0003" SEP "0;1200"),
         {{1000, 10}, {1000, 20}, {1000, 30}, {1200, 0}}},
        {"found by fuzzing",
         FromCp1252(QByteArray(found, sizeof found - 1)),
         {{-123.4567f, 1}, {-123.4567f, 2}, {0, 0}, {98, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempSensorMatrix read;
        ASSERT_TRUE(ParseMatrixLine(c.line, read));
        TempSensorMatrix again;
        // The first parse sorts by the full readings, and writing then rounds them: 1000.0001,
        // 1000.0002 and 1000.0003 all become 1000. Only this second parse meets the ties.
        ASSERT_TRUE(ParseMatrixLine(MatrixLine(read), again));
        ASSERT_EQ(again.TempMatrixCount, static_cast<int16_t>(c.back.size()));
        Points back;
        for (int i = 0; i < again.TempMatrixCount; ++i)
            back.emplace_back(again.TempMatrixReadings[i], again.TempMatrixTemps[i]);
        // Must run before the sort below, which would hide rows in the wrong order. It compares
        // readings alone, so tied rows may stand either way round.
        EXPECT_TRUE(std::is_sorted(back.begin(), back.end(),
                                   [](const auto &a, const auto &b) { return a.first < b.first; }));
        // Sorting whole pairs puts ties in order of temperature, so the comparison checks the
        // pairing and not the order the parser chose.
        std::sort(back.begin(), back.end());
        EXPECT_EQ(back, c.back);
    }
}

TEST(ListLines, KeysByModelIndex)
{
    // Indexes start at 0 but the names start at One, so the last valid ones are 7 for channels and
    // 3 for sensors; the next index gives an empty key.
    EXPECT_EQ(ChannelKey(0), L("Channel One"));
    EXPECT_EQ(ChannelKey(7), L("Channel Eight"));
    EXPECT_EQ(ChannelKey(8), QString());
    EXPECT_EQ(SensorKey(0), L("Temp Sensor One"));
    EXPECT_EQ(SensorKey(3), L("Temp Sensor Four"));
    EXPECT_EQ(SensorKey(4), QString());
    // Archive keys write the channel as a digit, again one above the index, and take the electrode
    // type unchanged, blanks and brackets included.
    EXPECT_EQ(ArchiveElectrodeKey(0, L("H (pH)")), L("Chan1_Electrodes_H (pH)"));
    EXPECT_EQ(ArchiveCalibrationKey(1, L("NO3")), L("Chan2_Cali_NO3"));
}

} // namespace
} // namespace korvalen
