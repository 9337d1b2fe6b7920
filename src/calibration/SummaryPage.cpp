#include "calibration/SummaryPage.h"

#include "app/common/Seams.h"
#include "calibration/CalibWidgets.h"
#include "printing/SummaryPdf.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace korvalen {

SummaryPage::SummaryPage(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PageGrey);
    setPalette(palette);
    setFont(CalibFont());
}

void SummaryPage::SetLayout(SummaryLayout layout)
{
    layout_ = std::move(layout);
    update();
}

void SummaryPage::ClearPage()
{
    SetLayout(SummaryLayout{});
}

void SummaryPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintSummary(painter, layout_, font());
}

void PrintOnDefaultPrinter(const PrintInput &input, MessageSeam &messages,
                           const QString &dataFileName, const QString &measurementFolder)
{
    // Without a default printer Qt would print into nothing and report success.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        printing::OfferSummaryPdf(input, messages,
                                  printing::SummaryPdfFolder(dataFileName, measurementFolder));
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(PrintTitle);
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessage(messages, PrintFailedMessage, mb::Exclamation);
        return;
    }
    // The painter's origin is the printable area's corner.
    const QRectF printable(QPointF(0.0, 0.0), printer.pageRect(QPrinter::DevicePixel).size());
    PrintSummary(painter, input, printable, printer.paperRect(QPrinter::DevicePixel));
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        ShowMessage(messages, PrintFailedMessage, mb::Exclamation);
}

} // namespace korvalen
