/*
 * Pins down the bytes SettingsStore writes to its settings file and the values it makes of the
 * bytes it reads. The fixture ties one store to one file in a test folder: Seed plants raw bytes,
 * Load fills a Model with a fixed time and data folder, and Bytes returns the result for
 * comparison. Loading is not read-only, because it also writes default lines for temperature
 * sensors whose matrix is absent or unusable. Byte comparisons therefore depend on whether they
 * are made before or after a load.
 */
#include "settings/SettingsStore.h"

#include "signal/Slopes.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

// A macro, so that it joins neighbouring literals at compile time. Keep it a literal of its own: a
// hex escape takes in all hex digits that follow, and the 8 of "80" would become part of it.
#define SEP "\x0F"
// The leading 10 is the number of pairs that follow, each one temperature;reading.
#define DEFAULT_MATRIX                                                                             \
    "10" SEP "80;205.5" SEP "70;271.9" SEP "60;355.9" SEP "50;456.9" SEP "40;570.8" SEP            \
    "30;688.7" SEP "25;745.8" SEP "20;799.6" SEP "10;894" SEP "0;966.8"
// Six fields, of which the second and fourth are empty; two separators in a row hold the place of
// an empty one.
#define NONE_LINE "None" SEP SEP "None" SEP SEP "N/A" SEP "0"

namespace korvalen {
namespace {

using test::TestDir;

// One-digit day, hour, minute and second, so the expected text also shows the zero padding.
const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));
const QString DataDir = QStringLiteral("/opt/korvalen/Data");

class SettingsStoreTest : public ::testing::Test
{
protected:
    QString Path() const { return dir_.File(SettingsFileName); }
    QByteArray Bytes() const { return TestDir::ReadBytes(Path()); }
    void Seed(const QByteArray &bytes) const { TestDir::WriteBytes(Path(), bytes); }
    void Load(Model &model, int channels = 4)
    {
        store_.LoadSettings(model, channels, DataDir, Now);
    }

    // Must stay declared before store_: members are initialised in declaration order, and the
    // initialiser of store_ calls Path(), which reads dir_.
    TestDir dir_;
    SettingsStore store_{Path()};
};

TEST_F(SettingsStoreTest, FirstRunWritesTheDefaultsByteForByte)
{
    Model model;
    Load(model);
    EXPECT_EQ(model.Project.ProjectName, DefaultProjectName);
    EXPECT_EQ(model.Project.ExperimentDate, QStringLiteral("09:07:03 05.Mar.2026"));
    EXPECT_EQ(model.Project.MeasurementFolder, DataDir);
    EXPECT_EQ(model.Hardware.PortSetting, 2);
    store_.SaveSettings(model, 4);

    // The order of sections and keys counts as well. The matrix section leads because Load has
    // already written it when SaveSettings adds the rest. A channel without calibration points
    // gets an empty value, not a missing key.
    const QByteArray expected = "[Temperature Sensor Calibration Matrix]\r\n"
                                "Temp Sensor One=" DEFAULT_MATRIX "\r\n"
                                "Temp Sensor Two=" DEFAULT_MATRIX "\r\n"
                                "Temp Sensor Three=" DEFAULT_MATRIX "\r\n"
                                "Temp Sensor Four=" DEFAULT_MATRIX "\r\n"
                                "[Project Info]\r\n"
                                "Project Name=< Please type the name of this project >\r\n"
                                "Experiment Date=09:07:03 05.Mar.2026\r\n"
                                "Experimentator=< Please type the name of analyst >\r\n"
                                "Measurement File Location=/opt/korvalen/Data\r\n"
                                "[Hardware]\r\n"
                                "Port Number=2\r\n"
                                "Averaging Number For Calibration=2\r\n"
                                "Averaging Number For Measurement=2\r\n"
                                "[Window Status]\r\n"
                                "X=0\r\n"
                                "Y=0\r\n"
                                "[Calibration Info]\r\n"
                                "Channel One=\r\n"
                                "Channel Two=\r\n"
                                "Channel Three=\r\n"
                                "Channel Four=\r\n"
                                "[Electrodes Info]\r\n"
                                "Channel One=" NONE_LINE "\r\n"
                                "Channel Two=" NONE_LINE "\r\n"
                                "Channel Three=" NONE_LINE "\r\n"
                                "Channel Four=" NONE_LINE "\r\n";
    EXPECT_EQ(Bytes(), expected);
}

// Channel 0 has a three-point pH calibration, channel 1 a two-point concentration calibration,
// channel 2 just a changed type, and channel 3 keeps its defaults.
Model CalibratedModel()
{
    Model m;
    // The euro sign has no Latin-1 code but does have one in Windows-1252, so a plain Latin-1
    // conversion would lose it.
    m.Project = {QStringLiteral("Lake M\u00FCller at 5\u00B0C"),
                 QStringLiteral("10:00:00 01.Jan.2026"), QStringLiteral("Zo\u00EB \u20AC"),
                 QStringLiteral("/data/run one")};
    m.Hardware = {3, 10, 20};
    // A negative and a very large position, which must come back unclamped.
    m.MainWindowX = -150;
    m.MainWindowY = 4500;

    ElectrodeRecord &ph = m.Electrodes[0];
    // Values are matched by position, so two text fields swapped in the record would still
    // compile.
    ph = {QStringLiteral("H (pH)"), 1.0f, QStringLiteral("P-1"), 1, QStringLiteral("Ag/AgCl"),
          QStringLiteral("R-1")};
    CalibrationRecord &phCal = m.Calibrations[0];
    phCal.CalibDate = QStringLiteral("08:00:00 04.Mar.2026");
    phCal.CalibPointCount = 3;
    phCal.CalibStandards = {4, 7, 10};
    // Quarters and halves are exact in binary, so they can be compared for equality after the trip
    // through text.
    phCal.CalibMilliVolts = {177.25f, 0.5f, -176.75f};

    m.Electrodes[1] = {QStringLiteral("NO3"),  62.0049f, QStringLiteral("N-7"), 4,
                       QStringLiteral("None"), QString()};
    CalibrationRecord &no3 = m.Calibrations[1];
    no3.CalibDate = QStringLiteral("08:30:00 04.Mar.2026");
    no3.CalibPointCount = 2;
    no3.CalibUnit = 1;
    // Two decades apart, which makes the slope easy to check by hand; 1e-05 also tries a very
    // small number in the text format.
    no3.CalibStandards = {1e-05f, 0.001f};
    no3.CalibMilliVolts = {120.5f, 5.25f};

    m.Electrodes[2].ElectrodeType = QStringLiteral("Redox");
    return m;
}

void ExpectSameChannel(const Model &a, const Model &b, int c)
{
    // The same checks run for four channels; this adds the channel number to a failure message.
    SCOPED_TRACE(c);
    const ElectrodeRecord &e = a.Electrodes[c], &f = b.Electrodes[c];
    EXPECT_EQ(e.ElectrodeType, f.ElectrodeType);
    EXPECT_EQ(e.MolarMass, f.MolarMass);
    EXPECT_EQ(e.ElectrodeSerial, f.ElectrodeSerial);
    EXPECT_EQ(e.TempSensor, f.TempSensor);
    EXPECT_EQ(e.RefElectrodeType, f.RefElectrodeType);
    EXPECT_EQ(e.RefElectrodeSerial, f.RefElectrodeSerial);
    const CalibrationRecord &k = a.Calibrations[c], &l = b.Calibrations[c];
    EXPECT_EQ(k.CalibPointCount, l.CalibPointCount);
    // With no points the saved value is empty, so date, unit and points cannot come back from the
    // file.
    if (k.CalibPointCount > 0) {
        EXPECT_EQ(k.CalibDate, l.CalibDate);
        EXPECT_EQ(k.CalibUnit, l.CalibUnit);
        EXPECT_EQ(k.CalibStandards, l.CalibStandards);
        EXPECT_EQ(k.CalibMilliVolts, l.CalibMilliVolts);
    }
    // Slopes are not stored but computed again from the points on loading, hence compared for
    // uncalibrated channels too.
    EXPECT_EQ(k.CalibSlopes, l.CalibSlopes);
}

TEST_F(SettingsStoreTest, LoadSaveLoadKeepsTheModel)
{
    Model original = CalibratedModel();
    // The loaded model will have computed slopes, so the original needs them before the two are
    // compared.
    RecomputeSlopes(original.Calibrations[0], true);
    RecomputeSlopes(original.Calibrations[1], false);
    // (5.25 - 120.5) mV over log10(0.001 / 0.00001) = 2 decades is -57.625, kept to one decimal as
    // -57.6.
    ASSERT_FLOAT_EQ(original.Calibrations[1].CalibSlopes[0], -57.6f);
    store_.SaveSettings(original, 4);

    Model loaded;
    Load(loaded);
    EXPECT_EQ(loaded.Project.ProjectName, original.Project.ProjectName); // 8-bit text survives
    EXPECT_EQ(loaded.Project.ExperimentDate, original.Project.ExperimentDate);
    EXPECT_EQ(loaded.Project.Analyst, original.Project.Analyst);
    EXPECT_EQ(loaded.Project.MeasurementFolder, original.Project.MeasurementFolder);
    EXPECT_EQ(loaded.Hardware.PortSetting, 3);
    EXPECT_EQ(loaded.Hardware.CalibAveragingNumber, 10);
    EXPECT_EQ(loaded.Hardware.MeasureAveragingNumber, 20);
    EXPECT_EQ(loaded.MainWindowX, -150);
    EXPECT_EQ(loaded.MainWindowY, 4500);
    for (int c = 0; c < 4; ++c)
        ExpectSameChannel(original, loaded, c);
    // The literal is split after \xB0 because C is a hex digit and would be read as part of the
    // escape.
    EXPECT_TRUE(Bytes().contains("Project Name=Lake M\xFCller at 5\xB0"
                                 "C\r\n"));

    // Taken after the load, which may itself add matrix lines; from here on, saving what was
    // loaded must not change a byte.
    const QByteArray settled = Bytes();
    store_.SaveSettings(loaded, 4);
    EXPECT_EQ(Bytes(), settled);
}

TEST_F(SettingsStoreTest, MissingEmptyAndMalformedValuesTakeTheirDefaults)
{
    // Absent and unreadable are different cases: without a Port Number line the first run gets 2,
    // while "abc" gives 0. An analyst of nothing but spaces counts as empty, and Y is left out
    // altogether.
    Seed("[Project Info]\r\n"
         "Project Name=\r\n"
         "Experiment Date=\r\n"
         "Experimentator=   \r\n"
         "Measurement File Location=\r\n"
         "[Hardware]\r\n"
         "Port Number=abc\r\n"
         "Averaging Number For Calibration=7x\r\n"
         "Averaging Number For Measurement=70000\r\n"
         "[Window Status]\r\n"
         "X=-5\r\n");
    Model model;
    Load(model);
    EXPECT_EQ(model.Project.ProjectName, DefaultProjectName);
    EXPECT_EQ(model.Project.ExperimentDate, QString()); // present but empty stays empty
    EXPECT_EQ(model.Project.Analyst, DefaultAnalyst);
    EXPECT_EQ(model.Project.MeasurementFolder, DataDir);
    EXPECT_EQ(model.Hardware.PortSetting, 0);            // present, not a number
    EXPECT_EQ(model.Hardware.CalibAveragingNumber, 7);   // leading digits
    EXPECT_EQ(model.Hardware.MeasureAveragingNumber, 2); // beyond 16 bits: the default
    EXPECT_EQ(model.MainWindowX, -5);
    EXPECT_EQ(model.MainWindowY, 0);
}

TEST_F(SettingsStoreTest, ChannelCountBoundsReadingAndWriting)
{
    const QByteArray fifth = "Channel Five=Ca" SEP SEP SEP SEP "40.078" SEP "1\r\n";
    // After date, point count and unit come the points as standard;millivolts: 1 with 0 mV and 10
    // with 60 mV.
    Seed("[Electrodes Info]\r\n" + fifth +
         "[Calibration Info]\r\nChannel Five=d" SEP "2" SEP "0" SEP "1;0" SEP "10;60\r\n");
    Model four;
    Load(four, 4);
    EXPECT_EQ(four.Electrodes[4].ElectrodeType, QStringLiteral("None"));
    EXPECT_EQ(four.Calibrations[4].CalibPointCount, 0);
    // A change beyond the channel count, which the save must not let through to the file.
    four.Electrodes[4].ElectrodeType = QStringLiteral("K");
    store_.SaveSettings(four, 4);
    // The fifth line survives a run with four channels unchanged, so a later run with eight still
    // finds it.
    EXPECT_TRUE(Bytes().contains(fifth));
    EXPECT_FALSE(Bytes().contains("Channel Six"));

    Model eight;
    Load(eight, 8);
    EXPECT_EQ(eight.Electrodes[4].ElectrodeType, QStringLiteral("Ca"));
    EXPECT_EQ(eight.Calibrations[4].CalibPointCount, 2);
    // 60 mV over one decade, from 1 to 10.
    EXPECT_FLOAT_EQ(eight.Calibrations[4].CalibSlopes[0], 60.0f);
}

TEST_F(SettingsStoreTest, OnlyUnusableMatrixLinesAreReplacedByTheDefault)
{
    // A count of 0 is a valid empty table and stays, whereas -3 is unusable. Sensor Three has
    // fewer pairs than the default but is complete, and Four is absent.
    const QByteArray head = "[Temperature Sensor Calibration Matrix]\r\n"
                            "Temp Sensor One=0\r\n";
    const QByteArray third = "Temp Sensor Three=2" SEP "25;700" SEP "0;900\r\n";
    Seed(head + "Temp Sensor Two=-3\r\n" + third);
    Model model;
    Load(model);
    // No save has run: Load wrote these lines itself, replacing Two in its place and adding Four
    // at the end.
    EXPECT_EQ(Bytes(), head + "Temp Sensor Two=" DEFAULT_MATRIX "\r\n" + third +
                           "Temp Sensor Four=" DEFAULT_MATRIX "\r\n");
    EXPECT_EQ(model.Matrices[0].TempMatrixCount, 0);
    EXPECT_EQ(model.Matrices[1].TempMatrixCount, 10);
    EXPECT_EQ(model.Matrices[2].TempMatrixCount, 2);
    // The pair "25;700" puts the temperature first and the reading second.
    EXPECT_FLOAT_EQ(model.Matrices[2].TempMatrixReadings[0], 700);
    EXPECT_FLOAT_EQ(model.Matrices[2].TempMatrixTemps[0], 25);
    EXPECT_EQ(model.Matrices[3].TempMatrixCount, 10);
}

} // namespace
} // namespace korvalen
