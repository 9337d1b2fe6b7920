/*
 * Computes segment slopes in double precision, then turns each into display text and back, so the
 * stored float equals the number shown. Recomputing a record runs its neighbouring point pairs
 * through these steps and overwrites its slopes in place.
 */
#include "signal/Slopes.h"

#include "common/Helpers.h"

#include <cmath>
#include <limits>

namespace korvalen {

float RoundSlopeToShown(double slope)
{
    const QString shown = FormatReading(static_cast<float>(slope), 0.0f, 0.01f, 10000.0f);
    return shown.toFloat();
}

std::optional<double> ExactSegmentSlope(bool linear, float standard0, float milliVolts0,
                                        float standard1, float milliVolts1)
{
    const double dy = static_cast<double>(milliVolts1) - static_cast<double>(milliVolts0);
    double dx = 0.0;
    if (linear) {
        dx = static_cast<double>(standard1) - static_cast<double>(standard0);
    } else {
        // The negated tests also reject NaN, which fails every comparison.
        if (!(standard0 > 0.0f) || !(standard1 > 0.0f))
            return std::nullopt;
        dx = Log10(standard1) - Log10(standard0);
    }
    if (dx == 0.0 || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // For concentrations 1 and 10 at 100 and 159.16 mV this is 59.16 / 1, which SegmentSlope
    // rounds to 59.2.
    const double slope = dy / dx;
    // RoundSlopeToShown narrows the slope to float, so a double beyond that range must stop here.
    if (!std::isfinite(slope) || std::fabs(slope) > std::numeric_limits<float>::max())
        return std::nullopt;
    return slope;
}

std::optional<float> SegmentSlope(bool linear, float standard0, float milliVolts0, float standard1,
                                  float milliVolts1)
{
    const auto slope = ExactSegmentSlope(linear, standard0, milliVolts0, standard1, milliVolts1);
    if (!slope)
        return std::nullopt;
    return RoundSlopeToShown(*slope);
}

int RecomputeSlopes(CalibrationRecord &calibration, bool linear)
{
    calibration.CalibSlopes.fill(0.0f);
    const int n = std::min<int>(calibration.CalibPointCount, MaxCalibPoints);
    int good = 0;
    // Four points give three segments; a count of 1 or below gives none, leaving every slope 0.
    for (int k = 0; k + 1 < n; ++k) {
        const auto slope =
            SegmentSlope(linear, calibration.CalibStandards[k], calibration.CalibMilliVolts[k],
                         calibration.CalibStandards[k + 1], calibration.CalibMilliVolts[k + 1]);
        if (!slope)
            break;
        calibration.CalibSlopes[k] = *slope;
        ++good;
    }
    return good;
}

} // namespace korvalen
