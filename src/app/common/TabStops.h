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

} // namespace korvalen
