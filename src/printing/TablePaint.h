// Draws the table layout on a paged device: measures the 9 pt print font there, paints each
// laid-out page and turns the pages of the device.
#pragma once

#include "printing/TableLayout.h"

#include <QFont>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace korvalen::printing {

// The print font: the default face at 9 points.
QFont TableFont(TextStyle style);

TableMetrics MeasureTableMetrics(QPaintDevice *device);
TextWidth DeviceTextWidth(QPaintDevice *device);
// The painter's area of the device (its origin is the printable corner) and the sheet's width,
// in device pixels.
TableGeometry DeviceGeometry(const QPagedPaintDevice &device);

void PaintTablePage(QPainter &painter, const TablePage &page);

// Lays out and paints the whole table on the device the painter is active on. Between pages,
// about every 10 ms, `yield` lets pending events run; it returns false to stop the print.
// False when stopped.
bool PrintTablePages(QPainter &painter, QPagedPaintDevice &device, const TableInput &input,
                     const std::function<bool()> &yield);

} // namespace korvalen::printing
