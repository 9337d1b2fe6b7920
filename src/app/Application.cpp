#include "app/Application.h"

#include "app/frmSplash.h"
#include "calibration/SimultCalib.h"
#include "calibration/frmCalib.h"
#include "common/Helpers.h"
#include "instrument/InstrumentLink.h"
#include "instrument/frmPortSettings.h"
#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/SetupPage.h"
#include "mainwindow/frmMain.h"
#include "measurefile/RecordFiles.h"
#include "recording/Recorder.h"
#include "recording/TempRecordFile.h"
#include "report/Report.h"
#include "settings/SettingsStore.h"
#include "store/Store.h"
#include "store/StoreConfig.h"
#include "widgets/AccessibleCombo.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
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
    delete report_.data();
}

void Application::Start()
{
    InstallAccessibleComboBoxes();
    KeepAltForAccessKeys();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    splash_ = new frmSplash(state_.Config.ChannelCount, VersionText);
    splash_->setAttribute(Qt::WA_DeleteOnClose);
    splash_->show();
    splash_->repaint();

    // The measurement folder is each user's own, beside the port choice.
    const auto own = std::make_shared<PortStore>();
    state_.Settings = std::make_unique<SettingsStore>(
        JoinPath(state_.Config.SettingsDir, SettingsFileName),
        UserFolderStore{
            own->FileName(), [own] { return own->MeasurementFolder(); },
            [own](const QString &folder) { return own->WriteMeasurementFolder(folder); }});
    // "Data" beside the program, unless the program is installed in a system's program folder
    // (even root must not fill /usr/bin with measurement files): then the documents'.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString programDir = QCoreApplication::applicationDirPath();
    const bool installed = !InstalledDataDir(programDir).isEmpty();
    const QString dataDir = measure::GetDataDir(installed ? documents : programDir, documents);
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

    link_ = std::make_unique<InstrumentLink>(state_.Link());

    MainWindowHooks hooks;
    // The port window's first use is the main window's port enumeration: its load reads the
    // per-user store and checks the port, and shows itself when the port is unusable.
    hooks.EnumeratePorts = [this] {
        if (!portWindow_)
            portWindow_ =
                std::make_unique<frmPortSettings>(state_.PortWindow(), *link_, main_.get());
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
        auto *dialog = new frmCalib(state_.Calibration(), main_.get(),
                                    [this](int c) { ShowCalibrationDate(c); });
        calibrationDialog_ = dialog;
        dialog->move(main_->CalibrationDialogPosition());
        dialog->show();
    };
    hooks.OpenSimultaneousCalibration = [this] {
        auto *dialog = new SimultCalib(state_.Calibration(), main_.get(),
                                       main_->setupPage()->txtEntry(0)->text(),
                                       [this](int c) { ShowCalibrationDate(c); });
        calibrationDialog_ = dialog;
        dialog->move(main_->SimultaneousDialogPosition());
        dialog->show();
    };
    hooks.OpenReport = [this] { OpenReport(); };
    hooks.ShowAbout = [this] { ShowAbout(); };
    hooks.Quit = [] { QCoreApplication::exit(0); };
    main_ = std::make_unique<frmMain>(state_.MainWindow(), std::move(hooks));
    main_->Load();
    StartStore();

    QApplication::restoreOverrideCursor();

    // A stored port whose device this user may not open is explained in a box of its own once
    // the main window shows: the fix (joining a group) is outside the program.
    QString portDenied;
    if (!state_.Config.SimulationMode) {
        if (!portWindow_)
            portWindow_ =
                std::make_unique<frmPortSettings>(state_.PortWindow(), *link_, main_.get());
        portWindow_->StartInstrumentLink();
        portDenied = link_->PermissionProblem(state_.Port.PortNumber);
    }
    connect(link_.get(), &InstrumentLink::ConnectionChanged, this, [this](bool connected) {
        if (connected)
            main_->acquisitionPage()->OnSourceRestored();
    });

    connect(splash_, &frmSplash::OkPressed, this, [this, portDenied] {
        splash_ = nullptr;
        main_->show();
        if (!portDenied.isEmpty())
            state_.ShowMessage(portDenied, mb::Exclamation);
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

// Without a store.conf nothing of the store starts: no thread, no file, no status text.
void Application::StartStore()
{
    const store::StoreConfig config = store::ReadStoreConfig();
    if (!config.Present())
        return;
    if (!config.Usable()) {
        settingsNotices_.append(config.Error);
        return;
    }
    store::StoreOptions options;
    options.Folder = RecordingFolder();
    store_ = std::make_unique<store::Store>(config.ConnInfo, options);
    // Left of the clock, which keeps its own place at the strip's right end.
    auto *line = new QLabel;
    line->setObjectName(QStringLiteral("lblStore"));
    auto *strip = new QHBoxLayout(main_->picStatus());
    strip->setContentsMargins(6, 2, main_->panTime()->width() + 12, 2);
    strip->addWidget(line);
    const auto show = [this, line](const store::StoreStatus &status) {
        line->setText(store::StatusText(status));
        line->setToolTip(status.Reason);
        if (const QString notice = storeNotices_.Next(status); !notice.isEmpty())
            state_.ShowMessage(notice, mb::Exclamation | mb::Modeless);
    };
    connect(store_.get(), &store::Store::StatusChanged, line, show);
    RecordingState &recording = state_.Recording;
    connect(
        &recording, &RecordingState::TargetChanged, store_.get(),
        [this](const QString &file, const QString &head) { store_->BeginRecording(file, head); });
    connect(&recording, &RecordingState::RecordStored, store_.get(),
            [this](const QByteArray &block) { store_->AddRecord(block); });
    store_->Start();
    show(store_->Status());
}

void Application::ShowCalibrationDate(int channel)
{
    main_->SetCalibrationDate(channel, state_.Data.Calibrations[channel].CalibDate);
}

void Application::OpenReport()
{
    if (report_) {
        report_->show();
        report_->raise();
        report_->activateWindow();
        return;
    }
    AcquisitionPage *page = main_->acquisitionPage();
    report::ReportWindowHooks hooks;
    // The same flush as "< Back" and the exit: a failure is told, and the waiting records
    // are kept for the next start.
    hooks.FlushRecording = [this] { return FlushTempFile(state_.Recorder()); };
    hooks.Recording = [page] { return page->RecordingStatusNow(); };
    report_ = new report::Report(state_.ReportWindow(), std::move(hooks));
    report_->setAttribute(Qt::WA_DeleteOnClose);
    report_->move(main_->pos());
    // Back in the main window, the focus returns to the control that opened the report, never
    // to the menu bar.
    const QPointer<QWidget> opener = main_->focusWidget();
    connect(report_, &QObject::destroyed, main_.get(), [this, opener] {
        main_->activateWindow();
        if (opener && opener->isVisible())
            opener->setFocus(Qt::OtherFocusReason);
    });
    report_->show();
}

void Application::ShowAbout()
{
    frmSplash about(state_.Config.ChannelCount, VersionText, main_.get());
    about.exec();
}

} // namespace korvalen
