// "Comm Port Setup": the window in which the user picks a port and a bit rate and tests the
// choice. It is the face of InstrumentLink, which owns the port and the cycle's timers. The
// application object owns the window for the whole run; constructing it is the window's
// first use and runs its load (which may show it, minimised, when the stored port is
// unusable).
#pragma once

#include "instrument/InstrumentLink.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QShowEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korvalen {

class frmPortSettings : public QDialog
{
    Q_OBJECT
public:
    frmPortSettings(PortWindowParts parts, InstrumentLink &link, QWidget *owner = nullptr);

    // Start-up and exit in instrument mode: the link's own steps plus the window's.
    void StartInstrumentLink();
    void StopInstrumentLink();

    // Select the rate / port in use when the list has no selection.
    void SetBitRateComboBox();
    void SetPortComboBox();

    // The set-up page opens the window modally in its normal state.
    int ShowModal();

    QGroupBox *fraPort = nullptr;
    QComboBox *cboPort = nullptr;
    QGroupBox *fraBitRate = nullptr;
    QComboBox *cboBitRate = nullptr;
    QLabel *lblDevice = nullptr; // the device the chosen entry stands for
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPlainTextEdit *txtStatus = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BuildControls();
    void Load();
    void cmdOKClicked();
    void ShowRejectedChoice();
    void ShowStatus(const QString &text);
    void FitToStatus();
    void UpdateDeviceLine();
    void PortPicked();
    int SelectedPortNumber() const; // 0 when no entry is selected

    PortWindowParts app_;
    InstrumentLink &link_;
    QString shownPermission_;  // the explanation PortPicked put into the status box
    bool statusStale_ = false; // a status came while the window was hidden
};

} // namespace korvalen
