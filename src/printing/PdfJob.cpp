/*
 * Paints a report into PDF bytes held in memory and puts them on disk in one step at the end. The
 * constructor sets title, resolution and page layout before a painter begins; painting then fills
 * the byte array, and Finish passes it on to the atomic write. Failures travel as text: a file
 * error becomes a message, and an empty string means success.
 */
#include "printing/PdfJob.h"

#include "common/DurableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMarginsF>

namespace korvalen::printing {

namespace {

// A laser printer's resolution, so that the rules' pixel widths come out as printed.
constexpr int PdfResolution = 600;
constexpr double MarginMillimetres = 10.0;

} // namespace

QPageSize::PageSizeId LocalPaperSize()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                      : QPageSize::A4;
}

// bytes_ must outlive buffer_, and buffer_ must outlive writer_, as each is held by pointer; the
// declaration order in the class gives that.
PdfJob::PdfJob(const QString &path, const QString &document, QPageLayout::Orientation orientation)
    : path_(path)
    , buffer_(&bytes_)
    , writer_(&buffer_)
{
    buffer_.open(QIODevice::WriteOnly);
    writer_.setTitle(document);
    writer_.setCreator(QStringLiteral("Korvalen"));
    writer_.setResolution(PdfResolution);
    writer_.setPageLayout(QPageLayout(
        QPageSize(LocalPaperSize()), orientation,
        QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
        QPageLayout::Millimeter));
}

QString PdfJob::Finish()
{
    // The painter must have ended by now: the PDF's closing part is written only then, and without
    // it the bytes would be incomplete.
    buffer_.close();
    return WritePdfFile(path_, bytes_);
}

QString PdfWriteFailedMessage(const QString &path, const QString &cause)
{
    // Both texts go in with one arg call, so a "%2" within the path stays as it is instead of
    // taking the cause.
    return QStringLiteral("The PDF file %1 could not be written: %2.")
        .arg(QDir::toNativeSeparators(path), cause);
}

QString WritePdfFile(const QString &path, const QByteArray &bytes)
{
    try {
        WriteAtomically(path, bytes);
    } catch (const FileError &error) {
        return PdfWriteFailedMessage(path, error.Reason());
    }
    return QString();
}

FileDialogRequest PdfFileDialog(const QString &folder, const QString &proposedName)
{
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save PDF As");
    request.folder = folder;
    request.initialName = proposedName;
    request.defaultSuffix = QStringLiteral("pdf");
    request.nameFilters = {QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("All Files (*.*)")};
    request.confirmOverwrite = true;
    return request;
}

QString ChoosePdfFile(MessageSeam &messages, const QString &folder, const QString &proposedName)
{
    const FileDialogRequest request = PdfFileDialog(folder, proposedName);
    const QString name = messages.ChooseFile(request);
    if (name.isEmpty())
        return QString();
    return QFileInfo(WithDefaultSuffix(name, request)).absoluteFilePath();
}

} // namespace korvalen::printing
