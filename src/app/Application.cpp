#include "app/Application.h"

#include "app/common/Helpers.h"
#include "app/frmSplash.h"
#include "calibration/SimultCalib.h"
#include "calibration/frmCalib.h"
#include "instrument/InstrumentLink.h"
#include "instrument/frmPortSettings.h"
#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/SetupPage.h"
#include "mainwindow/frmMain.h"
#include "measurefile/RecordFiles.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStandardPaths>

#include <utility>

namespace korvalen {

Application::Application(AppConfig config)
    : state_(std::move(config), messages_, clock_)
{
    // Every averaging sample lets pending events run, so that a stop is seen at once.
    state_.Averaging.SetYield([] { QCoreApplication::processEvents(); });
}

Application::~Application()
{
    // A calibration dialog works on the averaging state: it goes before the state does.
    delete calibrationDialog_.data();
}

void Application::Start()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);

    splash_ = new frmSplash(state_.Config.ChannelCount, VersionText);
    splash_->setAttribute(Qt::WA_DeleteOnClose);
    splash_->show();
    splash_->repaint();

    state_.Settings =
        std::make_unique<SettingsStore>(JoinPath(state_.Config.SettingsDir, SettingsFileName));
    const QString dataDir =
        GetDataDir(QCoreApplication::applicationDirPath(),
                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Told once the main window shows, before the recovered recordings.
    for (const QString &notice :
         {state_.Config.SettingsWarning,
          state_.Settings->LoadSettings(state_.Data, state_.Config.ChannelCount, dataDir,
                                        clock_.Now())}) {
        if (!notice.isEmpty())
            settingsNotices_.append(notice);
    }

    // Records a dead run left unflushed reach their measurement files before this run makes
    // its own temporary file; the user is told once the main window shows.
    recovered_ = RecoverUnflushed(RecordingFolder());

    link_ = std::make_unique<InstrumentLink>(state_);

    MainWindowHooks hooks;
    // The port window's first use is the main window's port enumeration: its load reads the
    // per-user store and checks the port, and shows itself when the port is unusable.
    hooks.EnumeratePorts = [this] {
        if (!portWindow_)
            portWindow_ = std::make_unique<frmPortSettings>(state_, *link_, main_.get());
        else
            link_->EnumeratePorts();
    };
    hooks.ShowPortWindowModal = [this] {
        if (portWindow_)
            portWindow_->ShowModal();
    };
    hooks.StopInstrumentLink = [this] {
        if (portWindow_)
            portWindow_->StopInstrumentLink();
    };
    hooks.OpenCalibration = [this](int) {
        auto *dialog = new frmCalib(state_, main_.get(), [this](int c) { ShowCalibrationDate(c); });
        calibrationDialog_ = dialog;
        dialog->move(main_->CalibrationDialogPosition());
        dialog->show();
    };
    hooks.OpenSimultaneousCalibration = [this] {
        auto *dialog = new SimultCalib(state_, main_.get(), main_->setupPage()->txtEntry(0)->text(),
                                       [this](int c) { ShowCalibrationDate(c); });
        calibrationDialog_ = dialog;
        dialog->move(main_->SimultaneousDialogPosition());
        dialog->show();
    };
    hooks.ShowAbout = [this] { ShowAbout(); };
    hooks.Quit = [] { QCoreApplication::exit(0); };
    main_ = std::make_unique<frmMain>(state_, std::move(hooks));
    main_->Load();

    QApplication::restoreOverrideCursor();

    if (!state_.Config.SimulationMode) {
        if (!portWindow_)
            portWindow_ = std::make_unique<frmPortSettings>(state_, *link_, main_.get());
        portWindow_->StartInstrumentLink();
    }
    connect(link_.get(), &InstrumentLink::ConnectionChanged, this, [this](bool connected) {
        if (connected)
            main_->acquisitionPage()->OnSourceRestored();
    });

    connect(splash_, &frmSplash::OkPressed, this, [this] {
        splash_ = nullptr;
        main_->show();
        ReportRecoveredRecordings();
    });
}

void Application::ReportRecoveredRecordings()
{
    for (const QString &notice : std::exchange(settingsNotices_, {}))
        state_.ShowMessage(notice, mb::Exclamation);
    const QList<RecoveredRecording> recovered = std::exchange(recovered_, {});
    for (const RecoveredRecording &recording : recovered)
        state_.ShowMessage(RecoveryMessage(recording),
                           recording.Added ? mb::Information : mb::Exclamation);
}

void Application::ShowCalibrationDate(int channel)
{
    main_->SetCalibrationDate(channel, state_.Data.Calibrations[channel].CalibDate);
}

void Application::ShowAbout()
{
    frmSplash about(state_.Config.ChannelCount, VersionText, main_.get());
    about.exec();
}

} // namespace korvalen
