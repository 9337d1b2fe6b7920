// The points of a calibration as the dialogs collect them, and what becomes of them when the
// calibration is stored: unit changes, sorting, and the record written for the channel.
#pragma once

#include "common/Model.h"

#include <QString>

#include <array>
#include <optional>

namespace korvalen {

using PointArray = std::array<float, MaxCalibPoints>;
using SlopeArray = std::array<float, MaxCalibPoints - 1>;

constexpr int UnitPpm = 0;
constexpr int UnitMolPerLitre = 1;

inline const QString IncorrectCalibrationMessage =
    QStringLiteral("Incorrect calibration data encountered.");
inline const QString InputNotCorrectMessage = QStringLiteral("Input not correct.");
inline const QString ConnectionProblemMessage =
    QStringLiteral("There are some problem on connection.\nClick on button Start to start "
                   "reading again.");

// A concentration moved to `toUnit` through the ion's molar mass: ppm = mol/l × M × 1000.
float ConvertConcentration(float value, int toUnit, float molarMass);

// The unit list's position of a stored CalibUnit (0 ppm, 1 mol/l); anything else reads as ppm.
int UnitPosition(float calibUnit);

// Sorts points 0..count-1 ascending by standard, each reading staying with its standard.
void SortPoints(int count, PointArray &standards, PointArray &readings);

// What a confirmed calibration writes into its channel's record. Points and slopes beyond the
// count are cleared so that nothing of an older, longer calibration stays behind.
struct StoredCalibration
{
    int Count = 0;
    PointArray Standards{};
    PointArray Readings{};
    SlopeArray Slopes{};
    std::optional<int> Unit; // left as it was for pH and Redox channels
    QString Date;
};
void StoreCalibration(CalibrationRecord &record, const StoredCalibration &calibration);

} // namespace korvalen
