// The checks of the print dialog's "OK": the record range typed or taken from the chosen list,
// and the point limit of a graph print.
#pragma once

#include <QString>
#include <QStringList>

namespace korvalen::printing {

constexpr qint64 MaxGraphPoints = 1500;

enum class RangeFault { None, Invalid, OutOfRange, TooManyPoints };

struct RangeChoice
{
    bool AllRecords = false; // "&All Records", else "&Records" with the two boxes
    QString FromText;
    QString ToText;
    qint64 ListFirst = 0; // the chosen list's first and last record
    qint64 ListLast = 0;
    bool Graph = false; // "&Graph", else "&Text"
    int GraphSets = 0;  // the chart's sets
};

struct CheckedRange
{
    RangeFault Fault = RangeFault::None;
    qint64 From = 0;
    qint64 To = 0;
};

CheckedRange CheckPrintRange(const RangeChoice &choice);

// "Invalid range", "Out of range", "Too much record to print a graph (Max. 1500 points)".
QString RangeFaultMessage(RangeFault fault);

// A box's number: its digits as a 32-bit number (saturated); 0 for an empty box.
qint64 RangeBoxValue(const QString &text);

// "List 1" .. "List " + (lastPage + 1).
QStringList ListEntries(int lastPage);

} // namespace korvalen::printing
