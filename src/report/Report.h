// The report window: one measurement file as list pages of text or as the graph, and the
// menus that open the selector, the record search, printing, the CSV export and the tools. It
// owns the load controller, which runs the loading in slices with progress and ESC, and the
// follower of the file being recorded ("Update &Now", "Update &Auto."), and shows what they
// report through LoadWindow and FollowerWindow.
#pragma once

#include "measurefile/CsvExportCommand.h"
#include "printing/ReportPrint.h"
#include "report/ReportFollower.h"
#include "report/ReportLoadControl.h"
#include "report/ReportParts.h"
#include "report/ReportWindowHooks.h"
#include "report/ToolPrograms.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace korvalen {
class frmSrch;
namespace printing {
class frmPrint;
}
} // namespace korvalen

namespace korvalen::report {

class GraphPanel;
class PageModel;
class TabbedLineDelegate;
class frmCommon;

inline const QString NoReportCaption = QStringLiteral("Report - None");

class Report final : public QMainWindow, private LoadWindow, private FollowerWindow
{
    Q_OBJECT
public:
    static constexpr int OuterWidth = 645; // pixels, frame included
    static constexpr int OuterHeight = 485;

    // Opening the window: no file shown, the update entries as the recording allows.
    Report(ReportParts parts, ReportWindowHooks hooks, QWidget *parent = nullptr);
    ~Report() override;

    // Shows a file: empties the pages and starts its full load (it runs on in slices).
    void ViewFile(const QString &path);
    // Adds a page with its tab and list; `select` brings it to the front.
    void CreateNewPage(bool select);
    void EnableReportMenus(bool on) override;
    bool LoadIdle() const { return load_->Idle(); }
    int ModeTab() const { return modeTab_; } // 1 Graph, 2 Text

    // Handlers, by the menus' entry indexes.
    void mnuFileClicked(int index);
    void mnuViewClicked(int index);
    void mnuUpdateClicked(int index);
    void mnuToolsClicked(int index);
    void mnuBackClicked();
    void mnuHelpClicked();
    void TabStripClicked(int tab); // 1 "&Graph", 2 "&Text"
    void PagesClicked(int tab);    // 1 for "List &1", ...

    // The recording ended "Update &Auto." (the follower hears it from the recording).
    void EndAutoFollowing() { follower_->SetAutoUpdate(false); }

    // The controls, by their names.
    QTabBar *TabStrip() const { return TabStrip_; }
    QWidget *picMode(int index) const { return picMode_.at(static_cast<size_t>(index)); }
    QLineEdit *txtInfo(int index) const { return txtInfo_.at(static_cast<size_t>(index)); }
    QPlainTextEdit *txtHead() const { return txtHead_; }
    QListView *lstData(int page) const;
    QTabBar *Pages() const { return Pages_; }
    QLabel *lblStatus() const { return lblStatus_; }
    QAction *mnuFile(int index) const;
    QAction *mnuView(int index) const;
    QAction *mnuUpdate(int index) const;
    QAction *mnuTools(int index) const;
    QAction *mnuBack() const { return mnuBack_; }
    QAction *mnuHelp() const { return mnuHelp_; }
    frmCommon *BusyWindow() const;
    // The graph panel in picMode(0): the chart and the scroll bar `HScroll`.
    GraphPanel *Graph() const { return graph_; }
    frmSrch *SearchWindow() const;
    const measure::CsvExportCommand &CsvExport() const { return exportCsv_; }

    void SetLauncher(ProgramLauncher launcher) { launcher_ = std::move(launcher); }
    // Tests load in small slices, to act in the middle of a load.
    void SetStepLineLimit(int lines) { load_->SetStepLineLimit(lines); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // ReportLayout.cpp
    void BuildMenus();
    void BuildControls();
    void BuildGraphPanel(QWidget *panel);
    void BuildTextPanel(QWidget *panel);
    void LayoutControls();
    QListView *MakeList(int page);
    void ExtendHeadTabStops();
    // The column head over `channels` channels.
    void ShowColumnHead(int channels) override;
    void SetStatus(const QString &text);
    void SetInfo(int index, const QString &text);

    // ReportMenus.cpp
    void OpenFile();
    void ChooseView(bool full);
    void StartTool(const QStringList &candidates, const QString &noneMessage);
    void ShowHelpFile();
    void OpenSelector();
    void OpenSearch();
    void OpenPrint();
    printing::PrintHooks PrintHooksOfGraph();
    void ExportCsv();
    void ShowExportProgress();
    void ShowModePanel(bool show);
    void BringListToFront(int page);
    void SelectPageTab(int page);
    void UpdateScrollVisibility() override;
    void ReturnToNormalView();
    bool RefuseWhileLoading() { return load_->RefuseWhileLoading(); }

    // ReportLoad.cpp: what the window shows of a load.
    void ShowPages(bool all) override { SyncPages(all); }
    void ShowStatus(const QString &text) override { SetStatus(text); }
    void ShowTitle(const TitleInfo &title) override;
    void ShowFirstGraph() override;
    GraphDriver &GraphGrid() override;
    void HidePages() override;
    void ShowFullLoadDone() override;
    void ShowUpdateLoadDone() override;
    void ResetPages();
    void SyncPages(bool all);
    void SetBusyCursor(bool on);

    // ReportUpdate.cpp: what the window shows of following the recording.
    void CheckUpdateAuto(bool on) override;
    void ShowFollowing(bool on) override;
    void EnableUpdateNowEntry(bool enabled) override;
    void EnableUpdateAutoEntry(bool enabled) override;
    void ShowRecordedFile(const QString &path) override;
    void ShowUpdating() override;
    bool ListAtEnd(int page) override;
    void ShowAppendedLines(int page, bool toEnd) override;
    void ShowPageBegun(int32_t recordBefore) override;
    void ShowRecordOnGraph(const QByteArray &block, int32_t record) override;
    void ShowBusyWindow(); // "Please be patient, loading data..."
    void ShowBusyWindow(const QString &message);
    void CloseBusyWindow() override;

    ReportParts state_;
    ReportState &R;
    ReportWindowHooks hooks_;
    ProgramLauncher launcher_;

    QTabBar *TabStrip_ = nullptr;
    QWidget *panelArea_ = nullptr;
    std::array<QWidget *, 2> picMode_{};
    std::array<QLabel *, 3> infoLabels_{};
    std::array<QLineEdit *, 3> txtInfo_{};
    QPlainTextEdit *txtHead_ = nullptr;
    GraphPanel *graph_ = nullptr;
    QStackedWidget *listStack_ = nullptr;
    std::vector<QListView *> lists_;
    std::vector<PageModel *> models_;
    TabbedLineDelegate *delegate_ = nullptr;
    QTabBar *Pages_ = nullptr;
    QLabel *lblStatus_ = nullptr;
    std::array<QAction *, 8> mnuFile_{}; // 6 is "&Export CSV..."
    std::array<QAction *, 4> mnuView_{};
    std::array<QAction *, 2> mnuUpdate_{};
    std::array<QAction *, 4> mnuTools_{};
    QAction *mnuBack_ = nullptr;
    QAction *mnuHelp_ = nullptr;

    int modeTab_ = 1;
    int headChannels_ = 0;
    bool selectingTab_ = false;

    std::unique_ptr<ReportLoadControl> load_;
    std::unique_ptr<ReportFollower> follower_;
    bool busyCursor_ = false;
    QPointer<frmCommon> busy_;
    QPointer<frmSrch> search_;
    QPointer<printing::frmPrint> print_;
    measure::CsvExportCommand exportCsv_;
    QTimer *exportTimer_ = nullptr; // the export's progress in the status line
};

} // namespace korvalen::report
