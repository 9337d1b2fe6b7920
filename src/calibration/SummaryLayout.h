// The calibration summary page: the points of a calibration in the rows of their point labels,
// the slope of each segment between the rows of its two points, and the etched separator left
// of the potentials. The layout is computed apart from the painting, in twips of the page.
#pragma once

#include "calibration/CalibPoints.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

class QFont;
class QPainter;

namespace korvalen {

// Where the page's rows and columns lie, in twips from the page's top-left corner.
struct SummaryGeometry
{
    int X1 = 1735;    // the potentials: left of the "Signal (mV)" heading − 200
    int X2 = 2785;    // the slopes: right of that heading − 350
    int HeadingY = 0; // the top of "Calibration Point:" / "Standards:"
    std::array<int, MaxCalibPoints> RowTop{}; // the top of row labels "1." .. "6."
    int RowHeight = 0;                        // the height of a row label
};

struct SummaryInput
{
    int PointCount = 2;
    PointArray Standards{};
    PointArray Readings{};
    bool Linear = false;     // a pH calibration: slopes per pH unit, no logarithm
    QString StandardHeading; // "pH Buffer", or the unit list's text
};

struct PageText
{
    QString Text;
    int X = 0;
    int Y = 0; // the top of the text
    QColor Colour;
};

struct PageLine
{
    int X = 0;
    int Y0 = 0;
    int Y1 = 0;
    QColor Colour;
};

struct SummaryLayout
{
    QList<PageLine> Lines;
    QList<PageText> Texts;
    SlopeArray Slopes{};  // rounded as shown; 0 for every segment not computed
    int GoodSegments = 0; // segments computed before the first failure
    bool Failed = false;  // "Error" stands on the page in place of a value
};

inline const QColor SummaryTextColour = QColor(0, 0, 0);
inline const QColor ErrorColour = QColor(128, 0, 0);
inline const QColor EtchWhite = QColor(255, 255, 255);
inline const QColor EtchGrey = QColor(128, 128, 128);
inline const QColor PageGrey = QColor(0xC0, 0xC0, 0xC0);

// Lays out the page for the points. Drawing stops at the first value that cannot be computed
// or shown; "Error" then stands in its place and the rows after it are left out.
SummaryLayout LayoutSummary(const SummaryInput &input, const SummaryGeometry &geometry);

// Paints a layout at 15 twips per pixel with the painter's current origin as the page corner.
void PaintSummary(QPainter &painter, const SummaryLayout &layout, const QFont &font);

} // namespace korvalen
