// Page 2 of the main window: the live readings of every channel in use, in all units at once,
// and the recording into a measurement file (one record per click, or one every chosen number
// of seconds). The button row and the clock belong to frmMain, which routes to this page.
#pragma once

#include "mainwindow/MainWindowParts.h"
#include "mainwindow/ReadingDisplay.h"
#include "measurefile/MeasureWriter.h"
#include "recording/Recorder.h"

#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace korvalen {

class ValueGrid;

class AcquisitionPage : public QWidget
{
    Q_OBJECT
public:
    AcquisitionPage(AcquisitionParts parts, QWidget *parent = nullptr);
    ~AcquisitionPage() override;

    // The page-2 half of ShowPage(2): texts, active slots, SetReading(on). `typePositions`
    // are the set-up page's type-list positions per channel.
    void Enter(const std::array<int, MaxChannels> &typePositions);
    // Leaving the page: SetReading(off), the session file forgotten.
    void Leave();

    void SetReading(bool on);
    // After an unexpected error: reading stopped, automatic recording off.
    void StopAfterError();
    bool IsBusy() const; // the busy pointer shows while the averaging ring fills

    // Button row (frmMain forwards its cmdPage clicks).
    void RecordClicked(); // cmdPage(1): "&Record" / "&Stop"
    // cmdPage(4); the prompt offers the set-up page's measuring averaging box as it stands.
    void AverageNumberClicked(const QString &setupBoxText);
    // The recording part of the one-second clock tick.
    void ClockTick();
    // The instrument link found its device again after a lost connection.
    void OnSourceRestored();

    // What the window shows, for frmMain's caption and tests.
    QString RecordButtonCaption() const;
    bool BackEnabled() const;
    // The recording as the report window asks for it when it opens.
    RecordingStatus RecordingStatusNow() const;

    // The read timer's tick: average, convert, show.
    void ReadTick();
    bool IsReading() const { return reading_; }

    // The controls, by their names.
    QLabel *lblEntry(int index) const { return entries_.at(static_cast<size_t>(index)); }
    QLabel *lblRec() const { return lblRec_; }
    QLabel *lblTitle() const { return lblTitle_; }
    QColor HeadingColour() const; // the heading's text colour (red and black while reading)
    QLineEdit *txtInfo(int index) const { return txtInfo_.at(static_cast<size_t>(index)); }
    QComboBox *cboAcqr() const { return cboAcqr_; }
    QLineEdit *txtTimer() const { return txtTimer_; }
    QLineEdit *txtComment() const { return txtComment_; }
    QTimer *tmrRead() const { return tmrRead_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The record button's caption, the "< &Back" button's state or the window caption suffix
    // changed; frmMain updates its button row and caption.
    void ButtonsChanged();
    void CaptionFileChanged(const QString &fileName);
    // The measuring averaging number changed through "&Average Number"; the set-up page's box
    // shows the answer.
    void MeasureAveragingChanged(const QString &text);
    // Enter in the period box: the focus goes to the record button.
    void PeriodEnterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One read tick's work; true when the source has lost its instrument.
    bool ReadOnce();
    void BuildControls();
    void BuildGrid();
    void OnRecordModeChanged(int index);
    void PlaceModeList();
    void SetBusy(bool busy);
    void SetHeadingRed(bool red);
    void ShowHeadingColour();
    void ShowColumn(int channel);
    void ShowEntry(EntryRow row, int channel);
    void ShowRecordCount();
    // A documented colour as the page shows it on the desktop's background: kept where it reads
    // (4.5:1), else made lighter or darker.
    QColor ShownColour(const QColor &documented) const;
    // A record stored: the new count is shown and spoken.
    void AnnounceRecordCount();
    void StopReadingAfterError();
    int ReadInterval() const;

    AcquisitionParts state_;
    Recorder recorder_;
    ReadingTable table_;
    TypePositions positions_{};
    SlotValues averaged_{};
    SlotValues converted_{};
    // What the grid shows, so that a tick touches only what changed.
    std::array<std::optional<ChannelInputs>, MaxChannels> shownInputs_{};
    std::array<std::optional<TextColour>, EntryCount> shownColours_{};

    bool reading_ = false;
    bool busy_ = false;
    bool shown_ = false;
    bool stoppedByConnection_ = false;
    bool inTick_ = false;
    bool headingRed_ = false;

    std::array<QLineEdit *, 2> txtInfo_{};
    QComboBox *cboAcqr_ = nullptr;
    QLineEdit *txtTimer_ = nullptr;
    QLabel *lblFrequency_ = nullptr;
    QLabel *lblSec_ = nullptr;
    QLabel *lblRec_ = nullptr;
    QLabel *lblTitle_ = nullptr;
    std::array<QLabel *, EntryCount> entries_{};
    std::array<QLabel *, MaxChannels> channelHeadings_{};
    QLineEdit *txtComment_ = nullptr;
    QTimer *tmrRead_ = nullptr;
    ValueGrid *readingKeys_ = nullptr;
};

} // namespace korvalen
