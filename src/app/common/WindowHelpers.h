// Window placement and text helpers shared by the windows. Geometry in the program's own
// descriptions is in twips: 15 twips make one pixel at 96 dots per inch.
#pragma once

#include <QList>

class QWidget;

namespace korvalen {

constexpr int TwipsPerPixel = 15;
constexpr int Px(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}
constexpr int Twips(int pixels)
{
    return pixels * TwipsPerPixel;
}

// Centres a top-level window on its screen.
void CentreForm(QWidget *window);
// Centres a control horizontally on its parent's width, keeping its top.
void CentreInParent(QWidget *control);
// Keeps a window above all others, without moving or resizing it.
void SetTopmost(QWidget *window);
// Returns after at least that many milliseconds, handling pending events meanwhile (without a
// busy loop: the wait sleeps in the event loop).
void WaitMilliseconds(int milliseconds);
// Tab stops for a text box or a list box so that column i starts after the columns before it;
// widths[0] is unused, widths[1..n] are column widths in characters. Does nothing for other
// controls.
void SetTabStops(const QList<int> &widths, QWidget *control);

} // namespace korvalen
