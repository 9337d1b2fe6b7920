// The application object: owns the run's state, the real seams and the long-lived windows,
// and runs the start-up order.
#pragma once

#include "app/AppState.h"
#include "recording/TempRecordFile.h"
#include "store/StoreStatus.h"
#include "widgets/MessageBoxes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace korvalen {

class frmMain;
class frmSplash;
class InstrumentLink;
class frmPortSettings;
namespace report {
class Report;
}
namespace store {
class Store;
}

class Application : public QObject
{
    Q_OBJECT
public:
    explicit Application(AppConfig config);
    ~Application() override;

    // Start-up: splash, settings, recovery of an interrupted recording, the main window and,
    // in instrument mode, the instrument link. The main window shows when the splash's "&OK"
    // is pressed.
    void Start();

    AppState &State() { return state_; }
    frmMain *MainWindow() const { return main_.get(); }
    frmSplash *Splash() const { return splash_; }

private:
    void ReportRecoveredRecordings();
    void ShowAbout();
    void ShowCalibrationDate(int channel);
    void OpenReport();
    void StartStore();

    MessageBoxes messages_;
    SystemClock clock_;
    AppState state_;
    std::unique_ptr<InstrumentLink> link_;
    std::unique_ptr<frmMain> main_;
    // Declared after the main window, its owner, so that it goes first.
    std::unique_ptr<frmPortSettings> portWindow_;
    frmSplash *splash_ = nullptr;
    QStringList settingsNotices_;         // told once the main window shows
    QList<RecoveredRecording> recovered_; // told once the main window shows
    QPointer<QWidget> calibrationDialog_; // the open calibration dialog, if any
    QPointer<report::Report> report_;     // the report window while it is open
    // The lab's store, only when a store.conf sets one up. Declared after the main window,
    // which holds its status line, so that it goes first.
    std::unique_ptr<store::Store> store_;
    store::StoreNotices storeNotices_;
};

} // namespace korvalen
