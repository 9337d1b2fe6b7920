// SimultCalib: the channel choice, the point entry and the reading.
#include "calibration/SimultCalib.h"

#include "common/Helpers.h"
#include "widgets/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace korvalen {

namespace {

// The captions also carry state: cmdSysClicked compares the text of button 1 with RecordCaption to
// decide what a click does. Code that changes that button has to use these two constants.
const QString ReadCaption = QStringLiteral("&Read");
const QString RecordCaption = QStringLiteral("&Record");

} // namespace

// The running timer itself stands for a reading in progress, so there is no second flag to keep in
// step.
bool SimultCalib::IsReading() const
{
    return tmrRead_->isActive();
}

void SimultCalib::cmdSysClicked(int index)
{
    switch (index) {
    case 0:
        if (dialogPage_ == 0) {
            // The selection is counted only on the way forward. With fewer than two channels the
            // dialog stays on its first page.
            if (SelectedCount(selectedChannels_, channelCount_) < 2) {
                state_.ShowMessage(TwoChannelsNeededMessage, mb::Information);
                return;
            }
            dialogPage_ = 1;
            ShowDialogPage();
            FocusBox(currentPoint_);
        } else {
            // Going back ends a running reading first, which also returns button 1 to its Read
            // caption.
            StopReading();
            dialogPage_ = 0;
            ShowDialogPage();
        }
        break;
    case 1:
        if (cmdSys_[1]->text() == RecordCaption)
            RecordReading();
        else
            StartReading();
        break;
    case 2:
        ClearPoint();
        break;
    case 3:
        AverageNumber();
        break;
    case 5:
        close();
        break;
    case 6:
        // Set before close(), so that code run by the closing already finds the flag.
        cancelPressed_ = true;
        close();
        break;
    default:
        break;
    }
}

// The flag is stored before the comparison; DiffersFromSelection skips the channel itself, so this
// does not affect the answer. Unticking needs no check, since removing a channel cannot introduce
// a second type.
void SimultCalib::CheckClicked(int channel, bool checked)
{
    selectedChannels_[channel] = checked;
    if (!checked || !DiffersFromSelection(state_.Data, selectedChannels_, channel))
        return;
    if (!loadingForm_)
        state_.ShowMessage(DifferentElectrodeMessage, mb::Critical);
    // The box is unticked during loading too, only without the message. The flag set above is not
    // cleared here; that depends on the box reporting its change back to this handler.
    chkSimult_[channel]->setChecked(false);
}

void SimultCalib::PointCountChanged(int position)
{
    if (loadingForm_)
        return;
    // The list starts at two points, so position 3 means 5 points. A position of -1, which Qt
    // gives for an empty selection, is clamped to 2.
    const int n = std::clamp(position + 2, 2, MaxCalibPoints);
    PlaceButtons(dialogPage_ == 1);
    for (int j = 0; j < MaxCalibPoints; ++j) {
        const bool enabled = j < n;
        for (QWidget *w :
             {static_cast<QWidget *>(txtDat_[j]), static_cast<QWidget *>(lblTitle_[8 + j]),
              static_cast<QWidget *>(lblDat_[j]), static_cast<QWidget *>(lblDat_[6 + j])})
            w->setEnabled(enabled);
    }
    // Points that come back when the count is raised start afresh: their old readings may
    // belong to another set of channels or standards.
    for (int j = lastPointCount_; j < n; ++j) {
        // Lowering the count from 5 to 3 skips this loop but sets lastPointCount_ to 3; raising it
        // to 5 again then clears the rows with index 3 and 4.
        txtDat_[j]->clear();
        for (int i = 0; i < MaxChannels; ++i)
            SetValueText(Cell(j, i), QString());
        pointRecorded_[j] = false;
    }
    lastPointCount_ = n;
}

void SimultCalib::UnitChanged(int position)
{
    // A position other than UnitMolPerLitre counts as ppm. Comparing with shownUnit_ keeps the
    // same choice from converting the boxes twice.
    const int unit = position == UnitMolPerLitre ? UnitMolPerLitre : UnitPpm;
    if (loadingForm_ || unit == shownUnit_)
        return;
    shownUnit_ = unit;
    // One standard serves all the chosen channels, so the first selected one supplies the molar
    // mass. It stays 0 when none is selected.
    float molarMass = 0.0f;
    for (int i = 0; i < channelCount_; ++i) {
        if (selectedChannels_[i]) {
            molarMass = state_.Data.Electrodes[i].MolarMass;
            break;
        }
    }
    // Text that does not read as a number is left as typed. Boxes beyond the chosen count are not
    // converted, because PointCountChanged empties them when they return.
    for (int j = 0; j < ChosenPoints(); ++j) {
        float v = 0.0f;
        if (ReadSingleValue(txtDat_[j]->text(), v))
            txtDat_[j]->setText(FormatMolPerLitre(ConvertConcentration(v, unit, molarMass)));
    }
    const QString label =
        unit == UnitMolPerLitre ? QStringLiteral("mol/l:") : QStringLiteral("ppm:");
    for (int j = 0; j < MaxCalibPoints; ++j)
        lblDat_[j]->setText(label);
    FocusBox(currentPoint_);
}

void SimultCalib::StartReading()
{
    float standard = 0.0f;
    // The number is parsed only to refuse an empty or unreadable box; the value is not kept, and
    // the text in the box remains the source.
    if (!ReadSingleValue(txtDat_[currentPoint_]->text(), standard)) {
        state_.ShowMessage(ManualEntryMessage, mb::Information);
        FocusBox(currentPoint_);
        return;
    }
    cmdSys_[1]->setText(RecordCaption);
    StartCalibReading(state_, busy_, *tmrRead_);
}

void SimultCalib::ReadTick()
{
    // A tick that arrives while an earlier one is still running, or after the dialog has ended, is
    // dropped.
    if (inTick_ || ended_)
        return;
    const QScopedValueRollback<bool> guard(inTick_, true);
    const QPointer<SimultCalib> self(this);
    state_.Averaging.AcquireAveraged(averagedValues_);
    if (!self || ended_ || !state_.Averaging.AveragingReady || !state_.Averaging.ReadingActive)
        return;
    busy_.Restore();
    if (state_.Averaging.SourceStatus == 0) {
        // Stopped first: the message box runs its own event loop, and ticks must not pile up.
        StopReading();
        state_.ShowMessage(ConnectionProblemMessage, mb::Exclamation);
        ClearPoint();
        return;
    }
    // The timer goes on running, so the cells follow the newest average until RecordReading stops
    // it.
    for (int i = 0; i < channelCount_; ++i) {
        if (selectedChannels_[i])
            SetValueText(Cell(currentPoint_, i), FormatMilliVolts(averagedValues_[i]));
    }
}

// No value is copied here: the texts left in the cells by the last tick are the recorded reading.
// A click before the first average is ready is ignored.
void SimultCalib::RecordReading()
{
    if (busy_.Showing() || !state_.Averaging.AveragingReady)
        return;
    // Must come before FocusBox, because BoxGotFocus refuses to change the point while the timer
    // runs.
    StopReading();
    pointRecorded_[currentPoint_] = true;
    // With 3 points, recording index 0 or 1 moves on to the next box; index 2 drops the highlight
    // and puts the focus on the button that closes the dialog.
    if (currentPoint_ < ChosenPoints() - 1) {
        FocusBox(currentPoint_ + 1);
    } else {
        SetBoxColour(txtDat_[currentPoint_], false);
        cmdSys_[5]->setFocus();
    }
}

// Empties the current point's cells for every channel, selected or not, but leaves the typed
// standard in place.
void SimultCalib::ClearPoint()
{
    StopReading();
    for (int i = 0; i < channelCount_; ++i)
        SetValueText(Cell(currentPoint_, i), QString());
    pointRecorded_[currentPoint_] = false;
}

void SimultCalib::StopReading()
{
    StopCalibReading(state_, busy_, *tmrRead_);
    cmdSys_[1]->setText(ReadCaption);
}

void SimultCalib::AverageNumber()
{
    if (busy_.Showing())
        return;
    const auto answer =
        state_.Messages.Prompt(AverageNumberPrompt, ProgramTitle, setupAveragingText_);
    // A prompt without an answer and an empty answer are treated alike: the old number stays.
    const QString text = answer ? TrimControlChars(*answer) : QString();
    if (text.isEmpty())
        return;
    // The leading number, rounded; the averaging needs at least one sample, as on the set-up
    // page.
    const int16_t value = RoundToInt16(LeadingNumber(text));
    // An input of 0.4 rounds to 0 and is refused here.
    if (value < 1) {
        state_.ShowMessage(InputNotCorrectMessage, mb::Exclamation);
        return;
    }
    state_.Data.Hardware.CalibAveragingNumber = value;
    // A reading under way starts its average again with the new count, and the busy display
    // returns until ReadTick has a result.
    if (IsReading()) {
        busy_.Show();
        state_.Averaging.Reset(state_.Data.Hardware.CalibAveragingNumber);
    }
}

// The current point is fixed during a reading, so that ReadTick keeps writing to the row in which
// the reading began.
void SimultCalib::BoxGotFocus(int j)
{
    if (IsReading())
        return;
    if (j == currentPoint_ && txtDat_[j]->text().isEmpty())
        return;
    // The old box loses its colour before the new one gains it, so the highlight survives when
    // both are the same box.
    SetBoxColour(txtDat_[currentPoint_], false);
    SetBoxColour(txtDat_[j], true);
    currentPoint_ = j;
}

void SimultCalib::FocusBox(int j)
{
    // The focus event does not come while the window is inactive, so the box is made current
    // here as well; a second run on the event changes nothing.
    txtDat_[j]->setFocus(Qt::OtherFocusReason);
    BoxGotFocus(j);
}

} // namespace korvalen
