// Small set-ups shared by the measurement-file tests.
#pragma once

#include "common/Model.h"
#include "measurefile/MeasureWriter.h"

#include <QDateTime>
#include <QStringList>

namespace korvalen::test {

inline const QDateTime FixedNow(QDate(2026, 3, 5), QTime(9, 7, 3));

// Channel 1 "Ca" (sensor 1) calibrated with three ppm standards, channel 2 "H (pH)" with two
// points, channels 3 and 4 without electrode.
inline Model CaAndPhModel()
{
    Model m;
    m.Project.ProjectName = QStringLiteral("Soil run");
    m.Project.Analyst = QStringLiteral("J. Doe");

    ElectrodeRecord &ca = m.Electrodes[0];
    ca.ElectrodeType = QStringLiteral("Ca");
    ca.ElectrodeSerial = QStringLiteral("CA-0042");
    ca.TempSensor = 1;
    ca.RefElectrodeType = QStringLiteral("Ag/AgCl");
    ca.RefElectrodeSerial = QStringLiteral("R-7");
    CalibrationRecord &caCal = m.Calibrations[0];
    caCal.CalibDate = QStringLiteral("14:02:11 03.Mar.2026");
    caCal.CalibPointCount = 3;
    caCal.CalibStandards = {0.5f, 5.0f, 50.0f};
    caCal.CalibMilliVolts = {10.5f, 38.25f, 66.0f};
    caCal.CalibSlopes = {27.75f, 27.5f};

    ElectrodeRecord &ph = m.Electrodes[1];
    ph.ElectrodeType = QStringLiteral("H (pH)");
    ph.ElectrodeSerial = QStringLiteral("PH-15");
    CalibrationRecord &phCal = m.Calibrations[1];
    phCal.CalibDate = QStringLiteral("08:30:00 04.Mar.2026");
    phCal.CalibPointCount = 2;
    phCal.CalibStandards = {4.01f, 7.0f};
    phCal.CalibMilliVolts = {171.3f, -2.4f};
    phCal.CalibSlopes = {-57.9f};
    return m;
}

// The grid the acquisition page shows for CaAndPhModel: channels 3 and 4 have no mV text.
inline measure::ReadingGrid CaAndPhGrid()
{
    measure::ReadingGrid grid;
    grid[0] = {QStringLiteral("-23.4"), QStringLiteral("N/A"), QStringLiteral("40.1"),
               QStringLiteral("1.00E-03"), QStringLiteral("24.9")};
    grid[1] = {QStringLiteral("171.3"), QStringLiteral("7.00"), QStringLiteral("N/A"),
               QStringLiteral("N/A"), QStringLiteral("N/A")};
    grid[2].MilliVolts = QStringLiteral(" \t"); // blanks only: as empty as no text
    return grid;
}

} // namespace korvalen::test
