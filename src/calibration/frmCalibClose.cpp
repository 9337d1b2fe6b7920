// frmCalib: the keyboard, the close request and the storing of a confirmed calibration.
#include "calibration/CalibWidgets.h"
#include "calibration/frmCalib.h"

#include "common/Helpers.h"
#include "settings/SettingsStore.h"
#include "widgets/WindowHelpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace korvalen {

bool frmCalib::HandleEntryKey(int x, QKeyEvent *event)
{
    const int key = event->key();
    // Esc belongs to cmdSys(1), whatever the box holds and whether a reading runs.
    if (key == Qt::Key_Escape)
        return false;
    // Keys that type nothing keep the prompt: the focus moves and the modifiers alone (Alt
    // alone starts an access key such as "Contin&ue").
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && !IsModifierKey(key) &&
        txtEntry_[x]->text().contains(QLatin1String("< Typ")))
        txtEntry_[x]->clear();
    if (IsEnter(event)) {
        if (view_ == View::Entry)
            cmdSysClicked(0);
        return true;
    }
    // The focus keys carry a character too, but they must still lead on to the reading while
    // it runs (the only way to it without a mouse).
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    return IsReading() && !event->text().isEmpty();
}

bool frmCalib::eventFilter(QObject *watched, QEvent *event)
{
    for (int x = 0; x < MaxCalibPoints; ++x) {
        if (watched != txtEntry_[x])
            continue;
        if (event->type() == QEvent::FocusIn && IsUserFocus(event))
            EntryGotFocus(x);
        else if (event->type() == QEvent::KeyPress)
            return HandleEntryKey(x, static_cast<QKeyEvent *>(event));
        return false;
    }
    if (watched == cboCalibPtrs_ && event->type() == QEvent::KeyPress &&
        IsEnter(static_cast<QKeyEvent *>(event))) {
        FocusEntry(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCalib::keyPressEvent(QKeyEvent *event)
{
    if (!PressDialogKey(event, cmdSys_[1], this))
        QDialog::keyPressEvent(event);
}

void frmCalib::reject()
{
    // Esc is cmdSys(1)'s key; the dialog closes only through "&Finish" and "C&ancel".
}

void frmCalib::RequestClose(bool cancel)
{
    if (cancel)
        cancelPressed_ = true;
    closeByButton_ = true;
    close();
}

void frmCalib::closeEvent(QCloseEvent *event)
{
    if (ended_) {
        event->accept();
        return;
    }
    // There is no close box; a close from the window system stores nothing, as "C&ancel".
    if (!closeByButton_)
        cancelPressed_ = true;
    closeByButton_ = false;
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    EndDialog();
    event->accept();
}

bool frmCalib::QueryUnload()
{
    if (cancelPressed_) {
        cancelPressed_ = false;
        return true;
    }
    if (IsReading())
        StopReading();
    if (view_ == View::Stored)
        return true;

    if (view_ == View::Entry) {
        for (int x = 0; x < chosenPoints_; ++x) {
            if (!TrimControlChars(txtEntry_[x]->text()).isEmpty() && pointRecorded_[x])
                continue;
            const int answer = state_.ShowMessage(
                QStringLiteral("The calibration process has not been achieved yet.\nWould you "
                               "like to quit the process?"),
                mb::YesNo + mb::Exclamation + mb::DefaultButton2);
            if (answer == mb::Yes)
                return true;
            FocusEntry(x);
            if (cmdSys_[0]->text() != calibcaption::Continue)
                cmdSys_[0]->setText(calibcaption::Read);
            return false;
        }
    }

    SortPoints(chosenPoints_, pointStandards_, pointReadings_);
    for (int x = 0; x < chosenPoints_; ++x) {
        txtEntry_[x]->setText(FormatGeneral(pointStandards_[x]));
        SetValueText(lblReading_[x], FormatGeneral(pointReadings_[x]));
    }

    if (view_ == View::Entry) {
        ShowSummary(View::Confirmation);
        return false;
    }
    // A calibration whose summary showed "Error" is never stored: it may hold a concentration
    // of 0 or below, and slopes that were not computed.
    if (pendingFailed_) {
        state_.ShowMessage(IncorrectCalibrationMessage, mb::Exclamation);
        return false;
    }
    StoreConfirmed();
    return true;
}

void frmCalib::StoreConfirmed()
{
    StoredCalibration calibration;
    calibration.Count = chosenPoints_;
    calibration.Standards = pointStandards_;
    calibration.Readings = pointReadings_;
    calibration.Slopes = pendingSlopes_;
    if (!linear_)
        calibration.Unit = shownUnit_;
    calibration.Date = FormatStamp(state_.Time.Now());
    korvalen::StoreCalibration(state_.Data.Calibrations[channel_], calibration);
    // The calibration is in the model either way; the user learns that the archive copy in
    // the settings file could not be written.
    if (state_.Settings) {
        if (const QString failed = state_.Settings->ArchiveChannel(state_.Data, channel_);
            !failed.isEmpty())
            state_.ShowMessage(failed, mb::Exclamation);
    }
    if (onStored_)
        onStored_(channel_);
}

void frmCalib::EndDialog()
{
    ended_ = true;
    EndCalibDialog(state_, busy_, *tmrRead_, mainWindow_, opener_);
}

} // namespace korvalen
