// A print into a PDF file: drawn into memory on the locale's paper, so that it looks as the
// printed page would, then written through the durable file layer, so that a file that cannot
// be written is told and leaves nothing half-written behind.
#pragma once

#include "common/Seams.h"
#include "printing/PrintJob.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPdfWriter>

namespace korvalen::printing {

// Letter where the locale measures in US units, else A4.
QPageSize::PageSizeId LocalPaperSize();

class PdfJob final : public PrintJob
{
public:
    PdfJob(const QString &path, const QString &document, QPageLayout::Orientation orientation);

    QPagedPaintDevice &Device() override { return writer_; }
    // Writes the file; the message of a failed write.
    QString Finish() override;

private:
    QString path_;
    QByteArray bytes_;
    QBuffer buffer_;
    QPdfWriter writer_;
};

// "The PDF file " + path + " could not be written: " + cause + "."
QString PdfWriteFailedMessage(const QString &path, const QString &cause);

// Writes the bytes to the file, whole or not at all; the failure message, or empty text.
QString WritePdfFile(const QString &path, const QByteArray &bytes);

// The "Save PDF As" dialog, opening in `folder` with `proposedName`.
FileDialogRequest PdfFileDialog(const QString &folder, const QString &proposedName);
// Shows it; the chosen file with ".pdf" added to a name without an extension, or empty text.
QString ChoosePdfFile(MessageSeam &messages, const QString &folder, const QString &proposedName);

} // namespace korvalen::printing
