#include "printing/TablePaint.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <array>

namespace korvalen::printing {

namespace {

constexpr qint64 SliceMilliseconds = 10;

int StyleIndex(TextStyle style)
{
    return static_cast<int>(style);
}

} // namespace

QFont TableFont(TextStyle style)
{
    QFont font;
    font.setPointSizeF(PrintPointSize);
    font.setBold(style == TextStyle::Bold);
    font.setItalic(style == TextStyle::Italic);
    return font;
}

TableMetrics MeasureTableMetrics(QPaintDevice *device)
{
    const QFontMetricsF metrics(TableFont(TextStyle::Regular), device);
    TableMetrics m;
    m.LineHeight = 1.25 * metrics.height();
    m.Margin = metrics.horizontalAdvance(QStringLiteral("ABC"));
    m.CharWidth = metrics.averageCharWidth();
    return m;
}

TextWidth DeviceTextWidth(QPaintDevice *device)
{
    auto metrics = std::make_shared<std::array<QFontMetricsF, 3>>(
        std::array<QFontMetricsF, 3>{QFontMetricsF(TableFont(TextStyle::Regular), device),
                                     QFontMetricsF(TableFont(TextStyle::Bold), device),
                                     QFontMetricsF(TableFont(TextStyle::Italic), device)});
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

void PaintTablePage(QPainter &painter, const TablePage &page)
{
    QPaintDevice *device = painter.device();
    const std::array<QFont, 3> fonts = {TableFont(TextStyle::Regular), TableFont(TextStyle::Bold),
                                        TableFont(TextStyle::Italic)};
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
        painter.drawText(QPointF(text.X, text.Y + ascents[style]), text.Text);
    }
    painter.restore();
}

bool PrintTablePages(QPainter &painter, QPagedPaintDevice &device, const TableInput &input,
                     const std::function<bool()> &yield)
{
    TableLayouter layouter(input, MeasureTableMetrics(&device), DeviceGeometry(device),
                           DeviceTextWidth(&device));
    QElapsedTimer slice;
    slice.start();
    bool first = true;
    while (!layouter.Done()) {
        if (!first && !device.newPage())
            return false;
        first = false;
        PaintTablePage(painter, layouter.NextPage());
        if (yield && slice.elapsed() >= SliceMilliseconds) {
            if (!yield())
                return false;
            slice.restart();
        }
    }
    return true;
}

} // namespace korvalen::printing
