// "Print Current Report": prints the report's file as a table of one list page's records or as
// the chart of a record range, on a printer or into a PDF file. Opened modally by the report
// window, which stays disabled meanwhile; closes itself after printing.
#pragma once

#include "common/Seams.h"
#include "printing/PrintJob.h"
#include "printing/PrintRange.h"
#include "printing/ReportPrint.h"

#include <QDialog>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvalen::printing {

inline const QString PrintCaption = QStringLiteral("Print Current Report");

class frmPrint final : public QDialog
{
public:
    // `projectName` is the report's "Project Name:" text; `printers` null means the
    // system's printers.
    frmPrint(ReportPrintInput report, int channelCount, const QString &projectName,
             MessageSeam &messages, const Clock &clock, PrintHooks hooks, QWidget *parent = nullptr,
             PrinterSeam *printers = nullptr);
    ~frmPrint() override;

    // "OK" (index 0) and "Cancel" (1).
    void cmdPrintClicked(int index);

private:
    void BuildControls();
    void Load();
    void ListChosen(int page);
    void PrintWhatChanged();
    void RangeChanged();
    bool GraphChosen() const;
    bool PdfChosen() const;
    void FocusFrom();
    QString ProposedPdfName() const;
    void Print(const CheckedRange &range, bool graph, const QString &pdfPath);

    ReportPrintInput report_;
    int channelCount_;
    QString projectName_;
    MessageSeam &messages_;
    const Clock &clock_;
    PrintHooks hooks_;
    std::unique_ptr<PrinterSeam> ownPrinters_;
    PrinterSeam *printers_;
    qint64 listFirst_ = 0; // lblRange(0)
    qint64 listLast_ = 0;  // lblRange(1)

    QGroupBox *fraRange_ = nullptr;
    QGroupBox *fraPrintWhat_ = nullptr;
    std::array<QRadioButton *, 2> optRange_{};
    std::array<QLabel *, 2> lblBox_{}; // "From", "To"
    std::array<QLineEdit *, 2> txtRange_{};
    QLabel *lblList_ = nullptr;
    QComboBox *cboList_ = nullptr;
    QLabel *lblListRange_ = nullptr;
    std::array<QLabel *, 2> lblRangeCaption_{}; // "From:", "To:"
    std::array<QLabel *, 2> lblRange_{};
    std::array<QRadioButton *, 2> optPrintOpt_{};
    QComboBox *cboPrinter_ = nullptr;
    std::array<QPushButton *, 2> cmdPrint_{};
};

} // namespace korvalen::printing
