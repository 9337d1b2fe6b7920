// frmCalib: the point entry and the reading.
#include "calibration/frmCalib.h"

#include "common/Helpers.h"
#include "widgets/WindowHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace korvalen {

namespace {

// Both texts must keep "< Type", because UnitChanged and HandleEntryKey tell an untouched prompt
// from typed text by it.
QString UnitPrompt(int unit)
{
    return unit == UnitMolPerLitre ? QStringLiteral("< Type mol/l here >")
                                   : QStringLiteral("< Type ppm here >");
}

} // namespace

bool frmCalib::IsReading() const
{
    return tmrRead_->isActive();
}

void frmCalib::cmdSysClicked(int index)
{
    switch (index) {
    case 0:
        if (cmdSys_[0]->text() == calibcaption::Continue) {
            ShowSummary(View::Entry);
            FocusEntry(0);
        } else if (cmdSys_[0]->text() == calibcaption::Record) {
            RecordReading();
        } else {
            StartReading();
        }
        break;
    case 1:
        if (view_ == View::Entry)
            ClearPoint();
        else if (view_ == View::Confirmation)
            ShowSummary(View::Entry);
        else
            PrintSummary();
        break;
    case 2:
        OpenHelpFile(QStringLiteral("CalibHlp.txt"), state_.Messages, urlOpener_);
        break;
    case 3:
        // With false the close goes through QueryUnload's checks, which may refuse it; with true
        // it skips them and stores nothing.
        RequestClose(false);
        break;
    case 4:
        RequestClose(true);
        break;
    default:
        break;
    }
}

void frmCalib::PointCountChanged(int position)
{
    // The list starts at two points, so position 0 gives 2 and position 3 gives 5; a position of
    // -1 would give 1 and is raised to 2.
    const int n = std::clamp(position + 2, 2, MaxCalibPoints);
    if (!loadingForm_ && n == chosenPoints_)
        return;
    // Going from 5 points to 3 empties indexes 3 and 4, so that raising the count again does not
    // bring them back as recorded.
    for (int x = n; x < MaxCalibPoints; ++x) {
        if (IsReading())
            StopReading();
        txtEntry_[x]->clear();
        SetValueText(lblReading_[x], QString());
        pointRecorded_[x] = false;
    }
    chosenPoints_ = n;
    ShowPointRows();
    LayoutForPointCount();
    if (!loadingForm_ && !busy_.Showing())
        FocusEntry(0);
}

void frmCalib::ShowPointRows()
{
    // The summary views cover the boxes; hidden, they can neither hold the focus nor be heard
    // by a screen reader behind the page.
    const bool entry = view_ == View::Entry;
    for (int x = 0; x < MaxCalibPoints; ++x) {
        const bool shown = x < chosenPoints_;
        lblTitle_[7 + x]->setVisible(shown);
        txtEntry_[x]->setVisible(shown && entry);
        lblReading_[x]->setVisible(shown && entry);
    }
}

void frmCalib::UnitChanged(int position)
{
    const int unit = position == UnitMolPerLitre ? UnitMolPerLitre : UnitPpm;
    if (!loadingForm_ && unit == shownUnit_)
        return;
    shownUnit_ = unit;
    if (loadingForm_ || txtEntry_[0]->text().contains(QLatin1String("< Type"))) {
        txtEntry_[0]->setText(UnitPrompt(unit));
        return;
    }
    // The return for an unchanged unit ensures that the values are still in the other unit here;
    // otherwise they would be converted twice.
    const float molarMass = state_.Data.Electrodes[channel_].MolarMass;
    for (int x = 0; x < chosenPoints_; ++x) {
        // Standards already taken follow the unit, so recorded points stay consistent.
        pointStandards_[x] = ConvertConcentration(pointStandards_[x], unit, molarMass);
        if (txtEntry_[x]->text().isEmpty())
            continue;
        const auto v = static_cast<float>(LeadingNumber(txtEntry_[x]->text()));
        txtEntry_[x]->setText(FormatMolPerLitre(ConvertConcentration(v, unit, molarMass)));
    }
}

void frmCalib::StartReading()
{
    float standard = 0.0f;
    if (!ReadSingleValue(txtEntry_[currentPoint_]->text(), standard)) {
        state_.ShowMessage(InputNotCorrectMessage, mb::Exclamation);
        return;
    }
    pointStandards_[currentPoint_] = standard;
    // A point being read again counts as unrecorded until RecordReading, so that QueryUnload
    // notices a reading that was broken off.
    pointRecorded_[currentPoint_] = false;
    cmdSys_[0]->setText(calibcaption::Record);
    SetValueText(lblReading_[currentPoint_], QStringLiteral("0.0"));
    StartCalibReading(state_, busy_, *tmrRead_);
}

void frmCalib::ReadTick()
{
    // A tick fired while an earlier one waits in the averaging's event handling.
    if (inTick_ || ended_)
        return;
    const QScopedValueRollback<bool> guard(inTick_, true);
    const QPointer<frmCalib> self(this);
    state_.Averaging.AcquireAveraged(averagedValues_);
    // Until an average is ready the tick leaves the label and the busy pointer as they are.
    if (!self || ended_ || !state_.Averaging.AveragingReady)
        return;
    busy_.Restore();
    if (state_.Averaging.SourceStatus == 0) {
        // Stopped first: the message box runs its own event loop, and ticks must not pile up.
        StopReading();
        state_.ShowMessage(ConnectionProblemMessage, mb::Exclamation);
        ClearPoint();
        return;
    }
    // StopReading may have run during the acquisition and set "&Read"; the late average must then
    // not overwrite the label.
    if (cmdSys_[0]->text() != calibcaption::Read)
        SetValueText(lblReading_[currentPoint_], FormatMilliVolts(averagedValues_[channel_]));
}

void frmCalib::RecordReading()
{
    if (lblReading_[currentPoint_]->text().isEmpty() || !state_.Averaging.AveragingReady)
        return;
    // Stopped first, so that no later tick replaces the recorded value in the label; the caption
    // also returns to "&Read" for the next point.
    StopReading();
    float reading = 0.0f;
    // The value is taken back from the label's text, so the stored reading carries the same
    // rounding the user saw.
    ReadSingleValue(lblReading_[currentPoint_]->text(), reading);
    pointReadings_[currentPoint_] = reading;
    pointRecorded_[currentPoint_] = true;
    // With three points, 0 and 1 lead on to the next box; after 2 the focus goes to the button
    // that requests the close.
    if (currentPoint_ < chosenPoints_ - 1) {
        FocusEntry(currentPoint_ + 1);
    } else {
        cmdSys_[3]->setFocus();
        // This also clears boxHighlighted_, so that a later ClearPoint does not wipe the last
        // recorded point.
        HighlightNone();
    }
}

void frmCalib::ClearPoint()
{
    if (boxHighlighted_) {
        SetValueText(lblReading_[currentPoint_], QString());
        pointRecorded_[currentPoint_] = false;
    }
    StopReading();
}

void frmCalib::StopReading()
{
    StopCalibReading(state_, busy_, *tmrRead_);
    // QueryUnload can call this in a summary view, where "&Read" on the button would make its next
    // press start a reading.
    if (view_ == View::Entry)
        cmdSys_[0]->setText(calibcaption::Read);
}

void frmCalib::EntryGotFocus(int x)
{
    // currentPoint_ may change below, and a reading left running would then write its values into
    // another point's label.
    if (IsReading())
        StopReading();
    if (x >= chosenPoints_) {
        HighlightNone();
        return;
    }
    for (int i = 0; i < chosenPoints_; ++i)
        SetBoxColour(txtEntry_[i], i == x);
    currentPoint_ = x;
    boxHighlighted_ = true;
}

void frmCalib::FocusEntry(int x)
{
    // The focus event does not come while the window is inactive, so the box is made current
    // here as well; a second run on the event changes nothing.
    txtEntry_[x]->setFocus(Qt::OtherFocusReason);
    EntryGotFocus(x);
}

void frmCalib::HighlightNone()
{
    for (QLineEdit *box : txtEntry_)
        SetBoxColour(box, false);
    boxHighlighted_ = false;
}

} // namespace korvalen
