// The window load, the page switch, the button row and the set-up page's buttons.
#include "mainwindow/frmMain.h"

#include "common/Helpers.h"
#include "common/RunError.h"
#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/HelpPanel.h"
#include "mainwindow/PortList.h"
#include "mainwindow/SetupPage.h"
#include "mainwindow/WindowPlace.h"
#include "measurefile/MeasureFormat.h"
#include "recording/Recorder.h"
#include "recording/TempRecordFile.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace korvalen {

namespace {

// Twips, not pixels: ShowPage passes the value through Px before moving either page to it.
constexpr int PageTop = 40; // twips
constexpr int HelpMode = 4;

QString UnexpectedErrorText(const QString &text, const QString &routine)
{
    return QStringLiteral("Unexpected Error - ") + text + QLatin1Char('\n') +
           QStringLiteral("Error location - ") + routine;
}

} // namespace

// Brings the window up once. The flag is set before any work, so a second call, even one made
// while the first still runs, returns at once. UpdatePairing waits until SetLoading(false) has
// ended the loading state.
void frmMain::Load()
{
    if (loaded_)
        return;
    loaded_ = true;

    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    move(PlaceOnScreen(QPoint(Px(state_.Data.MainWindowX), Px(state_.Data.MainWindowY)),
                       QSize(OuterWidth, OuterHeight), screens));

    state_.Recording.SetReaderOpen(false);
    state_.Recording.SetFollowed(false);
    // The routine is named before the try, because the message in the catch gives LastRoutine as
    // the error location.
    state_.EnterRoutine(QStringLiteral("GetTempFile"));
    try {
        state_.TempFile = std::make_unique<TempRecordFile>(
            RecordingFolder(), measure::VariantSuffix(state_.Config.ChannelCount));
        state_.Recording.TempFileName = state_.TempFile->Path();
    } catch (const RunError &error) {
        // Without it no record can be stored, but the set-up page still works.
        state_.ShowMessage(UnexpectedErrorText(error.Text(), state_.LastRoutine), mb::Exclamation);
    }

    setup_->SetLoading(true);
    setup_->FillChannels();
    // The order matters: the ports are looked up, then listed, and only then can the saved setting
    // be selected in the list.
    if (hooks_.EnumeratePorts)
        hooks_.EnumeratePorts();
    setup_->FillPortList(state_.Port.PortNumber);
    // The record-mode list of page 2 is filled by the page itself ("Manual" selected).
    setup_->SelectPort(state_.Data.Hardware.PortSetting);
    setup_->FillBoxes();
    ShowPage(1);
    setup_->SetLoading(false);
    setup_->UpdatePairing();

    // One tick is run by hand, since the timer's first timeout comes only after a full interval.
    tmrTimeTick();
    tmrTime_->start();
}

// Page 2 is the measuring page, page 1 the set-up; other numbers change nothing. On both, the
// caption is set before FocusFirstControl, which is handed windowTitle().
void frmMain::ShowPage(int page)
{
    const int count = state_.Config.ChannelCount;
    if (page == 2) {
        // The check comes before any change, so after a refusal CurrentPage_ and the visible page
        // are as they were, with the focus on the control the refusal names.
        if (const auto refusal = CheckSetupForMeasuring(setup_->Snapshot())) {
            state_.ShowMessage(refusal->Message, refusal->Codes);
            setup_->FocusControl(refusal->Focus);
            return;
        }
        setup_->hide();
        CurrentPage_ = 2;
        acquisition_->move(0, Px(PageTop));
        SetCaption(AcquisitionCaption(count));
        cmdPage_[0]->setText(QStringLiteral("< &Back"));
        cmdPage_[1]->setText(QStringLiteral("&Record"));
        cmdPage_[1]->show();
        cmdPage_[4]->show();
        acquisition_->Enter(setup_->TypePositions());
        acquisition_->show();
        acquisition_->raise();
        UpdateButtons();
        PlaceHelpPanel(2);
        help_->ShowHelpText(2, HelpMode);
        update();
        // The focus moves onto the new page, which a screen reader announces with its caption.
        FocusFirstControl(acquisition_, windowTitle());
        return;
    }
    if (page != 1)
        return;
    // Load comes this way too, before page 2 was ever entered, so Leave must cope with that.
    acquisition_->Leave();
    acquisition_->hide();
    CurrentPage_ = 1;
    setup_->move(0, Px(PageTop));
    SetCaption(SetupCaption(count));
    cmdPage_[1]->hide();
    cmdPage_[4]->hide();
    cmdPage_[0]->setText(QStringLiteral("&Measure >"));
    cmdPage_[0]->setEnabled(true);
    setup_->show();
    setup_->raise();
    PlaceHelpPanel(1);
    help_->ShowHelpText(1, HelpMode);
    update();
    FocusFirstControl(setup_, windowTitle());
}

void frmMain::SaveSetup()
{
    setup_->SaveSetup();
}

// Runs a button's action and turns a RunError or a std::exception into a message, so that neither
// leaves the click handler. Other thrown types pass through.
void frmMain::Guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const RunError &error) {
        ReportUnexpected(error.Text());
    } catch (const std::exception &error) {
        ReportUnexpected(QString::fromLocal8Bit(error.what()));
    }
}

void frmMain::ReportUnexpected(const QString &text)
{
    state_.ShowMessage(UnexpectedErrorText(text, state_.LastRoutine), mb::Information);
    // Every file is opened and closed inside the routine that uses it, so none is left open
    // here; what remains is to stop the reading and the automatic records.
    acquisition_->StopAfterError();
}

// Buttons 0 to 4 switch the page, record, open the report, close the window and set the averaging.
// Switching back and closing stay possible while the acquisition page is busy.
void frmMain::cmdPageClicked(int index)
{
    // While the averaging ring fills, the busy pointer guards the record, report and
    // averaging buttons.
    if ((index == 1 || index == 2 || index == 4) && acquisition_->IsBusy())
        return;
    Guarded([this, index] {
        switch (index) {
        case 0:
            if (CurrentPage_ == 1) {
                // Saved before the check in ShowPage, so a set-up that is refused for measuring
                // has been saved all the same.
                SaveSetup();
                ShowPage(2);
            } else {
                // Told once the reading has stopped: behind the box no further tick runs, and
                // the pointer is no longer busy.
                const QString failure = FlushRecords(state_.Acquisition());
                ShowPage(1);
                if (!failure.isEmpty())
                    state_.ShowMessage(failure, mb::Exclamation);
            }
            break;
        case 1:
            acquisition_->RecordClicked();
            break;
        case 2:
            ViewDataFile();
            break;
        case 3:
            close();
            break;
        case 4:
            acquisition_->AverageNumberClicked(setup_->txtEntry(1)->text());
            break;
        default:
            break;
        }
    });
}

void frmMain::NotAvailable()
{
    state_.ShowMessage(setupmsg::NotAvailable, mb::Information);
}

void frmMain::Calibrate(int channel)
{
    BusyPointer busy;
    SaveSetup();
    state_.Data.CalibratingChannel = static_cast<int16_t>(channel);
    if (!hooks_.OpenCalibration) {
        // The pointer is released by hand first, so that the message box does not come up under a
        // busy pointer.
        busy.Release();
        NotAvailable();
        return;
    }
    hooks_.OpenCalibration(channel);
}

void frmMain::SimultaneousCalibration()
{
    BusyPointer busy;
    // Checked before SaveSetup, so a refused selection saves nothing; Calibrate has no such check
    // and saves first.
    if (!HasSharedElectrodeType(state_.Data, state_.Config.ChannelCount)) {
        busy.Release();
        state_.ShowMessage(setupmsg::InvalidSelection, mb::Information);
        return;
    }
    SaveSetup();
    if (!hooks_.OpenSimultaneousCalibration) {
        busy.Release();
        NotAvailable();
        return;
    }
    hooks_.OpenSimultaneousCalibration();
}

void frmMain::PortEntryChosen(const QString &entryText)
{
    // Choosing the entry of the port already in use opens nothing; the match is on the entry's
    // full text.
    if (entryText == PortEntryText(state_.Port.PortNumber))
        return;
    if (hooks_.ShowPortWindowModal)
        hooks_.ShowPortWindowModal();
    else
        NotAvailable();
}

void frmMain::ViewDataFile()
{
    if (!hooks_.OpenReport) {
        NotAvailable();
        return;
    }
    // Set before the hook runs, so the flag already holds while the report opens; without a hook
    // it is left alone.
    state_.Recording.SetReaderOpen(true);
    hooks_.OpenReport();
}

} // namespace korvalen
