// The main window: the set-up page and the data-acquisition page shown one at a time, the
// help panel beside them, the button row shared by both pages, the status strip with the
// clock, the Help menu, the fixed size and the exit sequence.
#pragma once

#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/MainWindowParts.h"

#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korvalen {

class AcquisitionPage;
class HelpPanel;
class SetupPage;

// "4-Channel Korvalen: Setup" and the page-2 caption (a blank before the colon for 4 channels).
QString SetupCaption(int channelCount);
QString AcquisitionCaption(int channelCount);

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int OuterWidth = 645; // pixels, frame included
    static constexpr int OuterHeight = 485;

    frmMain(MainWindowParts parts, MainWindowHooks hooks, QWidget *parent = nullptr);
    ~frmMain() override;

    // The window load: placement, run state, temporary record file, lists, boxes, page 1.
    void Load();
    // Page 1 or 2; page 2 only after the set-up checks pass.
    void ShowPage(int page);
    int CurrentPage() const { return CurrentPage_; }
    void SaveSetup();

    // For the calibration dialogs.
    void SetCalibrationDate(int channel, const QString &text);
    void SetEnabledForDialog(bool enabled);
    // Where the dialogs open, in screen pixels: 205/2100 twips (single-electrode calibration)
    // and 660/700 twips (simultaneous calibration) right of and below the window's corner.
    QPoint CalibrationDialogPosition() const;
    QPoint SimultaneousDialogPosition() const;

    // The controls, by their control-array names.
    QLineEdit *txtEntry(int i) const;
    QComboBox *cboEntry(int i) const;
    QLabel *lblEntry(int i) const;
    QPushButton *cmdCalib(int c) const;
    QPushButton *cmdSimult() const;
    QPushButton *cmdPage(int i) const;
    QAction *mnuHelp(int i) const;
    QLabel *panTime() const { return panTime_; }
    QFrame *picStatus() const { return picStatus_; }
    HelpPanel *helpPanel() const { return help_; }
    SetupPage *setupPage() const { return setup_; }
    AcquisitionPage *acquisitionPage() const { return acquisition_; }
    QTimer *tmrTime() const { return tmrTime_; }

    // Handlers (public so that the timer and tests reach them the same way).
    void cmdPageClicked(int index);
    void mnuHelpClicked(int index);
    void tmrTimeTick();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The busy (hourglass) pointer for the length of a handler, or until released.
    class BusyPointer
    {
    public:
        BusyPointer();
        ~BusyPointer() { Release(); }
        BusyPointer(const BusyPointer &) = delete;
        BusyPointer &operator=(const BusyPointer &) = delete;
        void Release();

    private:
        bool active_ = true;
    };

    void BuildShell();
    void BuildMenu();
    void LayoutShell();
    void PlaceHelpPanel(int page);
    void SetCaption(const QString &caption);
    void UpdateButtons();

    // A user action: run-time errors end it with the "Unexpected Error - " message.
    void Guarded(const std::function<void()> &action);
    void ReportUnexpected(const QString &text);

    void Calibrate(int channel);
    void SimultaneousCalibration();
    void PortEntryChosen(const QString &entryText);
    void ViewDataFile();
    void ReadMe();
    void NotAvailable();
    bool RunExitSequence();

    MainWindowParts state_;
    MainWindowHooks hooks_;

    QWidget *central_ = nullptr;
    SetupPage *setup_ = nullptr;
    AcquisitionPage *acquisition_ = nullptr;
    HelpPanel *help_ = nullptr;
    std::array<QPushButton *, 5> cmdPage_{};
    std::array<QAction *, 3> mnuHelp_{};
    QFrame *picStatus_ = nullptr;
    QLabel *panTime_ = nullptr;
    QTimer *tmrTime_ = nullptr;

    int CurrentPage_ = 1;
    QString caption_;
    bool loaded_ = false;
    bool exiting_ = false;
    bool exited_ = false;
};

} // namespace korvalen
