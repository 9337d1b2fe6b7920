/*
 * Offers the calibration summary as a PDF file and writes it with the same PrintSummary drawing
 * that the printer uses. OfferSummaryPdf asks first, then gets a path, draws the page and reports
 * a failure in a single message at the end.
 */
#include "calibration/SummaryPdf.h"

#include "common/Seams.h"
#include "printing/PdfJob.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace korvalen {

QString SummaryPdfName(int channel)
{
    // Channels count from 0 inside and from 1 in the name, so channel 0 gives "Channel 1".
    return QStringLiteral("Calibration Summary Channel %1.pdf").arg(channel + 1);
}

QString SummaryPdfFolder(const QString &dataFileName, const QString &measurementFolder)
{
    if (!dataFileName.isEmpty()) {
        // The folder is tested, not the file, so a recording that has not yet been written still
        // decides the place.
        const QFileInfo file(dataFileName);
        if (file.absoluteDir().exists())
            return file.absolutePath();
    }
    if (!measurementFolder.isEmpty() && QFileInfo(measurementFolder).isDir())
        return measurementFolder;
    return QDir::currentPath();
}

void OfferSummaryPdf(const PrintInput &input, MessageSeam &messages, const QString &folder)
{
    if (ShowMessage(messages, SummaryPdfQuestion, mb::YesNo | mb::Question) != mb::Yes)
        return;
    const QString path = printing::ChoosePdfFile(messages, folder, SummaryPdfName(input.Channel));
    if (path.isEmpty())
        return;
    printing::PdfJob job(path, PrintTitle, QPageLayout::Portrait);
    QPagedPaintDevice &device = job.Device();
    QPainter painter;
    const QString notDrawn =
        printing::PdfWriteFailedMessage(path, QStringLiteral("the page could not be drawn"));
    // Starts as the failure text, so a painter that cannot begin is reported without a branch of
    // its own.
    QString failure = notDrawn;
    if (painter.begin(&device)) {
        const QRectF printable(0.0, 0.0, device.width(), device.height());
        PrintSummary(painter, input, printable,
                     device.pageLayout().fullRectPixels(device.logicalDpiX()));
        // The painter has to end before the job is finished. An empty text from Finish means there
        // is nothing to report.
        failure = painter.end() ? job.Finish() : notDrawn;
    }
    if (!failure.isEmpty())
        ShowMessage(messages, failure, mb::Exclamation);
}

} // namespace korvalen
