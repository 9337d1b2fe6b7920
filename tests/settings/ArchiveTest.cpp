/*
 * Checks how channel records and settings survive the way through the settings file, and what
 * happens when that file is unusable. The archive tests write channel 1's electrode and
 * calibration, alter the model and restore, so whatever comes back must have come from the file.
 * Slopes are not kept there: restoring and loading both compute them anew from the calibration
 * points. The last two tests use stores of their own, one on a path that cannot be written and one
 * on a file of garbage, and expect defaults, a message for failed saves and untouched bytes.
 */
#include "settings/SettingsStore.h"

#include "support/TestDir.h"

#include <gtest/gtest.h>

// Separates the fields inside one value. As a macro it joins the neighbouring literals, and as a
// literal of its own it keeps a following digit out of the hex escape: "\x0F1" would be read as
// one longer number.
#define SEP "\x0F"

namespace korvalen {
namespace {

using test::TestDir;

const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));

class ArchiveTest : public ::testing::Test
{
protected:
    ArchiveTest()
    {
        ElectrodeRecord &e = model_.Electrodes[0];
        e.ElectrodeType = QStringLiteral("NO3");
        e.MolarMass = 62.0049f;
        e.ElectrodeSerial = QStringLiteral("N-7");
        e.TempSensor = 2;
        CalibrationRecord &c = model_.Calibrations[0];
        c.CalibDate = QStringLiteral("08:30:00 04.Mar.2026");
        c.CalibPointCount = 2;
        // The points are 1 at 100 mV and 10 at 41 mV, one decade apart, so the slope is (41 - 100)
        // / 1 = -59.
        c.CalibStandards = {1, 10};
        c.CalibMilliVolts = {100, 41};
        c.CalibSlopes = {-59};
    }
    QString Path() const { return dir_.File(SettingsFileName); }

    // Must stay ahead of the store, whose initialiser calls Path() and so needs the directory to
    // exist already.
    TestDir dir_;
    SettingsStore store_{Path()};
    Model model_;
};

TEST_F(ArchiveTest, RestoreBringsBackTheChannelsOwnRecordForThatType)
{
    store_.ArchiveChannel(model_, 0);
    // The key joins the channel number, counted from 1, with the electrode type, so a restore
    // finds a record by both.
    EXPECT_TRUE(TestDir::ReadBytes(Path()).contains("[All Calibration Info]\r\nChan1_Cali_NO3="));

    // The set-up page puts the chosen type into a cleared channel before restoring.
    model_.Electrodes[0] = ElectrodeRecord{};
    model_.Electrodes[0].ElectrodeType = QStringLiteral("NO3");
    model_.Calibrations[0] = CalibrationRecord{};
    store_.RestoreChannel(model_, 0);
    EXPECT_EQ(model_.Electrodes[0].ElectrodeSerial, QStringLiteral("N-7"));
    EXPECT_EQ(model_.Electrodes[0].TempSensor, 2);
    EXPECT_FLOAT_EQ(model_.Electrodes[0].MolarMass, 62.0049f);
    const CalibrationRecord &c = model_.Calibrations[0];
    EXPECT_EQ(c.CalibPointCount, 2);
    EXPECT_EQ(c.CalibDate, QStringLiteral("08:30:00 04.Mar.2026"));
    EXPECT_FLOAT_EQ(c.CalibMilliVolts[1], 41);
    EXPECT_FLOAT_EQ(c.CalibSlopes[0], -59); // the slopes are not archived, so they are rebuilt
}

TEST_F(ArchiveTest, AnotherChannelWithTheSameTypeRestoresNothing)
{
    store_.ArchiveChannel(model_, 0);
    Model &m = model_;
    m.Electrodes[1].ElectrodeType = QStringLiteral("NO3");
    m.Electrodes[1].MolarMass = 62.0049f;
    m.Calibrations[1].CalibPointCount = 4; // left over from an earlier type
    store_.RestoreChannel(m, 1);
    // The archive holds NO3 for channel 1 alone. Channel 2 finds nothing under its own key, so its
    // type falls back to "None" and the leftover calibration is cleared.
    EXPECT_EQ(m.Electrodes[1].ElectrodeType, QStringLiteral("None"));
    EXPECT_EQ(m.Electrodes[1].ElectrodeSerial, QString());
    EXPECT_EQ(m.Calibrations[1].CalibPointCount, 0);
    EXPECT_EQ(m.Calibrations[1].CalibSlopes, (std::array<float, MaxCalibPoints - 1>{}));
}

TEST_F(ArchiveTest, ArchivingAnUncalibratedChannelClearsItsArchivedCalibration)
{
    store_.ArchiveChannel(model_, 0);
    // No points means uncalibrated. The second archiving has to replace the two points stored
    // before, and the 5 set afterwards shows that the final 0 was read back and not simply left in
    // the model.
    model_.Calibrations[0].CalibPointCount = 0;
    store_.ArchiveChannel(model_, 0);
    model_.Calibrations[0].CalibPointCount = 5;
    store_.RestoreChannel(model_, 0);
    EXPECT_EQ(model_.Electrodes[0].ElectrodeType, QStringLiteral("NO3"));
    EXPECT_EQ(model_.Calibrations[0].CalibPointCount, 0);
}

TEST_F(ArchiveTest, LoadRecomputesTheSlopesTheFileDoesNotKeep)
{
    // After the date, the number of points and one more field, a calibration value lists its
    // points as standard;millivolts.
    TestDir::WriteBytes(Path(),
                        "[Electrodes Info]\r\n"
                        "Channel One=H (pH)" SEP SEP SEP SEP "1" SEP "0\r\n"
                        "Channel Two=K" SEP SEP SEP SEP "39.0983" SEP "0\r\n"
                        "[Calibration Info]\r\n"
                        "Channel One=d" SEP "3" SEP "0" SEP "4;177" SEP "7;0" SEP "10;-177\r\n"
                        "Channel Two=d" SEP "2" SEP "0" SEP "1;100" SEP "100;-18\r\n"
                        "Channel Three=\r\n");
    Model model;
    model.Calibrations[2].CalibSlopes.fill(12); // nothing stored: no slopes either
    store_.LoadSettings(model, 4, QStringLiteral("/d"), Now);
    // For pH the slope is taken per pH unit: (0 - 177) / (7 - 4) = -59 and (-177 - 0) / (10 - 7) =
    // -59. Three points give two slopes, and the remaining entries are zero.
    EXPECT_EQ(model.Calibrations[0].CalibSlopes, (std::array<float, 5>{-59, -59, 0, 0, 0}));
    // For an ion the slope is taken per decade: from 1 to 100 is two decades, so (-18 - 100) / 2 =
    // -59.
    EXPECT_EQ(model.Calibrations[1].CalibSlopes, (std::array<float, 5>{-59, 0, 0, 0, 0}));
    EXPECT_EQ(model.Calibrations[2].CalibSlopes, (std::array<float, 5>{}));
}

TEST(SettingsStoreFailures, AnUnwritableFileIsToldAndNeverStopsTheProgram)
{
    TestDir dir;
    // A plain file stands where the path needs a folder, so writing fails whatever rights the user
    // running the tests has.
    const QString blocker = dir.File(QStringLiteral("not-a-folder"));
    TestDir::WriteBytes(blocker, "keep");
    const QString path = blocker + QStringLiteral("/FourCh.ini");
    SettingsStore store(path);
    Model model;
    // Loading reports nothing here and fills the model with defaults; the failure is told when
    // something is saved.
    EXPECT_EQ(store.LoadSettings(model, 8, QStringLiteral("/d"), Now), QString());
    EXPECT_EQ(model.Project.ProjectName, DefaultProjectName);
    EXPECT_EQ(model.Matrices[3].TempMatrixCount, 10);
    // The lab's calibration store: a save that fails is told, naming the file and the cause.
    const QString told = QStringLiteral("The settings could not be saved in ") + path +
                         QStringLiteral(": Cannot write ") + path +
                         QStringLiteral(": Not a directory. Settings that were not saved keep "
                                        "their earlier values in the file.");
    EXPECT_EQ(store.SaveSettings(model, 8), told);
    EXPECT_EQ(store.ArchiveChannel(model, 0), told);
    store.RestoreChannel(model, 0);
    EXPECT_EQ(TestDir::ReadBytes(blocker), QByteArray("keep"));
}

TEST(SettingsStoreFailures, AGarbledFileLoadsDefaultsAndKeepsItsBytes)
{
    TestDir dir;
    const QString path = dir.File(SettingsFileName);
    // The length is passed because the literal begins with a zero byte, at which a plain C string
    // would end. The 13 bytes include the literal's closing zero.
    QByteArray garbage("\x00\xFF[[\r==\n]\x0F;;", 13);
    // 37 is odd, so 256 steps pass through each byte value once, and 512 steps do so twice.
    for (int i = 0; i < 512; ++i)
        garbage += static_cast<char>((i * 37) % 256);
    TestDir::WriteBytes(path, garbage);
    SettingsStore store(path);
    Model model;
    store.LoadSettings(model, 4, QStringLiteral("/d"), Now);
    EXPECT_EQ(model.Hardware.PortSetting, 2);
    EXPECT_EQ(model.Electrodes[0].ElectrodeType, QStringLiteral("None"));
    // The test compares the beginning and not the whole file, so text added behind the old bytes
    // is allowed but a change to them is not.
    EXPECT_TRUE(TestDir::ReadBytes(path).startsWith(garbage));
}

} // namespace
} // namespace korvalen
