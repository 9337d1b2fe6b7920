/*
 * Turns column widths into tab stops and expands a TAB against them. Widths become whole dialog
 * units first; TabStopPixels then scales these by the unrounded average character width, so pixel
 * stops keep the rounding of the first step.
 */
#include "common/TabStops.h"

#include <QFontMetricsF>

#include <cmath>

namespace korvalen {

namespace {

const QString AverageSample =
    QStringLiteral("ABCDEFGHIJKLMNOPQRTSUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\\");

double AverageCharWidth(const QFont &font)
{
    // 63 is the sample's length; the two must change together.
    return QFontMetricsF(font).horizontalAdvance(AverageSample) / 63.0;
}

} // namespace

QList<int> TabStopDialogUnits(const QList<int> &widths, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const int d = std::max(1, static_cast<int>(std::lround(AverageCharWidth(font))));
    QList<int> stops;
    int previous = 0;
    // widths[0] adds no stop, so n widths give n - 1 stops.
    for (int i = 1; i < widths.size(); ++i) {
        const int w = static_cast<int>(
            std::lround(metrics.horizontalAdvance(QString(widths[i] + 1, QLatin1Char('X')))));
        // Whole division: w = 50 and d = 7 add 28 units.
        previous += 4 * (w / d);
        stops.append(previous);
    }
    return stops;
}

double DialogUnitsToPixels(int units, const QFont &font)
{
    return units * AverageCharWidth(font) / 4.0;
}

QList<qreal> TabStopPixels(const QList<int> &widths, const QFont &font)
{
    QList<qreal> pixels;
    for (const int stop : TabStopDialogUnits(widths, font))
        pixels.append(DialogUnitsToPixels(stop, font));
    return pixels;
}

qreal NextTabStop(qreal x, const QList<qreal> &stops)
{
    for (const qreal stop : stops) {
        if (stop > x)
            return stop;
    }
    if (stops.isEmpty())
        return x;
    const qreal last = stops.last();
    const qreal spacing = stops.size() > 1 ? last - stops[stops.size() - 2] : last;
    if (spacing <= 0)
        return x;
    // Stops 40 and 100 with x = 170 give 100 + 60 * 2 = 220.
    return last + spacing * (std::floor((x - last) / spacing) + 1);
}

} // namespace korvalen
