// Pieces the two calibration dialogs share: their font and colours, placement in twips, the
// etched rules, the busy pointer and the help file.
#pragma once

#include "calibration/CalibrationParts.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include <functional>

class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;
class QWidget;

class QTimer;

namespace korvalen {

class MessageSeam;

inline const QColor DialogGrey = QColor(0xC0, 0xC0, 0xC0);
inline const QColor BoxWhite = QColor(0xFF, 0xFF, 0xFF);

// 8.25 pt in the family closest to the dialogs' design.
QFont CalibFont();

// Geometry in twips (15 per pixel).
void PlaceTwips(QWidget *widget, int x, int y, int width, int height);

// The light grey background of a dialog and its controls.
void PaintDialogGrey(QWidget *dialog);
// A standard box white (the current point) or light grey.
void SetBoxColour(QLineEdit *box, bool current);
bool BoxIsWhite(const QLineEdit *box);
// A white label with a border that shows a reading.
void MakeReadingCell(QLabel *label);

// An etched rule: a grey line with a white one 15 twips (one pixel) below it.
class EtchedRule final : public QFrame
{
public:
    explicit EtchedRule(QWidget *parent);
    // Left, top (the grey line) and right end, in twips.
    void PlaceRule(int left, int top, int right);
};

// The busy pointer shown while the averaging ring fills; balanced whatever the path.
class BusyPointer
{
public:
    BusyPointer() = default;
    ~BusyPointer() { Restore(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
    void Show();
    void Restore();
    bool Showing() const { return showing_; }

private:
    bool showing_ = false;
};

// The reading both calibration dialogs drive. Start: the averaging at the set-up's calibration
// count (at least one sample per slot, whatever the set-up page saved), the busy pointer until
// the averages fill, the read timer at the source's pace. Stop: the timer, the averaging and the
// busy pointer. The dialog's end stops it for good and gives the main window back, with the
// focus where it was when the dialog opened.
void StartCalibReading(const CalibrationParts &state, BusyPointer &busy, QTimer &timer);
void StopCalibReading(const CalibrationParts &state, BusyPointer &busy, QTimer &timer);
void EndCalibDialog(const CalibrationParts &state, BusyPointer &busy, QTimer &timer,
                    QWidget *mainWindow, QWidget *opener);

// The focus coming back with the window (or from a list's popup) is not the user moving to
// another box, and must not stop a reading.
bool IsUserFocus(const QEvent *event);
bool IsEnter(const QKeyEvent *event);
// The dialogs' keys: Esc presses `escapeButton` (when it is shown and enabled) and Enter the
// button that has the focus, since the dialogs have no default button. True when handled.
bool PressDialogKey(QKeyEvent *event, QPushButton *escapeButton, QWidget *dialog);

// How a help file is handed to the desktop's viewer; tests put their own in its place.
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener DesktopUrlOpener();

// Opens a help file of the program folder in the platform's text viewer, without waiting. A
// missing file or viewer is told with a message; the program carries on.
void OpenHelpFile(const QString &fileName, MessageSeam &messages, const UrlOpener &opener);

} // namespace korvalen
