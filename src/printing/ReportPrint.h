// The two prints of the report, on any print job: the table of a list page's records, and the
// chart filled with a record range. The chart itself belongs to the report's graph; it comes in
// through hooks.
#pragma once

#include "printing/PrintJob.h"
#include "printing/TableLayout.h"

#include <QRect>
#include <QString>

#include <functional>

class QPainter;

namespace korvalen::printing {

// What the print dialog prints from: the shown file's list pages and where the report stands
// in them.
struct ReportPrintInput
{
    const measure::PageSet *Pages = nullptr;
    int TextPage = 0;
    int GraphPage = 0;
    QString ReportPath;   // the file shown
    int FileChannels = 0; // the channels its head carries; 0: the variant's
};

// What the print dialog needs from the report window.
struct PrintHooks
{
    bool GraphShown = false; // the graph panel is in front
    int GraphSets = 0;       // the chart's sets
    // The busy window, captioned "Loading...", with this text.
    std::function<void(const QString &text)> ShowBusy;
    std::function<void()> CloseBusy;
    // Fills the chart with records from..to of the graph page for printing, without drawing
    // it on the screen (end = to - GraphOffset, points = to - from + 1), titled `title`.
    std::function<void(qint64 from, qint64 to, const QString &title)> FillGraphForPrint;
    // Draws the filled chart into `target` of the painter's device.
    std::function<void(QPainter &painter, const QRect &target)> RenderGraph;
    // Leaves the chart as a print does: the printed content, with 50 points.
    std::function<void()> RestoreGraph;
};

// "Please be patient, printing the report in graph..." or "... in text...".
QString BusyText(bool graph);

inline const QString PrintFailedMessage = QStringLiteral("The printer could not print the report.");

struct PrintOutcome
{
    bool Stopped = false; // the yield asked to stop: nothing more is to be told
    QString Failure;      // the message for the user, empty when the print went through
};

// The table on a portrait job. `yield` runs between pages (see PrintTablePages).
PrintOutcome PrintTable(PrintJob &job, const TableInput &input, const std::function<bool()> &yield);

// The chart filled with records from..to, on a landscape job over its whole printable area.
// The chart is restored afterwards whatever happened.
PrintOutcome PrintGraph(PrintJob &job, const PrintHooks &hooks, qint64 from, qint64 to,
                        const QString &title);

} // namespace korvalen::printing
