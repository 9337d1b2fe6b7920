// Page 2 of the main window: the live readings of every channel in use, in all units at once,
// and the recording into a measurement file (one record per click, or one every chosen number
// of seconds). The button row and the clock belong to frmMain, which routes to this page.
#pragma once

#include "app/AppState.h"
#include "measurefile/MeasureWriter.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace korvalen {

class AcquisitionPage : public QWidget
{
    Q_OBJECT
public:
    AcquisitionPage(AppState &state, QWidget *parent = nullptr);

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
    void RecordClicked();        // cmdPage(1): "&Record" / "&Stop"
    void AverageNumberClicked(); // cmdPage(4)
    // The recording part of the one-second clock tick.
    void ClockTick();
    // The instrument link found its device again after a lost connection.
    void OnSourceRestored();

    // What the window shows, for frmMain's caption and tests.
    QString RecordButtonCaption() const;
    bool BackEnabled() const;

Q_SIGNALS:
    // The record button's caption, the "< &Back" button's state or the window caption suffix
    // changed; frmMain updates its button row and caption.
    void ButtonsChanged();
    void CaptionFileChanged(const QString &fileName);
    // The measuring averaging number changed through "&Average Number"; the set-up page's box
    // shows the answer.
    void MeasureAveragingChanged(const QString &text);
};

} // namespace korvalen
