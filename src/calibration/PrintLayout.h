// The printed "Calibration Summary" of one channel: a title, the channel's details between two
// rules, and the table of points with the slope of each segment. Laid out in twips from text
// metrics, then painted on any paint device (the default printer, a PDF, an image).
#pragma once

#include "app/common/Model.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace korvalen {

struct PrintInput
{
    QString ElectrodeType;
    int Channel = 0; // 0..7
    CalibrationRecord Calibration;
};

// Text metrics of the 12 pt print font, in twips.
struct PrintMetrics
{
    double LineHeight = 0.0; // 1.25 × the height of "ABCD"
    double AbcWidth = 0.0;   // the width of "ABC"; a character cell is a third of it
    double TitleWidth = 0.0; // "Calibration Summary" in bold
};

struct PrintText
{
    QString Text;
    double X = 0.0;
    double Y = 0.0; // the top of the text
    bool Bold = false;
};

struct PrintRule
{
    double X0 = 0.0;
    double X1 = 0.0;
    double Y = 0.0;
    int Width = 1; // device pixels
};

struct PrintLayout
{
    QList<PrintText> Texts;
    QList<PrintRule> Rules;
};

inline const QString PrintTitle = QStringLiteral("Calibration Summary");
constexpr double PrintPointSize = 12.0;

// x of character column `column` (column 1 at the page's left edge).
double CharacterColumn(const PrintMetrics &metrics, int column);

// `pageWidth` is the printable width, `paperWidth` the sheet's, both in twips.
PrintLayout LayoutPrintout(const PrintInput &input, const PrintMetrics &metrics, double pageWidth,
                           double paperWidth);

// The metrics of the print font on a device.
PrintMetrics MeasurePrintMetrics(QPaintDevice *device);

// Paints a layout in page twips, in which the printable area's top-left corner (`printable`, in
// device pixels) is the point (10, 10).
void PaintPrintout(QPainter &painter, const PrintLayout &layout, const QRectF &printable);

// Measures, lays out and paints the summary on the painter's device. `paper` is the sheet in
// device pixels, `printable` the part of it the device can print on.
void PrintSummary(QPainter &painter, const PrintInput &input, const QRectF &printable,
                  const QRectF &paper);

} // namespace korvalen
