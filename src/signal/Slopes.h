// The slope of a calibration segment: mV per pH unit for a pH electrode, mV per decade of
// concentration for an ion-selective one. The single-electrode summary holds slopes rounded to
// the form it shows; the simultaneous calibration keeps them as computed.
#pragma once

#include "common/Model.h"

#include <optional>

namespace korvalen {

// The slope between two points as computed; nullopt on an arithmetic failure (equal standards,
// a concentration of 0 or below, a value that is not finite, overflow of a single float).
std::optional<double> ExactSegmentSlope(bool linear, float standard0, float milliVolts0,
                                        float standard1, float milliVolts1);

// The slope between two points, rounded as FormatReading(·, 0, 0.01, 10000) shows it;
// nullopt on an arithmetic failure (equal standards, a concentration of 0 or below, overflow).
std::optional<float> SegmentSlope(bool linear, float standard0, float milliVolts0, float standard1,
                                  float milliVolts1);

// A slope rounded to its shown form: one decimal for 0.01 <= |s| < 10000 and for 0, three
// significant digits otherwise.
float RoundSlopeToShown(double slope);

// Recomputes CalibSlopes of a stored calibration: every segment up to the first that fails,
// the rest (and every slot beyond the points) set to 0. Returns the number of good segments.
int RecomputeSlopes(CalibrationRecord &calibration, bool linear);

} // namespace korvalen
