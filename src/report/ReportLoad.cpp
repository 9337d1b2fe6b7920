// Showing a file: the window's side of a load (its pages, tabs, title boxes and graph); the
// load itself runs in the load controller.
#include "report/Report.h"

#include "report/GraphPanel.h"
#include "report/PageModel.h"
#include "report/frmSrch.h"

#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>

namespace korvalen::report {

void Report::ViewFile(const QString &path)
{
    state_.EnterRoutine(QStringLiteral("Report - ViewFile"));
    R.ReportPath = path;
    setWindowTitle(QStringLiteral("Report - ") + path);
    R.ReportOnDataFile = path == state_.Recording.DataFileName;
    load_->SetReaderLoading(R.ReportOnDataFile);
    ShowModePanel(false);
    Pages_->hide();
    ResetPages();
    SetBusyCursor(true);
    // The boxes belong to the file shown: a file without a title line leaves them empty.
    for (int i = 0; i < 3; ++i)
        SetInfo(i, QString());
    load_->Start(path, true, 0);
}

void Report::ResetPages()
{
    R.Pages.Reset();
    R.ShownGaps = {};
    R.TextPage = 0;
    R.GraphPage = 0;
    R.ShownBytes = 0;
    R.FileChannels = 0;
    while (lists_.size() > 1) {
        delete lists_.back();
        lists_.pop_back();
        models_.pop_back();
    }
    {
        const QSignalBlocker blocker(Pages_);
        while (Pages_->count() > 1)
            Pages_->removeTab(Pages_->count() - 1);
        Pages_->setCurrentIndex(0);
    }
    models_[0]->Sync();
    listStack_->setCurrentWidget(lists_[0]);
}

void Report::CreateNewPage(bool select)
{
    R.Pages.AddPage();
    SyncPages(false);
    if (select)
        SelectPageTab(R.LastPage());
}

void Report::SyncPages(bool all)
{
    // The tabs and lists of pages the load has begun.
    while (static_cast<int>(lists_.size()) < R.Pages.PageCount()) {
        const int page = static_cast<int>(lists_.size());
        Pages_->addTab(QStringLiteral("List &") + QString::number(page + 1));
        lists_.push_back(MakeList(page));
    }
    if (all) {
        for (PageModel *model : models_)
            model->Sync();
    } else if (auto *shown = qobject_cast<QListView *>(listStack_->currentWidget())) {
        static_cast<PageModel *>(shown->model())->Sync();
    }
}

void Report::ShowTitle(const TitleInfo &title)
{
    SetInfo(0, title.ProjectName);
    SetInfo(1, title.Analyst);
    SetInfo(2, title.Created);
}

void Report::ShowFirstGraph()
{
    graph_->InitGraphDraw(txtInfo_[0]->text());
    Pages_->show();
    Pages_->raise();
    ShowModePanel(true);
    SetBusyCursor(false);
}

GraphDriver &Report::GraphGrid()
{
    return graph_->Graph();
}

void Report::HidePages()
{
    Pages_->hide();
}

void Report::ShowFullLoadDone()
{
    EnableReportMenus(true);
    ShowModePanel(true);
    SetBusyCursor(false);
    // The search lists the signals of the file now shown.
    if (search_)
        search_->ReportFileChanged();
    if (R.ReportOnDataFile) {
        if (QListView *list = lstData(R.TextPage))
            list->scrollToBottom();
    }
}

void Report::ShowUpdateLoadDone()
{
    // The graph page is the recorded file's last page, its tab selected.
    graph_->SetGraphHead(txtInfo_[0]->text());
    graph_->UpdateGraph(graph_->Graph().Scroll().Value,
                        std::min<int32_t>(NormalPoints, R.PageRecordCount));
    CloseBusyWindow();
    Pages_->show();
    Pages_->raise();
    ShowModePanel(true);
    SetBusyCursor(false);
    // Following the recording: the newest records show.
    if (QListView *list = lstData(R.TextPage))
        list->scrollToBottom();
}

} // namespace korvalen::report
