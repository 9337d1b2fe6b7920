/*
 * Compares the wanted window rectangle with each screen in turn; one sufficient overlap is enough
 * to keep it.
 */
#include "mainwindow/WindowPlace.h"

namespace korvalen {

QPoint PlaceOnScreen(const QPoint &wanted, const QSize &size, const QList<QRect> &screens)
{
    // Without this exit, first() below would be called on an empty list.
    if (screens.isEmpty())
        return wanted;
    const QRect window(wanted, size);
    for (const QRect &screen : screens) {
        const QRect seen = window.intersected(screen);
        if (seen.width() >= 50 && seen.height() >= 30)
            return wanted;
    }
    return screens.first().topLeft();
}

} // namespace korvalen
