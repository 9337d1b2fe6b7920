// The windows the report opens and the work they start: the channel selector, the record
// search, the print dialog with the chart's part of a graph print, and the CSV export.
#include "report/Report.h"

#include "printing/frmPrint.h"
#include "report/GraphPanel.h"
#include "report/frmCommon.h"
#include "report/frmSrch.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace korvalen::report {

void Report::OpenSelector()
{
    frmCommon selector(graph_->SelectorContext(), this);
    selector.exec();
}

void Report::OpenSearch()
{
    if (!search_)
        search_ = new frmSrch(R, state_.Config.ChannelCount, this);
    search_->show();
    search_->raise();
    search_->activateWindow();
}

printing::PrintHooks Report::PrintHooksOfGraph()
{
    printing::PrintHooks hooks;
    hooks.GraphShown = picMode_[0]->isVisible();
    hooks.GraphSets = graph_->Graph().NumSets();
    hooks.ShowBusy = [this](const QString &text) { ShowBusyWindow(text); };
    hooks.CloseBusy = [this] { CloseBusyWindow(); };
    hooks.FillGraphForPrint = [this](qint64 from, qint64 to, const QString &title) {
        graph_->Graph().FillForPrint(from, to, title);
    };
    hooks.RenderGraph = [this](QPainter &painter, const QRect &target) {
        graph_->RenderForPrint(painter, target);
    };
    hooks.RestoreGraph = [this] { graph_->Graph().EndPrint(); };
    return hooks;
}

void Report::OpenPrint()
{
    printing::frmPrint dialog(
        printing::ReportPrintInput{&R.Pages, R.TextPage, R.GraphPage, R.ReportPath, R.FileChannels},
        state_.Config.ChannelCount, txtInfo_[0]->text(), state_.Messages, state_.Time,
        PrintHooksOfGraph(), this);
    print_ = &dialog;
    // The report stays disabled while the dialog is open; the dialog, its child, is not.
    setEnabled(false);
    dialog.setEnabled(true);
    dialog.exec();
    setEnabled(true);
}

void Report::ExportCsv()
{
    if (RefuseWhileLoading())
        return;
    if (exportCsv_.Running()) {
        state_.ShowMessage(QStringLiteral("The export to CSV still runs."), mb::Exclamation);
        return;
    }
    // The export reads the file as it is on the disk: the records still waiting in the
    // temporary file go in first.
    if (R.ReportOnDataFile && !follower_->FlushShownRecording())
        return;
    if (!exportTimer_) {
        exportTimer_ = new QTimer(this);
        exportTimer_->setInterval(100);
        connect(exportTimer_, &QTimer::timeout, this, &Report::ShowExportProgress);
    }
    const bool started = exportCsv_.Start(R.ReportPath, [this](bool) {
        exportTimer_->stop();
        if (load_->Idle())
            SetStatus(exportCsv_.StatusText());
    });
    if (!started)
        return;
    ShowExportProgress();
    exportTimer_->start();
}

void Report::ShowExportProgress()
{
    // A load of the file shows its own progress.
    if (load_->Idle() && exportCsv_.Running())
        SetStatus(QStringLiteral("Exporting to CSV, ") + QString::number(exportCsv_.Percent()) +
                  QStringLiteral("% complete."));
}

} // namespace korvalen::report
