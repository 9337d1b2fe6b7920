/*
 * Runs a table or graph print on a job: begin the painter, draw, end the painter, then call
 * Finish. Finish is reached only after the earlier steps succeed, so a stopped or failed PDF print
 * writes no file. A stop is reported by its own flag, apart from the failure text.
 */
#include "printing/ReportPrint.h"

#include "printing/TablePaint.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace korvalen::printing {

QString BusyText(bool graph)
{
    return QStringLiteral("Please be patient, printing the report ") +
           (graph ? QStringLiteral("in graph...") : QStringLiteral("in text..."));
}

PrintOutcome PrintTable(PrintJob &job, const TableInput &input, const std::function<bool()> &yield)
{
    PrintOutcome outcome;
    QPainter painter;
    if (!painter.begin(&job.Device())) {
        outcome.Failure = PrintFailedMessage;
        return outcome;
    }
    if (!PrintTablePages(painter, job.Device(), input, yield)) {
        painter.end();
        outcome.Stopped = true;
        return outcome;
    }
    if (!painter.end()) {
        outcome.Failure = PrintFailedMessage;
        return outcome;
    }
    outcome.Failure = job.Finish();
    return outcome;
}

PrintOutcome PrintGraph(PrintJob &job, const PrintHooks &hooks, qint64 from, qint64 to,
                        const QString &title)
{
    // Restores the chart on each return. Declared before the painter, it is destroyed after it, so
    // the painter is gone before the chart changes.
    struct Restore
    {
        const PrintHooks &hooks;
        ~Restore()
        {
            if (hooks.RestoreGraph)
                hooks.RestoreGraph();
        }
    } restore{hooks};

    PrintOutcome outcome;
    hooks.FillGraphForPrint(from, to, title);
    QPainter painter;
    if (!painter.begin(&job.Device())) {
        outcome.Failure = PrintFailedMessage;
        return outcome;
    }
    const QPagedPaintDevice &device = job.Device();
    // width() and height() cover the area inside the margins in device pixels, so the chart starts
    // at 0, 0.
    hooks.RenderGraph(painter, QRect(0, 0, device.width(), device.height()));
    if (!painter.end()) {
        outcome.Failure = PrintFailedMessage;
        return outcome;
    }
    outcome.Failure = job.Finish();
    return outcome;
}

} // namespace korvalen::printing
