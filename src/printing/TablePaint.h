// Draws the table layout on a paged device: measures the print font there, in the largest
// size from 9 pt down at which the variant's columns fit the page, paints each laid-out page and
// turns the pages of the device.
#pragma once

#include "printing/TableLayout.h"

#include <QFont>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace korvalen::printing {

// The print font: a fixed-pitch face, so that a field of the files' 12 characters always takes
// the same room, without ligatures, so that the printed words extract and search as written.
QFont TableFont(TextStyle style, double pointSize);

TableMetrics MeasureTableMetrics(QPaintDevice *device, int channelCount, double pointSize);
// The largest size from 9 pt down at which the variant's columns fit `printableWidth`.
double FitTablePointSize(QPaintDevice *device, int channelCount, double printableWidth);
TextWidth DeviceTextWidth(QPaintDevice *device, double pointSize);
// The painter's area of the device (its origin is the printable corner) and the sheet's width,
// in device pixels.
TableGeometry DeviceGeometry(const QPagedPaintDevice &device);

void PaintTablePage(QPainter &painter, const TablePage &page, double pointSize);

// Lays out and paints the whole table on the device the painter is active on. Between pages,
// about every 10 ms, `yield` lets pending events run; it returns false to stop the print.
// False when stopped.
bool PrintTablePages(QPainter &painter, QPagedPaintDevice &device, const TableInput &input,
                     const std::function<bool()> &yield);

} // namespace korvalen::printing
