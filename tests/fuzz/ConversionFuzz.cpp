// The calibration-curve conversion over arbitrary tables: the interpolation against its rule
// worked out step by step (search, exact hit, the segment, single-precision steps, a slope
// outside the normal float range against the segment's exact value), results
// that stay finite, values between a segment's ends for readings between its points, and
// ConvertSlots applying the right table to each active slot.
//
// Input, as text: a kind ("L" pH, "G" ion-selective, "R" Redox), the point count, the reading,
// the active slots as a number whose bits are the slots, then up to 16 pairs X Y.
#include "FuzzSupport.h"

#include "common/Helpers.h"
#include "signal/Conversion.h"

#include <QList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace korvalen;
using namespace korvalen::fuzz;

namespace {

float FiniteOf(const QByteArray &token)
{
    float v = 0.0f;
    std::from_chars(token.constData(), token.constData() + token.size(), v);
    return std::isfinite(v) ? v : 0.0f;
}

// The rule's single-precision result; or, for a segment whose single-float slope falls
// outside the normal float range, the segment's exact value (long double) and the size its
// error is measured against (a linear value may cancel to 0 from large terms).
struct Expectation
{
    float value = ConversionError;
    bool wide = false;
    long double exact = 0;
    long double scale = 0;
};

Expectation Expected(int n, const float *X, const float *Y, float x, bool linear)
{
    if (n < 2)
        return {};
    const bool ascending = X[0] <= X[1];
    int b = 0;
    while (b < n && !(ascending ? x <= X[b] : x >= X[b]))
        ++b;
    if (b < n && x == X[b])
        return {Y[b]};
    if (b == n && x == X[n - 1])
        return {Y[n - 1]};
    const int k = b == 0 ? 1 : (b == n ? n - 1 : b);
    // Where x lies along the segment: 0 at its start, 1 at its end.
    const auto along = [&] {
        return (static_cast<long double>(x) - X[k - 1]) /
               (static_cast<long double>(X[k]) - X[k - 1]);
    };
    float result = 0.0f;
    if (linear) {
        const float dX = X[k] - X[k - 1];
        if (dX == 0.0f)
            return {};
        const float t = (Y[k] - Y[k - 1]) / dX;
        if (!std::isnormal(t) && Y[k] != Y[k - 1]) {
            const long double rise = along() * (static_cast<long double>(Y[k]) - Y[k - 1]);
            return {0, true, Y[k - 1] + rise, std::fabs(Y[k - 1]) + std::fabs(rise)};
        }
        const float u = x - X[k - 1];
        const float product = u * t;
        result = product + Y[k - 1];
    } else {
        if (!(Y[k] > 0.0f && Y[k - 1] > 0.0f))
            return {};
        const double L1 = Log10(Y[k]);
        const double L0 = Log10(Y[k - 1]);
        if (static_cast<float>(L1 - L0) == 0.0f)
            return {};
        const float dX = X[k] - X[k - 1];
        if (dX == 0.0f)
            return {};
        const auto S = static_cast<float>(static_cast<double>(dX) / (L1 - L0));
        if (!std::isnormal(S)) {
            const long double l0 = std::log10(static_cast<long double>(Y[k - 1]));
            const long double l1 = std::log10(static_cast<long double>(Y[k]));
            const long double exact = std::pow(10.0L, l0 + along() * (l1 - l0));
            return {0, true, exact, exact};
        }
        const float u = x - X[k - 1];
        const float e = u / S;
        const auto exponent = static_cast<float>(static_cast<double>(e) + L0);
        result = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
    }
    return {std::isfinite(result) ? result : ConversionError};
}

bool Matches(float got, const Expectation &want)
{
    if (!want.wide)
        return got == want.value || (std::isnan(got) && std::isnan(want.value));
    // At the edge of the float range the rounding decides between the largest float and none.
    constexpr long double Max = std::numeric_limits<float>::max();
    if (got == ConversionError && std::fabs(want.exact) >= Max * (1 - 1e-6L))
        return true;
    return std::fabs(got - want.exact) <=
           1e-6L * want.scale + std::numeric_limits<float>::denorm_min();
}

// For a reading strictly between two neighbouring points, the value lies between theirs (to a
// few units of the last place; a concentration to its exponent's rounding).
void CheckBetween(int n, const float *X, const float *Y, float x, bool linear, float result)
{
    if (result == ConversionError)
        return;
    for (int k = 1; k < n; ++k) {
        const float lo = std::min(X[k - 1], X[k]);
        const float hi = std::max(X[k - 1], X[k]);
        if (!(lo < x && x < hi))
            continue;
        // The search takes the first segment in the table's direction that reaches x.
        int b = 0;
        const bool ascending = X[0] <= X[1];
        while (b < n && !(ascending ? x <= X[b] : x >= X[b]))
            ++b;
        if (b != k)
            return;
        const float yLo = std::min(Y[k - 1], Y[k]);
        const float yHi = std::max(Y[k - 1], Y[k]);
        const float slack = linear ? 1e-6f * (std::fabs(yLo) + std::fabs(yHi)) : 1e-4f * yHi;
        FUZZ_CHECK(result >= yLo - slack && result <= yHi + slack,
                   QStringLiteral("%1 lies between %2 and %3 but converts to %4")
                       .arg(x)
                       .arg(X[k - 1])
                       .arg(X[k])
                       .arg(result));
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> tokens = Bytes(data, size).simplified().split(' ');
    if (tokens.size() < 4)
        return 0;
    const char kind = tokens[0].isEmpty() ? 'L' : tokens[0][0];
    const long count = IntegerOf(tokens[1], 0L);
    const float x = FiniteOf(tokens[2]);
    const long activeBits = IntegerOf(tokens[3], 0L);
    std::array<float, MaxMatrixPoints> X{}, Y{};
    int given = 0;
    for (qsizetype t = 4; t + 1 < tokens.size() && given < MaxMatrixPoints; t += 2, ++given) {
        X[given] = FiniteOf(tokens[t]);
        Y[given] = FiniteOf(tokens[t + 1]);
    }

    const bool linear = kind != 'G';
    const int n = static_cast<int>(std::clamp<long>(count, -2, MaxMatrixPoints));
    const float got = InterpolateCurve(n, X.data(), Y.data(), x, linear);
    const Expectation want = Expected(n, X.data(), Y.data(), x, linear);
    FUZZ_CHECK(Matches(got, want), QStringLiteral("%1 converts to %2, should be %3")
                                       .arg(x)
                                       .arg(got)
                                       .arg(want.wide ? static_cast<double>(want.exact)
                                                      : static_cast<double>(want.value)));
    FUZZ_CHECK(std::isfinite(got), QStringLiteral("%1 converts to %2").arg(x).arg(got));
    CheckBetween(n, X.data(), Y.data(), x, linear, got);

    // Every channel and sensor holds the table; the model's counts may claim any number.
    Model model;
    const auto stored = static_cast<int16_t>(std::clamp<long>(count, INT16_MIN, INT16_MAX));
    for (int c = 0; c < MaxChannels; ++c) {
        model.Electrodes[c].ElectrodeType = kind == 'R'   ? QStringLiteral("Redox")
                                            : kind == 'G' ? QStringLiteral("NO3")
                                                          : QStringLiteral("H (pH)");
        CalibrationRecord &calib = model.Calibrations[c];
        calib.CalibPointCount = stored;
        std::copy_n(X.begin(), MaxCalibPoints, calib.CalibMilliVolts.begin());
        std::copy_n(Y.begin(), MaxCalibPoints, calib.CalibStandards.begin());
    }
    for (TempSensorMatrix &m : model.Matrices) {
        m.TempMatrixCount = stored;
        m.TempMatrixReadings = X;
        m.TempMatrixTemps = Y;
    }
    ActiveSlots active{};
    SlotValues averaged{}, converted{};
    for (int i = 0; i < SlotCount; ++i) {
        active[i] = (activeBits >> i) & 1;
        averaged[i] = x + static_cast<float>(i);
        converted[i] = -5.0f - static_cast<float>(i);
    }
    model.LinearTableMode = 5;
    ConvertSlots(model, active, averaged, converted);
    const bool tableUsed = kind != 'R' && (activeBits & 0xFF) != 0;
    FUZZ_CHECK(model.LinearTableMode == (tableUsed ? (linear ? -1 : 0) : 5),
               QStringLiteral("LinearTableMode %1").arg(model.LinearTableMode));
    for (int i = 0; i < SlotCount; ++i) {
        float expected = -5.0f - static_cast<float>(i);
        if (active[i] && i >= FirstTempSlot)
            expected = InterpolateCurve(std::clamp<int>(stored, 0, MaxMatrixPoints), X.data(),
                                        Y.data(), averaged[i], true);
        else if (active[i] && kind == 'R')
            expected = 1.0f;
        else if (active[i])
            expected = InterpolateCurve(std::clamp<int>(stored, 0, MaxCalibPoints), X.data(),
                                        Y.data(), averaged[i], linear);
        FUZZ_CHECK(converted[i] == expected, QStringLiteral("slot %1 converts to %2, should be %3")
                                                 .arg(i)
                                                 .arg(converted[i])
                                                 .arg(expected));
    }
    return 0;
}
