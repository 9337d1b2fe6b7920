#include "signal/Conversion.h"

#include "common/Helpers.h"

#include <algorithm>
#include <cmath>

namespace korvalen {

namespace {

// Index of the first point at or beyond x in the table's direction; n when x lies past the
// last point.
int FindSegmentEnd(int n, const float *X, float x)
{
    const bool ascending = X[0] <= X[1];
    for (int b = 0; b < n; ++b) {
        if (ascending ? x <= X[b] : x >= X[b])
            return b;
    }
    return n;
}

double Wide(float v)
{
    return static_cast<double>(v);
}

float InterpolateLinear(const float *X, const float *Y, int k, float x)
{
    const float dX = X[k] - X[k - 1];
    if (dX == 0.0f)
        return ConversionError;
    const float t = (Y[k] - Y[k - 1]) / dX;
    // A slope below the normal float range keeps a few bits or none, one beyond it is infinite:
    // standards 1e-7 apart over 1e37 mV would convert outside their own range. Such a segment
    // is worked out in double precision and rounded once. The slopes of real electrodes and
    // sensors are normal floats, and their results keep the single-precision steps.
    if (!std::isnormal(t) && Y[k] != Y[k - 1]) {
        const double slope = (Wide(Y[k]) - Wide(Y[k - 1])) / (Wide(X[k]) - Wide(X[k - 1]));
        return static_cast<float>((Wide(x) - Wide(X[k - 1])) * slope + Wide(Y[k - 1]));
    }
    const float dx = x - X[k - 1];
    const float scaled = dx * t;
    return scaled + Y[k - 1];
}

// Linear in (mV, log10 of the standard): 10^(L0 + (x − X[k−1]) / S).
float InterpolateLogarithmic(const float *X, const float *Y, int k, float x)
{
    // A standard of 0 or below has no logarithm; the segment cannot give a concentration.
    if (!(Y[k] > 0.0f) || !(Y[k - 1] > 0.0f))
        return ConversionError;
    const double L1 = Log10(Y[k]);
    const double L0 = Log10(Y[k - 1]);
    const auto dL = static_cast<float>(L1 - L0);
    if (dL == 0.0f)
        return ConversionError;
    const float dX = X[k] - X[k - 1];
    if (dX == 0.0f)
        return ConversionError;
    const auto S = static_cast<float>(dX / (L1 - L0));
    // The same for mV per decade: points 1e-40 mV apart leave S a few bits or none.
    if (!std::isnormal(S)) {
        const double exponent =
            (Wide(x) - Wide(X[k - 1])) / (Wide(X[k]) - Wide(X[k - 1])) * (L1 - L0) + L0;
        return static_cast<float>(std::pow(10.0, exponent));
    }
    const float u = x - X[k - 1];
    const float e = u / S;
    const auto exponent = static_cast<float>(e + L0);
    return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

} // namespace

float InterpolateCurve(int n, const float *X, const float *Y, float x, bool linear)
{
    // The settings file can hold tables of one point or none; there is no segment to use.
    if (n < 2)
        return ConversionError;

    const int b = FindSegmentEnd(n, X, x);
    if (b < n && x == X[b])
        return Y[b];
    if (b == n && x == X[n - 1])
        return Y[n - 1];

    const int k = b == 0 ? 1 : (b == n ? n - 1 : b);
    const float result =
        linear ? InterpolateLinear(X, Y, k, x) : InterpolateLogarithmic(X, Y, k, x);
    // A reading far beyond the table can extrapolate past the float range; an infinite
    // concentration would be shown and recorded as if it were measured.
    return std::isfinite(result) ? result : ConversionError;
}

void ConvertSlots(Model &model, const ActiveSlots &active, const SlotValues &averaged,
                  SlotValues &converted)
{
    for (int i = 0; i < SlotCount; ++i) {
        if (!active[i])
            continue;
        if (i >= FirstTempSlot) {
            const TempSensorMatrix &m = model.Matrices[i - FirstTempSlot];
            // A damaged settings file may claim more points than the matrix holds.
            const int n = std::clamp<int>(m.TempMatrixCount, 0, MaxMatrixPoints);
            converted[i] = InterpolateCurve(n, m.TempMatrixReadings.data(),
                                            m.TempMatrixTemps.data(), averaged[i], true);
            continue;
        }
        const QString &type = model.Electrodes[i].ElectrodeType;
        switch (KindOfType(type)) {
        case ChannelKind::Redox:
            converted[i] = 1.0f; // shown in mV only
            continue;
        case ChannelKind::PH:
            model.LinearTableMode = -1;
            break;
        case ChannelKind::None:
        case ChannelKind::Ion:
            model.LinearTableMode = 0;
            break;
        }
        const CalibrationRecord &c = model.Calibrations[i];
        const int n = std::clamp<int>(c.CalibPointCount, 0, MaxCalibPoints);
        converted[i] = InterpolateCurve(n, c.CalibMilliVolts.data(), c.CalibStandards.data(),
                                        averaged[i], model.LinearTableMode == -1);
    }
}

} // namespace korvalen
