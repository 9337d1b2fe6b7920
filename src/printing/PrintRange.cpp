/*
 * Turns the print dialog's choice into a record range or the first fault found. Typed texts become
 * whole numbers in RangeBoxValue, CheckPrintRange tests them against the chosen list, and
 * RangeFaultMessage words the result. A whole list skips the range tests but not the graph limit.
 */
#include "printing/PrintRange.h"

#include "common/Helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvalen::printing {

qint64 RangeBoxValue(const QString &text)
{
    constexpr double Max = std::numeric_limits<qint32>::max();
    constexpr double Min = std::numeric_limits<qint32>::min();
    // Clamped while still a double, because casting a value outside the integer's range is
    // undefined.
    return static_cast<qint64>(std::clamp(std::nearbyint(LeadingNumber(text)), Min, Max));
}

CheckedRange CheckPrintRange(const RangeChoice &choice)
{
    CheckedRange range;
    if (choice.AllRecords) {
        range.From = choice.ListFirst;
        range.To = choice.ListLast;
    } else {
        range.From = RangeBoxValue(choice.FromText);
        range.To = RangeBoxValue(choice.ToText);
        if (range.To < range.From || range.From == 0) {
            range.Fault = RangeFault::Invalid;
            return range;
        }
        if (range.To > choice.ListLast || range.From < choice.ListFirst) {
            range.Fault = RangeFault::OutOfRange;
            return range;
        }
    }
    // The limit counts points over all sets: 3 sets of records 1 to 500 make 1500 and pass,
    // records 1 to 501 make 1503 and fail.
    if (choice.Graph && choice.GraphSets * (range.To - range.From + 1) > MaxGraphPoints)
        range.Fault = RangeFault::TooManyPoints;
    return range;
}

QString RangeFaultMessage(RangeFault fault)
{
    switch (fault) {
    case RangeFault::Invalid:
        return QStringLiteral("Invalid range");
    case RangeFault::OutOfRange:
        return QStringLiteral("Out of range");
    case RangeFault::TooManyPoints:
        return QStringLiteral("Too much record to print a graph (Max. 1500 points)");
    case RangeFault::None:
        break;
    }
    return QString();
}

QStringList ListEntries(int lastPage)
{
    QStringList entries;
    // lastPage counts from zero: 2 gives three entries, -1 none.
    for (int k = 1; k <= lastPage + 1; ++k)
        entries.append(QStringLiteral("List %1").arg(k));
    return entries;
}

} // namespace korvalen::printing
