/*
 * Turns a calibration into positioned texts and lines, then paints them as a separate step.
 * LayoutSummary works down the points, computing each slope on the way and collecting the output
 * through PageWriter; PaintSummary only scales and draws what was collected. The order of the
 * texts is part of the result: SummaryText reads the count and the three headings by index, so
 * they must stay the first four entries.
 */
#include "calibration/SummaryLayout.h"

#include "common/Helpers.h"
#include "signal/Slopes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace korvalen {

namespace {

// A twip is 1/1440 inch, so 15 of them make one pixel at 96 pixels per inch.
constexpr double TwipsPerPixel = 15.0;
constexpr int SlopeDrop = 100; // a slope stands between the rows of its two points

class PageWriter
{
public:
    explicit PageWriter(SummaryLayout &layout)
        : layout_(layout)
    {
    }
    void Text(const QString &text, int x, int y)
    {
        layout_.Texts.append({text, x, y, SummaryTextColour});
    }
    // A point value; false (with "Error" in its place) when it cannot be shown.
    bool Number(float value, int x, int y)
    {
        if (!std::isfinite(value))
            return Fail(x, y);
        Text(FormatGeneral(value), x, y);
        return true;
    }
    // Returns false so that Number can pass the failure on in one statement.
    bool Fail(int x, int y)
    {
        layout_.Texts.append({QStringLiteral("Error"), x, y, ErrorColour});
        layout_.Failed = true;
        return false;
    }

private:
    SummaryLayout &layout_;
};

} // namespace

SummaryLayout LayoutSummary(const SummaryInput &input, const SummaryGeometry &geometry)
{
    SummaryLayout layout;
    PageWriter page(layout);
    // At least one point is assumed, which keeps the index n - 1 below valid.
    const int n = std::clamp(input.PointCount, 1, MaxCalibPoints);

    const int yTop = geometry.RowTop[0];
    const int yBottom = geometry.RowTop[n - 1] + geometry.RowHeight;
    layout.Lines.append({geometry.X1 - 80, yTop, yBottom, EtchWhite});
    layout.Lines.append({geometry.X1 - 95, yTop, yBottom, EtchGrey});

    page.Text(QString::number(n), 0, 0);
    page.Text(input.StandardHeading, 0, geometry.HeadingY);
    page.Text(QStringLiteral("mV"), geometry.X1, geometry.HeadingY);
    page.Text(QStringLiteral("Slopes"), geometry.X2, geometry.HeadingY);

    for (int k = 0; k < n; ++k) {
        const int y = geometry.RowTop[k];
        // A standard that cannot be shown ends the test before its reading is tried, so only one
        // "Error" is written.
        if (!page.Number(input.Standards[k], 0, y) ||
            !page.Number(input.Readings[k], geometry.X1, y))
            return layout;
        if (k + 1 >= n)
            break;
        const auto slope = SegmentSlope(input.Linear, input.Standards[k], input.Readings[k],
                                        input.Standards[k + 1], input.Readings[k + 1]);
        if (!slope) {
            page.Fail(geometry.X2, y + SlopeDrop);
            return layout;
        }
        // Slopes after a failed segment keep their initial 0, and GoodSegments tells how many were
        // really computed.
        layout.Slopes[k] = *slope;
        layout.GoodSegments = k + 1;
        page.Text(FormatGeneral(*slope), geometry.X2, y + SlopeDrop);
    }
    return layout;
}

void PaintSummary(QPainter &painter, const SummaryLayout &layout, const QFont &font)
{
    painter.save();
    for (const PageLine &line : layout.Lines) {
        painter.setPen(QPen(line.Colour, 1));
        // The half pixel centres the thin pen on one pixel column. With X1 = 1735 the separator's
        // lines at 1655 and 1640 land on 110.5 and 109.5, side by side.
        const double x = std::floor(line.X / TwipsPerPixel) + 0.5;
        painter.drawLine(QPointF(x, line.Y0 / TwipsPerPixel), QPointF(x, line.Y1 / TwipsPerPixel));
    }
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    for (const PageText &text : layout.Texts) {
        painter.setPen(text.Colour);
        // drawText expects the baseline, while the layout stores the top of the text, hence the
        // added ascent.
        painter.drawText(QPointF(text.X / TwipsPerPixel, text.Y / TwipsPerPixel + metrics.ascent()),
                         text.Text);
    }
    painter.restore();
}

} // namespace korvalen
