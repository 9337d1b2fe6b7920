/*
 * Lists the system's printers through QPrinterInfo and opens jobs that paint straight onto a
 * QPrinter. Open looks the printer up by name; the job's Device is then painted on, and Finish
 * judges the outcome afterwards.
 */
#include "printing/SystemPrinters.h"

#include "printing/ReportPrint.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace korvalen::printing {

namespace {

class PrinterJob final : public PrintJob
{
public:
    PrinterJob(const QPrinterInfo &info, const QString &document,
               QPageLayout::Orientation orientation)
        : printer_(info, QPrinter::HighResolution)
    {
        // Set here because the document name must stand before a painter begins on the printer.
        printer_.setDocName(document);
        printer_.setPageOrientation(orientation);
    }
    QPagedPaintDevice &Device() override { return printer_; }
    QString Finish() override
    {
        // Ending the painter has handed the pages over, so only the printer's state remains to be
        // read.
        return printer_.printerState() == QPrinter::Error ? PrintFailedMessage : QString();
    }

private:
    QPrinter printer_;
};

} // namespace

QString SystemPrinters::DefaultPrinter() const
{
    return QPrinterInfo::defaultPrinterName();
}

QStringList SystemPrinters::Printers() const
{
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<PrintJob> SystemPrinters::Open(const QString &printer, const QString &document,
                                               QPageLayout::Orientation orientation)
{
    return std::make_unique<PrinterJob>(QPrinterInfo::printerInfo(printer), document, orientation);
}

} // namespace korvalen::printing
