// The installed printers, through Qt's printer list, and print jobs on them.
#pragma once

#include "printing/PrintJob.h"

namespace korvalen::printing {

class SystemPrinters final : public PrinterSeam
{
public:
    QString DefaultPrinter() const override;
    QStringList Printers() const override;
    std::unique_ptr<PrintJob> Open(const QString &printer, const QString &document,
                                   QPageLayout::Orientation orientation) override;
};

} // namespace korvalen::printing
