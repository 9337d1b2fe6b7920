// The printed "Calibration Summary" of one channel: a title, the channel's details between two
// rules, and the table of points with the slope of each segment. Laid out in twips from text
// metrics, then painted on any paint device (the default printer, a PDF, an image).
#pragma once

#include "common/Model.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QFont;
class QPainter;
class QPaintDevice;

namespace korvalen {

struct PrintInput
{
    QString ElectrodeType;
    int Channel = 0; // 0..7
    CalibrationRecord Calibration;
};

// Text metrics of the print font at one size, in twips.
struct PrintMetrics
{
    double LineHeight = 0.0; // 1.25 × the height of "ABCD"
    double AbcWidth = 0.0;   // the width of "ABC"; a character cell is a third of it
    double TitleWidth = 0.0; // "Calibration Summary" in bold
    double Cell = 0.0;       // a character column's width where the columns are narrowed, else 0
};

struct PrintText
{
    QString Text;
    double X = 0.0;
    double Y = 0.0; // the top of the text
    bool Bold = false;
    int Column = 0; // the character column it stands at; 0 for the centred title
};

struct PrintRule
{
    double X0 = 0.0;
    double X1 = 0.0;
    double Y = 0.0;
    int Width = 1; // device pixels
};

inline const QString PrintTitle = QStringLiteral("Calibration Summary");
constexpr double PrintPointSize = 12.0;
// Below this a summary would no longer be read at arm's length.
constexpr double SmallestPrintPointSize = 6.0;

struct PrintLayout
{
    QList<PrintText> Texts;
    QList<PrintRule> Rules;
    double PointSize = PrintPointSize; // of the font the texts are printed in
};

// The print font measured at one size: its metrics, and the width of a text in twips.
struct PrintFontSize
{
    PrintMetrics Metrics;
    std::function<double(const QString &text, bool bold)> Width;
};
using PrintMeasure = std::function<PrintFontSize(double pointSize)>;

// x of character column `column` (column 1 at the page's left edge).
double CharacterColumn(const PrintMetrics &metrics, int column);

// `pageWidth` is the printable width, `paperWidth` the sheet's, both in twips. The rules end
// at the printable area's right edge at the latest.
PrintLayout LayoutPrintout(const PrintInput &input, const PrintMetrics &metrics, double pageWidth,
                           double paperWidth);

// The layout that keeps every text inside the printable width: in the 12 pt font with the
// character columns narrowed as far as needed while the texts of a line stay apart, and where
// that is not enough, in the largest smaller font that fits.
PrintLayout FitPrintout(const PrintInput &input, const PrintMeasure &measure, double pageWidth,
                        double paperWidth);

// The print font on a device: regular or bold, without ligatures, so that the printed words
// extract and search as they were written.
QFont PrintFont(bool bold, double pointSize);
PrintMetrics MeasurePrintMetrics(QPaintDevice *device, double pointSize = PrintPointSize);
PrintMeasure DevicePrintMeasure(QPaintDevice *device);

// Paints a layout in page twips, in which the printable area's top-left corner (`printable`, in
// device pixels) is the point (10, 10).
void PaintPrintout(QPainter &painter, const PrintLayout &layout, const QRectF &printable);

// Measures, lays out and paints the summary on the painter's device. `paper` is the sheet in
// device pixels, `printable` the part of it the device can print on.
void PrintSummary(QPainter &painter, const PrintInput &input, const QRectF &printable,
                  const QRectF &paper);

} // namespace korvalen
