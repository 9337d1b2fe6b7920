/*
 * Converts, sorts and stores the points of a calibration. The arrays have a fixed size, so counts
 * are limited to it before they are used as index bounds.
 */
#include "calibration/CalibPoints.h"

#include "common/Helpers.h"

#include <algorithm>
#include <cmath>

namespace korvalen {

// The value is taken to be in the other unit, so calling this without a real unit change scales it
// wrongly. With a molar mass of 58.44 the factor is 58440, and 0.01 mol/l becomes about 584.4 ppm.
float ConvertConcentration(float value, int toUnit, float molarMass)
{
    const double factor = static_cast<double>(molarMass) * 1000.0;
    if (toUnit == UnitMolPerLitre)
        return static_cast<float>(static_cast<double>(value) / factor);
    return static_cast<float>(static_cast<double>(value) * factor);
}

int UnitPosition(float calibUnit)
{
    // Rounding accepts a stored 0.9 as 1; NaN and infinity fall to ppm.
    return std::isfinite(calibUnit) && std::nearbyint(calibUnit) == 1.0f ? UnitMolPerLitre
                                                                         : UnitPpm;
}

void SortPoints(int count, PointArray &standards, PointArray &readings)
{
    if (count < 2)
        return;
    // SortPairs takes the last index, not a count, hence the - 1.
    SortPairs(0, std::min(count, MaxCalibPoints) - 1, standards.data(), readings.data());
}

void StoreCalibration(CalibrationRecord &record, const StoredCalibration &calibration)
{
    const int n = std::clamp(calibration.Count, 0, MaxCalibPoints);
    record.CalibPointCount = static_cast<int16_t>(n);
    record.CalibStandards.fill(0.0f);
    record.CalibMilliVolts.fill(0.0f);
    record.CalibSlopes.fill(0.0f);
    for (int i = 0; i < n; ++i) {
        record.CalibStandards[i] = calibration.Standards[i];
        record.CalibMilliVolts[i] = calibration.Readings[i];
    }
    // n points have n - 1 slopes between them, so one point or none stores no slope.
    for (int k = 0; k + 1 < n; ++k)
        record.CalibSlopes[k] = calibration.Slopes[k];
    if (calibration.Unit)
        record.CalibUnit = static_cast<float>(*calibration.Unit);
    record.CalibDate = calibration.Date;
}

} // namespace korvalen
