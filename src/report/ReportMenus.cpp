// The menus, the mode tabs and the page tabs.
#include "report/Report.h"

#include "common/Helpers.h"
#include "measurefile/RecordFiles.h"
#include "report/GraphPanel.h"
#include "report/PageModel.h"
#include "report/frmCommon.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrl>

namespace korvalen::report {

// The index is the entry's place in the menu, the same one mnuFile_ uses: 5 and 6 are the entries
// TabStripClicked enables or disables. Places without a case do nothing.
void Report::mnuFileClicked(int index)
{
    switch (index) {
    case 0:
        OpenFile();
        break;
    case 5:
        OpenPrint();
        break;
    case 6:
        ExportCsv();
        break;
    case 7:
        close();
        break;
    default:
        break;
    }
}

void Report::mnuViewClicked(int index)
{
    // Entries 0 and 1 are one choice of two, Full or Normal view, so both go through ChooseView,
    // with true for Full.
    if (index == 0 || index == 1) {
        ChooseView(index == 0);
    } else if (index == 3) {
        OpenSelector();
    }
}

void Report::mnuUpdateClicked(int index)
{
    if (index == 0)
        follower_->UpdateNow();
    else if (index == 1)
        follower_->UpdateAutoClicked();
}

void Report::mnuToolsClicked(int index)
{
    switch (index) {
    case 0:
        StartTool(Calculators, QStringLiteral("No calculator program is installed."));
        break;
    case 1:
        StartTool(TextEditors, QStringLiteral("No text editor is installed."));
        break;
    case 3:
        OpenSearch();
        break;
    default:
        break;
    }
}

void Report::mnuBackClicked()
{
    close();
}

void Report::mnuHelpClicked()
{
    ShowHelpFile();
}

void Report::OpenFile()
{
    if (RefuseWhileLoading())
        return;
    const QString name = measure::ChooseDataFile(state_.Messages, state_.Config.ChannelCount, false,
                                                 state_.Data.Project.MeasurementFolder);
    // An empty name ends it before anything has changed: the shown file, the view and the
    // automatic update stay as they were.
    if (name.isEmpty())
        return;
    if (R.ReportAutoUpdate)
        follower_->SetAutoUpdate(false);
    ReturnToNormalView();
    ViewFile(name);
}

void Report::ReturnToNormalView()
{
    // 1 is Normal view, 0 Full view. Nothing is redrawn here; OpenFile goes on to ViewFile.
    R.ViewMode = 1;
    mnuView_[0]->setChecked(false);
    mnuView_[1]->setChecked(true);
    UpdateScrollVisibility();
}

void Report::UpdateScrollVisibility()
{
    graph_->UpdateScrollBarVisible();
}

void Report::ChooseView(bool full)
{
    // The check marks follow the view, not the click.
    mnuView_[0]->setChecked(R.ViewMode == 0);
    mnuView_[1]->setChecked(R.ViewMode == 1);
    // Full asks for mode 0 and Normal for 1. Choosing the view already shown ends here, with only
    // the check marks put right.
    if ((full ? 0 : 1) == R.ViewMode)
        return;
    // Only Full view can be refused; the way back to Normal stays open even during a load. Each
    // refusal returns before ViewMode changes, so the check marks set above still match it.
    if (full) {
        if (!load_->Idle()) {
            state_.ShowMessage(QStringLiteral("Cannot choose this option while data is loading."),
                               mb::Exclamation);
            return;
        }
        if (graph_->FullViewRefused()) {
            state_.ShowMessage(TooManyPointsMessage, mb::Exclamation);
            return;
        }
    }
    R.ViewMode = full ? 0 : 1;
    mnuView_[0]->setChecked(full);
    mnuView_[1]->setChecked(!full);
    UpdateScrollVisibility();
    // The point count follows the view: 50 in Normal view, GraphRecords in Full view.
    ShowBusyWindow();
    graph_->RedrawGraph();
    CloseBusyWindow();
}

void Report::StartTool(const QStringList &candidates, const QString &noneMessage)
{
    QString error;
    switch (StartFirstInstalled(candidates, launcher_, error)) {
    case StartResult::Started:
        break;
    case StartResult::NotInstalled:
        state_.ShowMessage(noneMessage, mb::Exclamation);
        break;
    case StartResult::Failed:
        state_.ShowMessage(error, mb::Exclamation);
        break;
    }
}

void Report::ShowHelpFile()
{
    const QString path = AppFilePath(QStringLiteral("ViewHlp.txt"));
    // The native form is for the messages only; the file test and the URL use the plain path.
    const QString shown = QDir::toNativeSeparators(path);
    if (!FileExists(path)) {
        state_.ShowMessage(QStringLiteral("The help file %1 cannot be found.").arg(shown),
                           mb::Exclamation);
        return;
    }
    // An unset OpenUrl must not be called, so it is tested first; it ends in the same message as a
    // call that returns false.
    if (!launcher_.OpenUrl || !launcher_.OpenUrl(QUrl::fromLocalFile(path))) {
        state_.ShowMessage(
            QStringLiteral("No program is available to show the help file %1.").arg(shown),
            mb::Exclamation);
    }
}

void Report::TabStripClicked(int tab)
{
    if (tab != 1 && tab != 2)
        return;
    {
        // The strip is set from code here, so its change signal is held back until this block
        // ends.
        const QSignalBlocker blocker(TabStrip_);
        TabStrip_->setCurrentIndex(tab - 1);
    }
    if (tab == modeTab_)
        return;
    const bool shown = !R.ReportPath.isEmpty();
    // Read before the hide below, which would make the answer false. If no panel is visible while
    // a load runs, only modeTab_ changes and no panel is brought up.
    const bool panelsShown = picMode_[0]->isVisible() || picMode_[1]->isVisible();
    picMode_[static_cast<size_t>(modeTab_ - 1)]->hide();
    modeTab_ = tab;
    if (shown && (panelsShown || load_->Idle()))
        ShowModePanel(true);
    if (shown) {
        const bool views = tab == 1 && !R.ReportOnDataFile;
        mnuView_[0]->setEnabled(views);
        mnuView_[1]->setEnabled(views);
        mnuView_[3]->setEnabled(tab == 1);
        // Needs the new modeTab_, since PagesClicked acts by mode. In graph mode the page is
        // already GraphPage, so only the tab moves; in text mode the list of the graph's page
        // comes to the front and TextPage follows it.
        SelectPageTab(R.GraphPage);
    }
    mnuFile_[5]->setEnabled(!R.Pages.At(0).IsEmpty());
    mnuFile_[6]->setEnabled(mnuFile_[5]->isEnabled());
}

void Report::PagesClicked(int tab)
{
    // Tabs count from 1 and pages from 0: tab 3 is page 2, and is ignored while LastPage() is 1.
    const int page = tab - 1;
    if (page < 0 || page > R.LastPage())
        return;
    if (modeTab_ == 1) {
        if (page == R.GraphPage)
            return;
        // The graph gets the new page while R.GraphPage still holds the old one; for the lists,
        // TextPage is set here.
        graph_->GraphPageChanged(page);
    } else {
        if (page == R.TextPage)
            return;
        R.TextPage = page;
        BringListToFront(page);
    }
}

void Report::SelectPageTab(int page)
{
    if (page < 0 || page >= Pages_->count())
        return;
    // The flag is up just while setCurrentIndex runs, which can emit the tab bar's change signal.
    // PagesClicked is then called directly, because the bar emits nothing when the tab was already
    // current.
    selectingTab_ = true;
    Pages_->setCurrentIndex(page);
    selectingTab_ = false;
    PagesClicked(page + 1);
}

void Report::BringListToFront(int page)
{
    if (QListView *list = lstData(page)) {
        // The model is brought up to date before its list comes to the front. A page without a
        // list leaves the front one in place.
        models_[static_cast<size_t>(page)]->Sync();
        listStack_->setCurrentWidget(list);
    }
}

void Report::ShowModePanel(bool show)
{
    // At most one panel ends up visible, that of modeTab_ (1 is picMode_[0]); with `show` false
    // both are hidden.
    for (int i = 0; i < 2; ++i) {
        const bool front = show && i == modeTab_ - 1;
        picMode_[static_cast<size_t>(i)]->setVisible(front);
        if (front)
            picMode_[static_cast<size_t>(i)]->raise();
    }
    if (show && modeTab_ == 2)
        BringListToFront(R.TextPage);
}

} // namespace korvalen::report
