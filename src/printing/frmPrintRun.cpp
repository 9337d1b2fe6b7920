// "OK": the range and point checks, the choice of a PDF file, and the print itself with the
// busy window up.
#include "printing/frmPrint.h"

#include "common/RunError.h"
#include "printing/PdfJob.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <exception>

namespace korvalen::printing {

namespace {

class WaitPointer
{
public:
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

} // namespace

void frmPrint::cmdPrintClicked(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    RangeChoice choice;
    choice.AllRecords = optRange_[0]->isChecked();
    choice.FromText = txtRange_[0]->text();
    choice.ToText = txtRange_[1]->text();
    choice.ListFirst = listFirst_;
    choice.ListLast = listLast_;
    choice.Graph = GraphChosen();
    choice.GraphSets = hooks_.GraphSets;
    const CheckedRange range = CheckPrintRange(choice);
    if (range.Fault != RangeFault::None) {
        ShowMessage(messages_, RangeFaultMessage(range.Fault), mb::Exclamation);
        if (range.Fault == RangeFault::TooManyPoints)
            optRange_[1]->setChecked(true);
        FocusFrom();
        return;
    }
    QString pdfPath;
    if (PdfChosen()) {
        pdfPath = ChoosePdfFile(messages_, QFileInfo(report_.ReportPath).absolutePath(),
                                ProposedPdfName());
        if (pdfPath.isEmpty())
            return; // back to the dialog
    }
    Print(range, choice.Graph, pdfPath);
}

QString frmPrint::ProposedPdfName() const
{
    const QString base = QFileInfo(report_.ReportPath).completeBaseName();
    return (base.isEmpty() ? QStringLiteral("Report") : base) + QStringLiteral(".pdf");
}

void frmPrint::Print(const CheckedRange &range, bool graph, const QString &pdfPath)
{
    // Pending events run while the print goes on, and the report may close this dialog among
    // them: what the print needs is copied out first, and `self` tells when to stop.
    QPointer<frmPrint> self(this);
    const PrintHooks hooks = hooks_;
    MessageSeam &messages = messages_;
    const QString printer = cboPrinter_->currentText();
    PrinterSeam &printers = *printers_;
    const QString title = ReportTitle(channelCount_, projectName_,
                                      graph ? QStringLiteral("Graphic") : QStringLiteral("Table"));
    TableInput table;
    table.Pages = report_.Pages;
    table.Page = cboList_->currentIndex();
    table.From = range.From;
    table.To = range.To;
    // A file of fewer channels than the program's (a 4-channel file in the 8-channel program)
    // is laid out, and headed, with its own.
    table.ChannelCount =
        report_.FileChannels > 0 ? std::min(report_.FileChannels, channelCount_) : channelCount_;
    table.Title = title;
    table.Date = PrintDate(clock_.Now().date());

    if (hooks.ShowBusy)
        hooks.ShowBusy(BusyText(graph));
    hide();
    WaitMilliseconds(20);

    PrintOutcome outcome;
    if (self.isNull()) {
        outcome.Stopped = true;
    } else {
        WaitPointer wait;
        const auto orientation = graph ? QPageLayout::Landscape : QPageLayout::Portrait;
        try {
            std::unique_ptr<PrintJob> job =
                pdfPath.isEmpty() ? printers.Open(printer, title, orientation)
                                  : std::make_unique<PdfJob>(pdfPath, title, orientation);
            const auto yield = [&self] {
                QCoreApplication::processEvents();
                return !self.isNull();
            };
            outcome = graph ? PrintGraph(*job, hooks, range.From, range.To, title)
                            : PrintTable(*job, table, yield);
        } catch (const RunError &error) {
            outcome.Failure = error.Text();
        } catch (const std::exception &error) {
            outcome.Failure = QString::fromLocal8Bit(error.what());
        }
    }
    if (hooks.CloseBusy)
        hooks.CloseBusy();
    if (!outcome.Stopped && !outcome.Failure.isEmpty())
        ShowMessage(messages, outcome.Failure, mb::Exclamation);
    if (!self.isNull())
        accept();
}

} // namespace korvalen::printing
