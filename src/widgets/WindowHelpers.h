// Window placement and text helpers shared by the windows. Geometry in the program's own
// descriptions is in twips: 15 twips make one pixel at 96 dots per inch.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QSize>

class QLabel;
class QString;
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

// Labels that show a changing value (a reading, a count, a date, a device). Screen readers speak
// a label's accessible name (and, for the focused control, every change of it), never its
// description, so a value label's name is its caption followed by the value it shows: "mV
// channel 1: 72.8", or the caption alone while it shows nothing. Give the caption once with
// MakeValueLabel and change the text only through SetValueText, never with setText.
//
// The label shows plain text from then on: a value typed by the user ("<b>7") stays as typed.
void MakeValueLabel(QLabel *label, const QString &caption);
// Shows `text` and renews the name, only when the value heard changed: a read tick that shows
// the same value again sends assistive technology nothing. When `text` is the value shortened
// to fit the label, `fullValue` is the whole value, which a screen reader then hears in its
// place.
void SetValueText(QLabel *label, const QString &text, const QString &fullValue = {});
// The name a value label with that caption has while it shows `value`.
QString ValueName(const QString &caption, const QString &value);

// Contrast of two colours as the usual accessibility guidelines measure it (1 to 21).
double ContrastRatio(const QColor &a, const QColor &b);
// `wanted` where it reaches `minimum` against `background`; otherwise the same hue made lighter
// (on a dark background) or darker (on a light one) until it reaches a margin above it (7:1
// for the usual 4.5:1).
QColor ReadableOn(const QColor &wanted, const QColor &background, double minimum = 4.5);

// Shift, Ctrl, Alt, AltGr, Meta, Super or Caps Lock: pressed alone they type nothing (Alt
// alone starts an access key), so they never clear a box's typing prompt.
bool IsModifierKey(int key);

// A main window of fixed outer size, frame included, as the program's big windows are:
// minimise but no maximise, an 11-pixel font (the size is in pixels, so is the text), and
// whatever frame the window manager adds comes off the client area. Owned by the window.
class FixedOuterSize final : public QObject
{
public:
    FixedOuterSize(QWidget *window, QSize outer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Apply();

    QWidget *window_;
    QSize outer_;
    QSize client_;
};

} // namespace korvalen
