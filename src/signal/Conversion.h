// Averaged signals to measured values through the calibration tables and sensor matrices:
// linear between points for pH tables and temperature matrices, linear in log10 of the
// concentration for concentration tables, end segments extended beyond the table.
#pragma once

#include "common/Model.h"

namespace korvalen {

constexpr float ConversionError = -1.0f;

// n points X → Y; -1 when the segment used cannot be interpolated (and for tables of fewer
// than two points, a concentration segment with a standard of 0 or below, or an extrapolation
// beyond the float range). A segment whose single-float slope falls outside the normal float
// range (only tables far beyond any electrode's or sensor's) is worked out in double precision.
float InterpolateCurve(int n, const float *X, const float *Y, float x, bool linear);

// Converts every active slot; inactive slots keep their previous entry. Sets
// model.LinearTableMode for every electrode slot it converts.
void ConvertSlots(Model &model, const ActiveSlots &active, const SlotValues &averaged,
                  SlotValues &converted);

} // namespace korvalen
