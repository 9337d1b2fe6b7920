// Where the main window opens: at its stored position, unless that position would leave it
// out of sight (a monitor that is no longer attached, a damaged settings file).
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvalen {

// `wanted` when a grip of the window (50 × 30 pixels of it) lies on one of `screens`; else
// the top-left corner of the first screen.
QPoint PlaceOnScreen(const QPoint &wanted, const QSize &size, const QList<QRect> &screens);

} // namespace korvalen
