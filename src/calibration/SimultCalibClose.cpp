// SimultCalib: the keyboard and the close request that stores every chosen channel.
#include "calibration/CalibWidgets.h"
#include "calibration/SimultCalib.h"

#include "common/Helpers.h"
#include "settings/SettingsStore.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace korvalen {

bool SimultCalib::HandleBoxKey(int j, QKeyEvent *event)
{
    // Tab still moves on, so that the keyboard can leave a box that is not the current one,
    // and Esc still presses "&Clear".
    if (j != currentPoint_) {
        const int key = event->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape;
    }
    if (IsEnter(event)) {
        cmdSysClicked(1);
        return true;
    }
    return false;
}

bool SimultCalib::eventFilter(QObject *watched, QEvent *event)
{
    for (int j = 0; j < MaxCalibPoints; ++j) {
        if (watched != txtDat_[j])
            continue;
        if (event->type() == QEvent::FocusIn && IsUserFocus(event))
            BoxGotFocus(j);
        else if (event->type() == QEvent::KeyPress)
            return HandleBoxKey(j, static_cast<QKeyEvent *>(event));
        return false;
    }
    if (watched == cboUnits_ && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            QTimer::singleShot(0, this, [this] {
                if (dialogPage_ == 1 && !ended_)
                    FocusBox(currentPoint_);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SimultCalib::keyPressEvent(QKeyEvent *event)
{
    if (!PressDialogKey(event, cmdSys_[2], this))
        QDialog::keyPressEvent(event);
}

void SimultCalib::reject()
{
    // Esc is "&Clear"'s key; closing goes through the close request.
}

bool SimultCalib::PointComplete(int j) const
{
    if (!pointRecorded_[j])
        return false;
    // A channel ticked after the point was recorded has no reading of it.
    for (int i = 0; i < channelCount_; ++i) {
        if (selectedChannels_[i] && Cell(j, i)->text().isEmpty())
            return false;
    }
    return true;
}

void SimultCalib::closeEvent(QCloseEvent *event)
{
    if (ended_ || QueryUnload()) {
        if (!ended_)
            EndDialog();
        event->accept();
    } else {
        event->ignore();
    }
}

bool SimultCalib::QueryUnload()
{
    if (cancelPressed_) {
        cancelPressed_ = false;
        return true;
    }
    const int n = ChosenPoints();
    for (int j = 0; j < n; ++j) {
        if (PointComplete(j))
            continue;
        return state_.ShowMessage(NotCompletedQuestion,
                                  mb::YesNo + mb::Question + mb::DefaultButton2) == mb::Yes;
    }
    return StoreAll();
}

bool SimultCalib::StoreAll()
{
    const int n = ChosenPoints();
    const bool ph = PhMode();
    PointArray standards{};
    for (int j = 0; j < n; ++j)
        standards[j] = static_cast<float>(LeadingNumber(txtDat_[j]->text()));
    // The conversion takes the logarithm of every standard of an ion-selective calibration.
    if (!ph && !StandardsUsable(n, standards)) {
        state_.ShowMessage(IncorrectCalibrationMessage, mb::Exclamation);
        return false;
    }
    StopReading();
    const QString date = FormatStamp(state_.Time.Now());
    QList<int> stored;
    QString archiveFailure; // told once: every channel's archive goes into the same file
    for (int i = 0; i < channelCount_; ++i) {
        if (!selectedChannels_[i])
            continue;
        PointArray readings{};
        for (int j = 0; j < n; ++j)
            readings[j] = static_cast<float>(LeadingNumber(Cell(j, i)->text()));
        StoreCalibration(state_.Data.Calibrations[i],
                         SimultCalibration(n, standards, readings, ph, shownUnit_, date));
        if (state_.Settings) {
            const QString failed = state_.Settings->ArchiveChannel(state_.Data, i);
            if (archiveFailure.isEmpty())
                archiveFailure = failed;
        }
        stored.append(i);
    }
    if (!archiveFailure.isEmpty())
        state_.ShowMessage(archiveFailure, mb::Exclamation);
    if (onStored_) {
        for (const int i : stored)
            onStored_(i);
    }
    return true;
}

void SimultCalib::EndDialog()
{
    ended_ = true;
    EndCalibDialog(state_, busy_, *tmrRead_, mainWindow_, opener_);
}

} // namespace korvalen
