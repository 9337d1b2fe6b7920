/*
 * Paints the table page by page on a paged device. PrintTablePages finds a font size whose columns
 * fit, measures metrics and text widths at that size and gives both to a TableLayouter, then
 * paints each page before the next is laid out. Measuring, layout and painting must share one size
 * and device, because the positions are device pixels worked out from those metrics.
 */
#include "printing/TablePaint.h"

#include "measurefile/MeasureFormat.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace korvalen::printing {

namespace {

constexpr qint64 SliceMilliseconds = 10;

// Indexes the three-element arrays of DeviceTextWidth and PaintTablePage, which follow the enum's
// order Regular, Bold, Italic; a change of that order has to reach both.
int StyleIndex(TextStyle style)
{
    return static_cast<int>(style);
}

} // namespace

QFont TableFont(TextStyle style, double pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    font.setBold(style == TextStyle::Bold);
    font.setItalic(style == TextStyle::Italic);
    // Latin text needs no shaping; without it "ff" stays two letters instead of a ligature.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

TableMetrics MeasureTableMetrics(QPaintDevice *device, int channelCount, double pointSize)
{
    const QFontMetricsF metrics(TableFont(TextStyle::Regular, pointSize), device);
    // "M" is as wide as any letter of a fixed-pitch face, and wider than most of another face.
    auto widest = [&metrics](int characters) {
        return metrics.horizontalAdvance(QString(characters, QLatin1Char('M')));
    };
    TableMetrics m;
    m.LineHeight = 1.25 * metrics.height();
    m.Margin = metrics.horizontalAdvance(QStringLiteral("ABC"));
    m.Gap = metrics.horizontalAdvance(QLatin1Char(' '));
    m.FieldWidth = widest(measure::FieldWidth);
    m.CharWidth = ColumnPitch(channelCount, metrics.averageCharWidth(), widest(measure::LabelWidth),
                              m.FieldWidth, m.Gap);
    return m;
}

// Each round measures the table and scales the size by the overrun, rounded down to a tenth of a
// point. At 9 pt, a table 1000 wide with 800 available gives 9 × 800 / 1000 = 7.2. The smallest
// size is returned even if the columns are still too wide.
double FitTablePointSize(QPaintDevice *device, int channelCount, double printableWidth)
{
    double size = PrintPointSize;
    for (;;) {
        const double width =
            TableWidth(MeasureTableMetrics(device, channelCount, size), channelCount);
        if (width <= printableWidth || size <= SmallestPrintPointSize)
            return size;
        // Widths follow the size closely but not exactly (hinting, rounding): aim at the size
        // that fits, then step down until one does.
        const double aimed = std::floor(size * printableWidth / width * 10.0) / 10.0;
        // Taking off at least 0.1 each round, down to the lower bound, ends the loop even when the
        // aimed size comes out no smaller.
        size = std::max(SmallestPrintPointSize, std::min(aimed, size - 0.1));
    }
}

TextWidth DeviceTextWidth(QPaintDevice *device, double pointSize)
{
    // Shared, so that copies of the returned function use one set of metrics, which lives as long
    // as the last copy.
    auto metrics = std::make_shared<std::array<QFontMetricsF, 3>>(std::array<QFontMetricsF, 3>{
        QFontMetricsF(TableFont(TextStyle::Regular, pointSize), device),
        QFontMetricsF(TableFont(TextStyle::Bold, pointSize), device),
        QFontMetricsF(TableFont(TextStyle::Italic, pointSize), device)});
    return [metrics](const QString &text, TextStyle style) {
        return (*metrics)[StyleIndex(style)].horizontalAdvance(text);
    };
}

TableGeometry DeviceGeometry(const QPagedPaintDevice &device)
{
    TableGeometry g;
    g.PrintableWidth = device.width();
    g.PrintableHeight = device.height();
    g.PaperWidth = device.pageLayout().fullRectPixels(device.logicalDpiX()).width();
    return g;
}

void PaintTablePage(QPainter &painter, const TablePage &page, double pointSize)
{
    QPaintDevice *device = painter.device();
    const std::array<QFont, 3> fonts = {TableFont(TextStyle::Regular, pointSize),
                                        TableFont(TextStyle::Bold, pointSize),
                                        TableFont(TextStyle::Italic, pointSize)};
    std::array<double, 3> ascents{};
    for (int i = 0; i < 3; ++i)
        ascents[i] = QFontMetricsF(fonts[i], device).ascent();

    painter.save();
    for (const TableRule &rule : page.Rules) {
        painter.setPen(QPen(Qt::black, rule.Width));
        painter.drawLine(QPointF(rule.X0, rule.Y), QPointF(rule.X1, rule.Y));
    }
    painter.setPen(Qt::black);
    int current = -1;
    for (const TableText &text : page.Texts) {
        const int style = StyleIndex(text.Style);
        if (style != current) {
            painter.setFont(fonts[style]);
            current = style;
        }
        // drawText takes the baseline, but the layout gives the top: a top of 100 with an ascent
        // of 12 draws at 112.
        painter.drawText(QPointF(text.X, text.Y + ascents[style]), text.Text);
    }
    painter.restore();
}

bool PrintTablePages(QPainter &painter, QPagedPaintDevice &device, const TableInput &input,
                     const std::function<bool()> &yield)
{
    const TableGeometry geometry = DeviceGeometry(device);
    const double size = FitTablePointSize(&device, input.ChannelCount, geometry.PrintableWidth);
    TableLayouter layouter(input, MeasureTableMetrics(&device, input.ChannelCount, size), geometry,
                           DeviceTextWidth(&device, size));
    QElapsedTimer slice;
    slice.start();
    bool first = true;
    while (!layouter.Done()) {
        // The painter already stands on the first page, so only later pages are opened. A device
        // that cannot open one ends the print with false, like a stop.
        if (!first && !device.newPage())
            return false;
        first = false;
        PaintTablePage(painter, layouter.NextPage(), size);
        // Tested only after a finished page, so a slow page can outlast the slice. Restarting
        // after `yield` leaves the time spent in events uncounted.
        if (yield && slice.elapsed() >= SliceMilliseconds) {
            if (!yield())
                return false;
            slice.restart();
        }
    }
    return true;
}

} // namespace korvalen::printing
