// The window's behaviour as a whole: the fixed size, the clock, the Help menu and the exit
// sequence.
#include "mainwindow/frmMain.h"

#include "common/Helpers.h"
#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/ExitFiles.h"
#include "widgets/WindowHelpers.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace korvalen {

void frmMain::tmrTimeTick()
{
    state_.EnterRoutine(QStringLiteral("tmrTime"));
    SetValueText(panTime_, FormatClock(state_.Time.Now()));
    Guarded([this] { acquisition_->ClockTick(); });
}

void frmMain::mnuHelpClicked(int index)
{
    if (index == 0) {
        ReadMe();
    } else if (index == 2) {
        if (hooks_.ShowAbout)
            hooks_.ShowAbout();
        else
            NotAvailable();
    }
}

void frmMain::ReadMe()
{
    const QString path = AppFilePath(CurrentPage_ == 1 ? QStringLiteral("SetupHlp.txt")
                                                       : QStringLiteral("AcqurHlp.txt"));
    // The desktop's viewer for text files, started without a shell and without waiting.
    if (!FileExists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        state_.ShowMessage(QStringLiteral("The help file ") + path +
                               QStringLiteral(" cannot be opened."),
                           mb::Exclamation);
    }
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (exited_) {
        event->accept();
        return;
    }
    if (exiting_ || !RunExitSequence()) {
        event->ignore();
        return;
    }
    event->accept();
    if (hooks_.Quit)
        hooks_.Quit();
}

bool frmMain::RunExitSequence()
{
    const int answer = state_.ShowMessage(QStringLiteral("Are you sure you want to exit?"),
                                          mb::YesNo + mb::Question + mb::DefaultButton2);
    if (answer != mb::Yes)
        return false;
    exiting_ = true;
    QStringList failures;
    {
        BusyPointer busy;
        // Each step runs even when one before it failed.
        const auto step = [](const auto &work) {
            try {
                work();
            } catch (const std::exception &) {
            }
        };
        state_.Data.MainWindowX = RoundToInt16(Twips(pos().x()));
        state_.Data.MainWindowY = RoundToInt16(Twips(pos().y()));
        step([this] { SaveSetup(); });
        failures = SaveFilesAtExit(state_, [this] { acquisition_->SetReading(false); });
        step([this] {
            if (!state_.Config.SimulationMode && hooks_.StopInstrumentLink)
                hooks_.StopInstrumentLink();
        });
        tmrTime_->stop();
    }
    // Told with the default pointer: each box waits for the user.
    for (const QString &failure : failures)
        state_.ShowMessage(failure, mb::Exclamation);
    exited_ = true;
    return true;
}

} // namespace korvalen
