/*
 * Gives the calibration dialogs a look that does not follow the desktop theme, and runs the parts
 * of a reading they have in common. A reading is started, stopped and ended through the same
 * averaging, busy pointer and timer, which the caller passes in each time. The key and focus
 * helpers only interpret events; the dialogs decide when to call them.
 */
#include "calibration/CalibWidgets.h"
#include <QFocusEvent>
#include <QKeyEvent>

#include "common/Helpers.h"
#include "common/Seams.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace korvalen {

QFont CalibFont()
{
    QFont font = QApplication::font();
    // Qt tries the families in this order and uses a later one when an earlier one is not
    // installed.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Helvetica")});
    font.setPointSizeF(8.25);
    font.setBold(false);
    return font;
}

void PlaceTwips(QWidget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(Px(x), Px(y), Px(width), Px(height));
}

void PaintDialogGrey(QWidget *dialog)
{
    // The grey is the dialog's own, whatever the desktop's theme: every colour drawn on it is
    // fixed with it, or a dark theme's white text would stand on the light grey.
    QPalette palette(DialogGrey); // black text, white boxes, grey buttons and window
    // Disabled is left out here because its text colours are set separately below.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, QColor(96, 96, 96));
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, Qt::black);
    }
    // The toolkit's own greyed text is too light to read on this background.
    const QColor greyed(128, 128, 128);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, greyed);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
}

void SetBoxColour(QLineEdit *box, bool current)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, current ? BoxWhite : DialogGrey);
    box->setPalette(palette);
}

bool BoxIsWhite(const QLineEdit *box)
{
    // The palette itself holds the mark of the current box, so this stays right only while the
    // Base colour is changed through SetBoxColour.
    return box->palette().color(QPalette::Base) == BoxWhite;
}

void MakeReadingCell(QLabel *label)
{
    // A label does not paint its own background by default; without this the white would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, BoxWhite);
    label->setPalette(palette);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(3);
}

EtchedRule::EtchedRule(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::HLine | QFrame::Sunken);
    setLineWidth(1);
    // A sunken line is drawn with the palette's Dark colour above its Light one, so fixing both
    // keeps the rule grey over white under any theme.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    setPalette(palette);
}

void EtchedRule::PlaceRule(int left, int top, int right)
{
    // The width is the difference of the rounded ends, so rules with the same right end stop at
    // the same pixel. From 100 to 1010 twips that is 67 - 7 = 60 pixels; rounding the length of
    // 910 by itself would give 61 and end one pixel too far.
    setGeometry(Px(left), Px(top), Px(right) - Px(left), 2);
}

void BusyPointer::Show()
{
    // Qt stacks override cursors, so a second push would need a second restore. The flag keeps it
    // to one push for this object.
    if (showing_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showing_ = true;
}

void BusyPointer::Restore()
{
    if (!showing_)
        return;
    QApplication::restoreOverrideCursor();
    showing_ = false;
}

void StartCalibReading(const CalibrationParts &state, BusyPointer &busy, QTimer &timer)
{
    // A saved count of 0 or less is raised to 1. The averaging is reset before the timer starts,
    // so the first tick already works with the new count.
    state.Averaging.Reset(std::max<int16_t>(state.Data.Hardware.CalibAveragingNumber, 1));
    busy.Show();
    // Milliseconds between reads: slow for simulated values, fast otherwise.
    timer.setInterval(state.Config.SimulationMode ? 1500 : 50);
    timer.start();
}

void StopCalibReading(const CalibrationParts &state, BusyPointer &busy, QTimer &timer)
{
    timer.stop();
    state.Averaging.Stop();
    busy.Restore();
}

void EndCalibDialog(const CalibrationParts &state, BusyPointer &busy, QTimer &timer,
                    QWidget *mainWindow, QWidget *opener)
{
    StopCalibReading(state, busy, timer);
    // The main window is enabled before the focus is set, because a widget inside a disabled
    // window cannot take the focus.
    if (mainWindow)
        mainWindow->setEnabled(true);
    if (opener)
        opener->setFocus(Qt::OtherFocusReason);
}

UrlOpener DesktopUrlOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void OpenHelpFile(const QString &fileName, MessageSeam &messages, const UrlOpener &opener)
{
    const QString path = AppFilePath(fileName);
    if (!FileExists(path)) {
        ShowMessage(
            messages,
            QStringLiteral("The help file %1 cannot be found.").arg(QDir::toNativeSeparators(path)),
            mb::Exclamation);
        return;
    }
    // An empty opener counts as a missing viewer; testing it first also avoids calling an empty
    // std::function, which would throw.
    if (!opener || !opener(QUrl::fromLocalFile(path))) {
        ShowMessage(messages,
                    QStringLiteral("No program is available to show the help file %1.")
                        .arg(QDir::toNativeSeparators(path)),
                    mb::Exclamation);
    }
}

// The event must be a focus event, since the cast is unchecked; callers have to look at its type
// first.
bool IsUserFocus(const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool IsEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool PressDialogKey(QKeyEvent *event, QPushButton *escapeButton, QWidget *dialog)
{
    if (event->key() == Qt::Key_Escape) {
        if (escapeButton->isVisibleTo(dialog) && escapeButton->isEnabled())
            escapeButton->click();
        // Esc is used up even when the button is hidden or disabled, so that QDialog's own
        // handling, which rejects the dialog, need not see it.
        event->accept();
        return true;
    }
    if (IsEnter(event)) {
        // When something other than a push button has the focus, the cast gives null and Enter
        // does nothing, but it still counts as handled.
        if (auto *button = qobject_cast<QPushButton *>(dialog->focusWidget()))
            button->click();
        event->accept();
        return true;
    }
    return false;
}

} // namespace korvalen
