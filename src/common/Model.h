// The shared in-memory model of the instrument set-up: signal slots, electrode records,
// calibration tables, temperature matrices, project and hardware settings, the electrode
// catalogue and the unit names. Plain data: nothing here performs I/O.
#pragma once

#include "common/ChannelKind.h"

#include <QString>

#include <array>
#include <cstdint>

namespace korvalen {

constexpr int TempSensorCount = 4;
constexpr int SlotCount = 12; // 8 electrode slots, then 4 temperature-sensor slots
constexpr int FirstTempSlot = 8;
constexpr int MaxCalibPoints = 6;
constexpr int MaxMatrixPoints = 16;

using SlotValues = std::array<float, SlotCount>;
using ActiveSlots = std::array<bool, SlotCount>;

// Slot of the temperature sensor assigned to a channel (sensor 1..4 → slot 8..11).
constexpr int TempSlotOfSensor(int tempSensor)
{
    return tempSensor + 7;
}

struct ElectrodeRecord
{
    QString ElectrodeType = QStringLiteral("None");
    float MolarMass = 0.0f; // g/mol; 0 = not applicable ("None", "Redox")
    QString ElectrodeSerial;
    int16_t TempSensor = 0; // 1..4, 0 = none
    QString RefElectrodeType = QStringLiteral("None");
    QString RefElectrodeSerial;
};

struct CalibrationRecord
{
    QString CalibDate;           // "hh:mm:ss dd.mmm.yyyy"
    int16_t CalibPointCount = 0; // 0 = not calibrated
    float CalibUnit = 0.0f;      // 0 = ppm, 1 = mol/l
    std::array<float, MaxCalibPoints> CalibStandards{};
    std::array<float, MaxCalibPoints> CalibMilliVolts{};
    std::array<float, MaxCalibPoints - 1> CalibSlopes{};
};

struct TempSensorMatrix
{
    int16_t TempMatrixCount = 0;
    std::array<float, MaxMatrixPoints> TempMatrixTemps{};
    std::array<float, MaxMatrixPoints> TempMatrixReadings{};
};

// The default matrix of every sensor, already in ascending reading order.
TempSensorMatrix DefaultTempMatrix();

struct ProjectInfo
{
    QString ProjectName;
    QString ExperimentDate;
    QString Analyst;
    QString MeasurementFolder;
};

struct HardwareSettings
{
    int16_t PortSetting = 2;
    int16_t CalibAveragingNumber = 2;
    int16_t MeasureAveragingNumber = 2;
};

struct CatalogueEntry
{
    const char *Name;
    double MolarMass;
};

// The 26 electrode types; every type list puts "None" first, so list position = index + 1.
constexpr int CatalogueSize = 26;
extern const std::array<CatalogueEntry, CatalogueSize> ElectrodeCatalogue;

// Type-list position of a type name (exact, case-sensitive); 0 for "None", -1 when unknown.
int TypeListPosition(const QString &type);
// Molar mass of a type-list position (0 for "None" and unknown positions).
float MolarMassOfPosition(int position);

namespace units {
inline const QString MilliVolt = QStringLiteral("mV");
inline const QString PH = QStringLiteral("pH");
inline const QString Ppm = QStringLiteral("ppm");
inline const QString MolPerLitre = QStringLiteral("mol/l");
inline const QString DegreeCelsius = QStringLiteral("\u00B0C");
} // namespace units

struct Model
{
    std::array<ElectrodeRecord, MaxChannels> Electrodes{};
    std::array<CalibrationRecord, MaxChannels> Calibrations{};
    std::array<TempSensorMatrix, TempSensorCount> Matrices{};
    ProjectInfo Project;
    HardwareSettings Hardware;
    int16_t MainWindowX = 0; // twips
    int16_t MainWindowY = 0;
    int16_t CalibratingChannel = 0;
    int16_t LinearTableMode = 0; // -1 while a pH table is converted or calibrated
    SlotValues RawValues{};      // the instrument's latest values by frame position

    Model();
};

} // namespace korvalen
