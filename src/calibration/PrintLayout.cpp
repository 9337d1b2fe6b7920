/*
 * Lays out a calibration record as texts and rules in twips, finds a font size and column width
 * that fit the sheet, and paints the result. PrintSummary runs the whole path: FitPrintout
 * measures the fonts of the device at falling sizes and calls LayoutPrintout for each, then
 * PaintPrintout turns the chosen layout into device pixels. Texts sit on a grid of character
 * columns and lines, so fitting changes only the cell width and the font size. Measuring and
 * painting must use the same device and PrintFont, or the widths would not match.
 */
#include "calibration/PrintLayout.h"

#include "calibration/CalibPoints.h"
#include "common/Helpers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

namespace korvalen {

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double CornerTwips = 10.0; // the page coordinate of the printable area's corner
// Points taken off the font size between two attempts at fitting.
constexpr double PointSizeStep = 0.25;

// Turns grid positions into texts of the layout. It keeps references, so the layout and the
// metrics must outlive it, and its bold setting applies to each text added until it is changed.
class PrintWriter
{
public:
    PrintWriter(PrintLayout &layout, const PrintMetrics &metrics)
        : layout_(layout)
        , metrics_(metrics)
    {
    }
    void At(int column, int line, const QString &text)
    {
        // The column is stored beside the x position because FitPrintout needs it to work out a
        // new cell width.
        layout_.Texts.append({text, CharacterColumn(metrics_, column), Line(line), bold_, column});
    }
    double Line(int line) const { return line * metrics_.LineHeight; }
    void SetBold(bool bold) { bold_ = bold; }

private:
    PrintLayout &layout_;
    const PrintMetrics &metrics_;
    bool bold_ = false;
};

} // namespace

double CharacterColumn(const PrintMetrics &metrics, int column)
{
    // Columns count from 1, so column 1 is at x = 0. Without a fitted cell, a third of the width
    // of "ABC" serves as one: with 360 twips the cell is 120 and column 5 starts at 480.
    return (column - 1) * (metrics.Cell > 0.0 ? metrics.Cell : metrics.AbcWidth / 3.0);
}

PrintLayout LayoutPrintout(const PrintInput &input, const PrintMetrics &metrics, double pageWidth,
                           double paperWidth)
{
    PrintLayout layout;
    PrintWriter out(layout, metrics);
    const CalibrationRecord &calibration = input.Calibration;
    // Rules stop at the right edge of the printable area, or two "ABC" widths short of the paper's
    // width if that comes first.
    const double ruleEnd = std::min(paperWidth - 2.0 * metrics.AbcWidth, pageWidth + CornerTwips);

    out.SetBold(true);
    // The title is centred by its measured width, half an "ABC" width left of the middle, and is
    // given no grid column.
    layout.Texts.append(
        {PrintTitle, (pageWidth - metrics.AbcWidth - metrics.TitleWidth) / 2.0, out.Line(2), true});
    layout.Rules.append({0.0, ruleEnd, out.Line(3), 3});

    out.At(5, 4, QStringLiteral("Electrode Type      :"));
    out.At(30, 4, input.ElectrodeType);
    out.At(5, 5, QStringLiteral("Located Channel    :"));
    out.At(30, 5, QStringLiteral("Channel %1").arg(input.Channel + 1));
    out.At(5, 6, QStringLiteral("Last Calib. Date    :"));
    out.At(30, 6, calibration.CalibDate);
    layout.Rules.append({0.0, ruleEnd, out.Line(7), 3});

    // The clamp keeps the loop below inside the record's arrays, whatever count was stored.
    const int count = std::clamp<int>(calibration.CalibPointCount, 0, MaxCalibPoints);
    out.At(5, 8, QStringLiteral("Calibration Points :"));
    out.At(30, 8, QString::number(calibration.CalibPointCount));

    if (input.ElectrodeType == QLatin1String("H (pH)")) {
        out.At(5, 10, QStringLiteral("Calibration Point:"));
        out.At(30, 10, QStringLiteral("pH Buffer"));
    } else {
        out.At(5, 10, QStringLiteral("Standards:"));
        out.At(30, 10,
               UnitPosition(calibration.CalibUnit) == UnitMolPerLitre
                   ? QStringLiteral("Concentration (mol/l)")
                   : QStringLiteral("Concentration(ppm)"));
    }
    out.At(60, 10, QStringLiteral("mV"));
    out.At(80, 10, QStringLiteral("Slope"));

    out.SetBold(false);
    for (int i = 1; i <= count; ++i) {
        out.At(10, 10 + i, QString::number(i));
        out.At(35, 10 + i, FormatGeneral(calibration.CalibStandards[i - 1]));
        out.At(65, 10 + i, FormatGeneral(calibration.CalibMilliVolts[i - 1]));
        if (i > 1)
            out.At(88, 10 + i, FormatGeneral(calibration.CalibSlopes[i - 2]));
    }
    return layout;
}

PrintLayout FitPrintout(const PrintInput &input, const PrintMeasure &measure, double pageWidth,
                        double paperWidth)
{
    const double edge = pageWidth + CornerTwips;
    // Tries sizes from the largest down and returns at the first that fits, or at the last one
    // that is not below the smallest size.
    for (double size = PrintPointSize;; size -= PointSizeStep) {
        PrintFontSize font = measure(size);
        // This first layout supplies the texts with their columns and lines; the x positions that
        // count come from the second one.
        PrintLayout layout = LayoutPrintout(input, font.Metrics, pageWidth, paperWidth);
        // The cell may shrink until two texts of a line would touch, and must shrink until the
        // last text of every line ends at the edge.
        const double gap = font.Width(QStringLiteral(" "), false);
        double least = 0.0;
        // Starting from the natural width means the cell is never widened.
        double most = font.Metrics.AbcWidth / 3.0;
        for (const PrintText &a : std::as_const(layout.Texts)) {
            if (a.Column <= 0)
                continue;
            const double width = font.Width(a.Text, a.Bold);
            // A text starts at (column - 1) cells and must end by the edge. With the edge at 10000
            // and a text 300 wide in column 88, the cell may be at most 9700 / 87, about 111.5.
            // Column 1 does not move with the cell, so it sets no limit.
            if (a.Column > 1)
                most = std::min(most, (edge - width) / (a.Column - 1));
            const PrintText *next = nullptr;
            for (const PrintText &b : std::as_const(layout.Texts)) {
                // Comparing y exactly works because texts of one line get it from the same
                // multiplication. The nearest column to the right is the neighbour that could be
                // touched.
                if (b.Y == a.Y && b.Column > a.Column && (!next || b.Column < next->Column))
                    next = &b;
            }
            // A text 2900 wide with a gap of 100, in column 5 with its neighbour in column 30,
            // needs a cell of at least 3000 / 25 = 120.
            if (next)
                least = std::max(least, (width + gap) / (next->Column - a.Column));
        }
        // At the smallest size the layout is accepted even if least exceeds most; the edge then
        // takes precedence over the gap between texts.
        if (least <= most || size - PointSizeStep < SmallestPrintPointSize) {
            // On a sheet too narrow for any of this the columns keep their natural width.
            font.Metrics.Cell = most > 0.0 ? most : 0.0;
            layout = LayoutPrintout(input, font.Metrics, pageWidth, paperWidth);
            // PaintPrintout builds its fonts from this size, so it must be the one that was
            // measured.
            layout.PointSize = size;
            return layout;
        }
    }
}

QFont PrintFont(bool bold, double pointSize)
{
    QFont font;
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Latin text needs no shaping; without it "ff" stays two letters instead of a ligature.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

PrintMetrics MeasurePrintMetrics(QPaintDevice *device, double pointSize)
{
    const QFontMetricsF regular(PrintFont(false, pointSize), device);
    const QFontMetricsF bold(PrintFont(true, pointSize), device);
    // Heights use the vertical resolution and widths the horizontal one, since a device may have
    // different values for the two. At 600 dots per inch one pixel is 2.4 twips, so a font 200
    // pixels high gives lines of 1.25 × 200 × 2.4 = 600 twips.
    const double twipsPerPixel = TwipsPerInch / device->logicalDpiY();
    const double twipsPerPixelX = TwipsPerInch / device->logicalDpiX();
    PrintMetrics metrics;
    metrics.LineHeight = 1.25 * regular.height() * twipsPerPixel;
    metrics.AbcWidth = regular.horizontalAdvance(QStringLiteral("ABC")) * twipsPerPixelX;
    metrics.TitleWidth = bold.horizontalAdvance(PrintTitle) * twipsPerPixelX;
    return metrics;
}

PrintMeasure DevicePrintMeasure(QPaintDevice *device)
{
    // The returned function keeps the bare device pointer, so the device must outlive it.
    return [device](double pointSize) {
        const double twipsPerPixelX = TwipsPerInch / device->logicalDpiX();
        // Width is used after this call has returned, so it shares ownership of the font metrics;
        // copies of it use the same pair.
        auto fonts = std::make_shared<std::pair<QFontMetricsF, QFontMetricsF>>(
            QFontMetricsF(PrintFont(false, pointSize), device),
            QFontMetricsF(PrintFont(true, pointSize), device));
        PrintFontSize font;
        font.Metrics = MeasurePrintMetrics(device, pointSize);
        font.Width = [fonts, twipsPerPixelX](const QString &text, bool bold) {
            return (bold ? fonts->second : fonts->first).horizontalAdvance(text) * twipsPerPixelX;
        };
        return font;
    };
}

void PaintPrintout(QPainter &painter, const PrintLayout &layout, const QRectF &printable)
{
    QPaintDevice *device = painter.device();
    const double sx = device->logicalDpiX() / TwipsPerInch;
    const double sy = device->logicalDpiY() / TwipsPerInch;
    // The printable area's corner has the coordinate 10, not 0. At 600 dots per inch x = 730 is
    // 720 twips from the corner, which is 300 pixels.
    auto toDevice = [&](double x, double y) {
        return QPointF(printable.left() + (x - CornerTwips) * sx,
                       printable.top() + (y - CornerTwips) * sy);
    };

    painter.save();
    for (const PrintRule &rule : layout.Rules) {
        // The pen width is passed on unscaled; unlike the end points it is not in twips.
        painter.setPen(QPen(Qt::black, rule.Width));
        painter.drawLine(toDevice(rule.X0, rule.Y), toDevice(rule.X1, rule.Y));
    }
    const QFont regular = PrintFont(false, layout.PointSize);
    const QFont bold = PrintFont(true, layout.PointSize);
    const QFontMetricsF regularMetrics(regular, device);
    const QFontMetricsF boldMetrics(bold, device);
    painter.setPen(Qt::black);
    for (const PrintText &text : layout.Texts) {
        painter.setFont(text.Bold ? bold : regular);
        // drawText places the baseline, while the layout gives the top of the line, so the ascent
        // is added. It is already in device pixels and must come after the conversion.
        const double ascent = text.Bold ? boldMetrics.ascent() : regularMetrics.ascent();
        painter.drawText(toDevice(text.X, text.Y) + QPointF(0.0, ascent), text.Text);
    }
    painter.restore();
}

void PrintSummary(QPainter &painter, const PrintInput &input, const QRectF &printable,
                  const QRectF &paper)
{
    QPaintDevice *device = painter.device();
    // Both rectangles are in device pixels; their widths become twips for the fitting, while
    // painting takes the printable area unchanged.
    const double twipsX = TwipsPerInch / device->logicalDpiX();
    const PrintLayout layout = FitPrintout(input, DevicePrintMeasure(device),
                                           printable.width() * twipsX, paper.width() * twipsX);
    PaintPrintout(painter, layout, printable);
}

} // namespace korvalen
