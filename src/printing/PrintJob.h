// Where a print goes: one of the installed printers or a PDF file. A job is a paged device to
// paint on and an end that says whether the pages got out; the printers sit behind a small
// seam so that tests can have none, or two.
#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;

namespace korvalen::printing {

class PrintJob
{
public:
    virtual ~PrintJob() = default;
    // Painted on between a painter's begin and end.
    virtual QPagedPaintDevice &Device() = 0;
    // Ends the job once the painter has ended: writes the file, or hands the pages to the
    // printer. Empty text when that went through, else the message for the user.
    virtual QString Finish() = 0;
};

class PrinterSeam
{
public:
    virtual ~PrinterSeam() = default;
    // Empty when there is none.
    virtual QString DefaultPrinter() const = 0;
    // Every installed printer, the default one among them.
    virtual QStringList Printers() const = 0;
    virtual std::unique_ptr<PrintJob> Open(const QString &printer, const QString &document,
                                           QPageLayout::Orientation orientation) = 0;
};

inline const QString PdfFileChoice = QStringLiteral("PDF file");

// The entries of the "Printer" list: the default printer, the other printers, "PDF file".
QStringList PrinterChoices(const PrinterSeam &printers);

} // namespace korvalen::printing
