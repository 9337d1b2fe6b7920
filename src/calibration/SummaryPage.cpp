#include "calibration/SummaryPage.h"

#include "calibration/CalibWidgets.h"
#include "calibration/SummaryPdf.h"
#include "common/Seams.h"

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
    palette.setColor(QPalette::WindowText, SummaryTextColour);
    setPalette(palette);
    setFont(CalibFont());
    // A screen reader reaches the page with the Tab key and hears every value on it.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(SummaryText(layout_));
}

void SummaryPage::SetLayout(SummaryLayout layout)
{
    layout_ = std::move(layout);
    setAccessibleName(SummaryText(layout_));
    update();
}

QString SummaryText(const SummaryLayout &layout)
{
    QString text = QStringLiteral("Calibration Summary");
    const QList<PageText> &t = layout.Texts;
    // The page's texts come as: the point count, the three headings (standards, "mV",
    // "Slopes"), then per point its standard and potential and the slope to the next point;
    // "Error" stands in place of a value that could not be worked out.
    if (t.size() < 4)
        return text;
    text += QStringLiteral(", %1 points").arg(t[0].Text);
    const QString &heading = t[1].Text;
    int point = 0;
    for (qsizetype i = 4; i < t.size(); ++i) {
        if (t[i].X == t[2].X)
            text += QStringLiteral(", mV %1").arg(t[i].Text);
        else if (t[i].X == t[3].X)
            text += QStringLiteral("; slope %1").arg(t[i].Text);
        else
            text += QStringLiteral("; point %1: %2 %3").arg(++point).arg(heading, t[i].Text);
    }
    return text;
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
        OfferSummaryPdf(input, messages, SummaryPdfFolder(dataFileName, measurementFolder));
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
