// The checks of "OK" in the print dialog, on a list holding records 101..300.
#include "printing/PrintRange.h"

#include <gtest/gtest.h>

namespace korvalen::printing {
namespace {

// The list holds 200 records. A graph needs sets times records points, and the limit of 1500 is
// itself allowed: 10 sets of records 101 to 250 make 1500 and pass, while one record more makes
// 1510 and is refused.
TEST(CheckPrintRange, RefusesWhatCannotBePrinted)
{
    const struct
    {
        const char *name;
        // With all records chosen the two texts are not looked at: the row "all records" has 7 and
        // an empty text and still yields 101 to 300.
        bool all;
        const char *from;
        const char *to;
        bool graph;
        // Counts only together with graph; a text print of 8 sets and 200 records passes.
        int sets;
        RangeFault fault;
        qint64 first, last; // the range printed when there is no fault
    } cases[] = {
        {"from 0", false, "0", "150", false, 0, RangeFault::Invalid, 0, 0},
        {"empty boxes", false, "", "", false, 0, RangeFault::Invalid, 0, 0},
        {"to below from", false, "150", "149", false, 0, RangeFault::Invalid, 0, 0},
        {"from below the list", false, "100", "150", false, 0, RangeFault::OutOfRange, 0, 0},
        {"to beyond the list", false, "150", "301", false, 0, RangeFault::OutOfRange, 0, 0},
        {"beyond 32 bits", false, "150", "99999999999", false, 0, RangeFault::OutOfRange, 0, 0},
        {"one record", false, "300", "300", false, 0, RangeFault::None, 300, 300},
        {"all records", true, "7", "", false, 0, RangeFault::None, 101, 300},
        {"graph 8 x 200 = 1600 points", true, "", "", true, 8, RangeFault::TooManyPoints, 0, 0},
        {"graph 7 x 200 = 1400 points", true, "", "", true, 7, RangeFault::None, 101, 300},
        {"graph 1500 points", false, "101", "250", true, 10, RangeFault::None, 101, 250},
        {"graph 1510 points", false, "101", "251", true, 10, RangeFault::TooManyPoints, 0, 0},
        {"text ignores the sets", true, "", "", false, 8, RangeFault::None, 101, 300},
    };
    for (const auto &c : cases) {
        RangeChoice choice;
        choice.AllRecords = c.all;
        choice.FromText = QLatin1String(c.from);
        choice.ToText = QLatin1String(c.to);
        choice.ListFirst = 101;
        choice.ListLast = 300;
        choice.Graph = c.graph;
        choice.GraphSets = c.sets;
        const CheckedRange range = CheckPrintRange(choice);
        EXPECT_EQ(range.Fault, c.fault) << c.name;
        // A refused choice is compared by its fault alone, so the zeros in those rows say nothing
        // about From and To.
        if (c.fault == RangeFault::None) {
            EXPECT_EQ(range.From, c.first) << c.name;
            EXPECT_EQ(range.To, c.last) << c.name;
        }
    }
    EXPECT_EQ(RangeFaultMessage(RangeFault::TooManyPoints),
              QStringLiteral("Too much record to print a graph (Max. 1500 points)"));
}

} // namespace
} // namespace korvalen::printing
