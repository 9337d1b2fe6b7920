// The tab-stop rule of the text tables, apart from any control: stop[i] = stop[i-1] +
// 4 × (w div d), with d the rounded average character width and w the rounded width of
// widths[i] + 1 letters "X". The stops are in dialog units (four make one average character).
#pragma once

#include <QFont>
#include <QList>

namespace korvalen {

QList<int> TabStopDialogUnits(const QList<int> &widths, const QFont &font);
// Dialog units to pixels in that font.
double DialogUnitsToPixels(int units, const QFont &font);
// The same stops in pixels of that font.
QList<qreal> TabStopPixels(const QList<int> &widths, const QFont &font);

// Where a TAB that stands at x (pixels from the line's start) takes the text on, as a list box
// expands it: to the first stop beyond x, and past the last stop on at the last spacing. With
// no stops the TAB takes no room.
qreal NextTabStop(qreal x, const QList<qreal> &stops);

// A list view carries its stops (a QList<qreal> of pixels) in this property: SetTabStops sets
// it, the view's delegate draws by it.
inline constexpr char TabStopsProperty[] = "korvalenTabStops";

} // namespace korvalen
