// The calibration summary as a PDF file, for a machine without a printer.
#pragma once

#include "calibration/PrintLayout.h"

#include <QString>

namespace korvalen {

class MessageSeam;

inline const QString SummaryPdfQuestion =
    QStringLiteral("No printer is available. Save the calibration summary as a PDF file?");

// "Calibration Summary Channel " + channel + ".pdf"
QString SummaryPdfName(int channel);

// Where "Save PDF As" opens: beside the measurement file being recorded, else in the folder the
// measurement-file dialogs open in, else in the current folder (the data folder). A folder that
// no longer exists is passed over.
QString SummaryPdfFolder(const QString &dataFileName, const QString &measurementFolder);

// Asks whether to save the summary as a PDF file instead; on "Yes" asks for the file ("Save PDF
// As", opening in `folder`) and writes it. A file that cannot be written is told.
void OfferSummaryPdf(const PrintInput &input, MessageSeam &messages, const QString &folder);

} // namespace korvalen
