#include "mainwindow/AcquisitionPage.h"

#include "common/FlagGuard.h"

#include "common/Helpers.h"
#include "signal/Conversion.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace korvalen {

namespace {

constexpr int ReadIntervalMs = 200;
constexpr int SimulatedReadIntervalMs = 1500;

} // namespace

AcquisitionPage::AcquisitionPage(AcquisitionParts parts, QWidget *parent)
    : QWidget(parent)
    , state_(parts)
    , recorder_(parts, [this] { StopReadingAfterError(); })
{
    setObjectName(QStringLiteral("picpage1"));
    // Heard when the focus comes onto the page, so that the user knows where it is.
    setAccessibleName(QStringLiteral("Data Acquisition"));
    BuildControls();
    tmrRead_ = new QTimer(this);
    tmrRead_->setObjectName(QStringLiteral("tmrRead"));
    tmrRead_->setInterval(ReadInterval());
    connect(tmrRead_, &QTimer::timeout, this, &AcquisitionPage::ReadTick);
    resize(sizeHint());
}

AcquisitionPage::~AcquisitionPage()
{
    SetBusy(false); // the override cursor is application-wide
}

int AcquisitionPage::ReadInterval() const
{
    return state_.Config.SimulationMode ? SimulatedReadIntervalMs : ReadIntervalMs;
}

void AcquisitionPage::Enter(const std::array<int, MaxChannels> &typePositions)
{
    shown_ = true;
    positions_ = typePositions;
    SetValueText(lblRec_, QStringLiteral("0"));
    txtComment_->clear();
    txtInfo_[0]->setText(state_.Data.Project.ProjectName);
    txtInfo_[1]->setText(state_.Data.Project.Analyst);
    txtInfo_[0]->setCursorPosition(0);
    txtInfo_[1]->setCursorPosition(0);

    table_ = EntryTable(state_.Data, state_.Config.ChannelCount, positions_);
    shownInputs_.fill(std::nullopt);
    for (int c = 0; c < state_.Config.ChannelCount; ++c)
        ShowColumn(c);
    readingKeys_->Reset();

    SetReading(true);
    Q_EMIT ButtonsChanged();
}

void AcquisitionPage::Leave()
{
    SetReading(false);
    recorder_.EndVisit();
    shown_ = false;
    stoppedByConnection_ = false;
    txtTimer_->setEnabled(true);
    Q_EMIT ButtonsChanged();
}

void AcquisitionPage::SetBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool AcquisitionPage::IsBusy() const
{
    return busy_;
}

void AcquisitionPage::SetHeadingRed(bool red)
{
    headingRed_ = red;
    ShowHeadingColour();
}

void AcquisitionPage::SetReading(bool on)
{
    if (on) {
        stoppedByConnection_ = false;
        reading_ = true;
        state_.Averaging.Reset(state_.Data.Hardware.MeasureAveragingNumber);
        SetBusy(true); // until the next tick has filled the ring
        SetHeadingRed(true);
        tmrRead_->setInterval(ReadInterval());
        tmrRead_->start();
    } else {
        reading_ = false;
        state_.Averaging.Stop();
        SetBusy(false);
        tmrRead_->stop();
        SetHeadingRed(false);
        Q_EMIT ButtonsChanged();
    }
}

void AcquisitionPage::StopReadingAfterError()
{
    stoppedByConnection_ = false;
    SetReading(false);
}

void AcquisitionPage::StopAfterError()
{
    recorder_.StopAutoRecording();
    StopReadingAfterError();
}

void AcquisitionPage::ReadTick()
{
    // The averaging handles pending events between samples; a tick that fires meanwhile
    // has nothing to add to the one still running.
    if (inTick_)
        return;
    bool connectionLost = false;
    {
        const FlagGuard guard(inTick_);
        connectionLost = ReadOnce();
    }
    ShowHeadingColour();
    // Shown after the tick has ended: the box may stay open for hours on an unattended run,
    // and when the instrument comes back meanwhile the ticks must show fresh readings again.
    if (connectionLost)
        state_.ShowMessage(QStringLiteral("There are some problem on connection.") +
                               QLatin1Char('\n') +
                               QStringLiteral("Click on button Start to start reading again."),
                           mb::Exclamation);
}

bool AcquisitionPage::ReadOnce()
{
    headingRed_ = !headingRed_;
    Averager &averaging = state_.Averaging;
    averaging.AcquireAveraged(averaged_);
    if (busy_ && averaging.AveragingReady)
        SetBusy(false);
    if (!reading_ || !averaging.ReadingActive || !averaging.AveragingReady)
        return false;

    if (averaging.SourceStatus == 0) {
        // Stopped first: the message box's event loop must not run further ticks.
        SetReading(false);
        stoppedByConnection_ = true;
        return true;
    }

    ConvertSlots(state_.Data, table_.Active, averaged_, converted_);
    for (int c = 0; c < state_.Config.ChannelCount; ++c) {
        if (!averaging.ReadingActive)
            break; // stopped meanwhile: the rest of the grid stays as it is
        if (!table_.Active[c])
            continue;
        // A steady reading gives the same texts tick after tick: nothing to format or set.
        const ChannelInputs inputs = InputsOf(state_.Data, c, positions_[c], averaged_, converted_);
        if (shownInputs_[c] == inputs)
            continue;
        shownInputs_[c] = inputs;
        ShowChannelReading(table_.Columns[c], inputs);
        for (EntryRow row : ValueRows)
            ShowEntry(row, c);
    }
    return false;
}

void AcquisitionPage::ShowColumn(int channel)
{
    for (EntryRow row : AllEntryRows)
        ShowEntry(row, channel);
}

void AcquisitionPage::ShowEntry(EntryRow row, int channel)
{
    const ChannelColumn &column = table_.Columns[channel];
    const auto index = static_cast<size_t>(EntryIndex(row, channel));
    QLabel *label = entries_[index];
    SetValueText(label, column.Text(row));
    // The colour last set is remembered, so that a tick does not ask each label for its
    // palette (which looks up the window's active state every time).
    const TextColour colour = column.Colour(row);
    if (shownColours_[index] == colour)
        return;
    shownColours_[index] = colour;
    // The documented colour where it reads on the desktop's background, a lighter or darker
    // one where it does not (a dark theme); the label paints that same background, so the
    // pair never comes half from the theme.
    const QColor background = palette().color(QPalette::Window);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, ShownColour(ToQColor(colour)));
    label->setPalette(colours);
}

QColor AcquisitionPage::ShownColour(const QColor &documented) const
{
    // Black is the page's plain text: where it does not read, the desktop's own text colour.
    const QColor background = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    if (documented == QColor(Qt::black) && ContrastRatio(documented, background) < 4.5 &&
        ContrastRatio(text, background) >= 4.5)
        return text;
    return ReadableOn(documented, background);
}

void AcquisitionPage::ShowRecordCount()
{
    SetValueText(lblRec_, QString::number(recorder_.RecordCount));
}

void AcquisitionPage::AnnounceRecordCount()
{
    ShowRecordCount();
    if (QApplication::focusWidget() != lblRec_) // the label itself speaks its new name
        Announce(this, lblRec_->accessibleName());
}

void AcquisitionPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        // Another desktop theme: every colour is chosen again against its background.
        shownColours_.fill(std::nullopt);
        for (int c = 0; c < MaxChannels; ++c)
            ShowColumn(c);
        ShowHeadingColour();
    }
    QWidget::changeEvent(event);
}

void AcquisitionPage::OnRecordModeChanged(int index)
{
    if (index < 0 || !recorder_.SetMode(static_cast<RecordMode>(index))) {
        PlaceModeList();
        return;
    }
    PlaceModeList();
    if (recorder_.Mode == RecordMode::Automatic) {
        txtTimer_->setEnabled(true);
        txtTimer_->setFocus();
    }
    Q_EMIT ButtonsChanged();
}

void AcquisitionPage::RecordClicked()
{
    if (busy_)
        return; // the ring is filling: there is nothing new to record yet

    if (recorder_.AutoRecording) {
        recorder_.Stop();
        tmrRead_->setInterval(ReadInterval());
        txtTimer_->setEnabled(true);
        Q_EMIT ButtonsChanged();
        return;
    }

    const QString fileBefore = recorder_.SessionFileName;
    const RecordOutcome outcome =
        recorder_.Record(txtTimer_->text(), txtComment_->text(), GridTexts(table_), reading_);
    if (!recorder_.SessionFileName.isEmpty() && recorder_.SessionFileName != fileBefore)
        Q_EMIT CaptionFileChanged(recorder_.SessionFileName);

    switch (outcome) {
    case RecordOutcome::PeriodRefused:
        txtTimer_->setFocus();
        return;
    case RecordOutcome::NoReading:
    case RecordOutcome::Cancelled:
        return;
    case RecordOutcome::Failed:
        ShowRecordCount();
        Q_EMIT ButtonsChanged();
        return;
    case RecordOutcome::Stored:
        break;
    }
    AnnounceRecordCount();
    if (recorder_.AutoRecording)
        txtTimer_->setEnabled(false);
    txtComment_->clear();
    Q_EMIT ButtonsChanged();
}

void AcquisitionPage::ClockTick()
{
    const TickOutcome outcome =
        recorder_.ClockTick(txtComment_->text(), GridTexts(table_), reading_);
    if (outcome == TickOutcome::Stored) {
        AnnounceRecordCount();
        txtComment_->clear();
    } else if (outcome == TickOutcome::Failed) {
        Q_EMIT ButtonsChanged();
    }
}

void AcquisitionPage::AverageNumberClicked(const QString &setupBoxText)
{
    if (busy_)
        return;
    const std::optional<QString> answer =
        state_.Messages.Prompt(QStringLiteral("Input new averaging number for the measuring."),
                               ProgramTitle, TrimControlChars(setupBoxText));
    if (!answer)
        return;
    const QString text = TrimControlChars(*answer);
    if (text.isEmpty())
        return;
    int16_t number = 0;
    if (!ReadIntegerText(text, number) || number < 1) {
        state_.ShowMessage(QStringLiteral("Input not correct."), mb::Exclamation);
        return;
    }
    state_.Data.Hardware.MeasureAveragingNumber = number;
    if (reading_) {
        // The ring refills on the next tick; records and views wait for it.
        SetBusy(true);
        state_.Averaging.Reset(number);
    }
    Q_EMIT MeasureAveragingChanged(text);
}

void AcquisitionPage::OnSourceRestored()
{
    // Only a stop caused by the lost connection is undone, so that an unattended automatic
    // recording goes on; a stop for any other reason stays.
    if (shown_ && stoppedByConnection_ && !reading_)
        SetReading(true);
}

QString AcquisitionPage::RecordButtonCaption() const
{
    return recorder_.ButtonCaption();
}

bool AcquisitionPage::BackEnabled() const
{
    return recorder_.BackEnabled;
}

RecordingStatus AcquisitionPage::RecordingStatusNow() const
{
    // While reading, the stored-record label shows RecordCount; the record button reads
    // "&Stop" exactly while recording automatically.
    return RecordingStatus{reading_, recorder_.RecordCount != 0, recorder_.AutoRecording};
}

} // namespace korvalen
