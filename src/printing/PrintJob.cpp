/*
 * Builds the printer list with the default first and not repeated: default "B" among "A" and "B"
 * gives "B", "A", "PDF file".
 */
#include "printing/PrintJob.h"

namespace korvalen::printing {

QStringList PrinterChoices(const PrinterSeam &printers)
{
    QStringList choices;
    const QString standard = printers.DefaultPrinter();
    if (!standard.isEmpty())
        choices.append(standard);
    for (const QString &name : printers.Printers()) {
        if (name != standard)
            choices.append(name);
    }
    choices.append(PdfFileChoice);
    return choices;
}

} // namespace korvalen::printing
