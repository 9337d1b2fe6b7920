/*
 * Builds the print dialog and keeps its controls consistent while the user chooses; both buttons
 * hand over to cmdPrintClicked. BuildControls creates and connects the widgets, then Load fills
 * them and sets the starting choices. ListChosen stores the first and last record of the selected
 * list page, which the range check on OK reads. In the paired arrays the index carries the
 * meaning: 0 is all records, From, graph or OK, and 1 is a record range, To, text or Cancel.
 */
#include "printing/frmPrint.h"

#include "printing/SystemPrinters.h"
#include "widgets/WindowHelpers.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace korvalen::printing {

namespace {

// A 32-bit record number has at most ten digits.
constexpr int BoxDigits = 10;

template <typename T> T *Named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

// `messages` and `clock` are kept by reference and a given `printers` by pointer, so they must
// outlive the dialog. ownPrinters_ must stay declared before printers_, which is initialised from
// it.
frmPrint::frmPrint(ReportPrintInput report, int channelCount, const QString &projectName,
                   MessageSeam &messages, const Clock &clock, PrintHooks hooks, QWidget *parent,
                   PrinterSeam *printers)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , report_(std::move(report))
    , channelCount_(channelCount)
    , projectName_(projectName)
    , messages_(messages)
    , clock_(clock)
    , hooks_(std::move(hooks))
    , ownPrinters_(printers ? nullptr : std::make_unique<SystemPrinters>())
    , printers_(printers ? printers : ownPrinters_.get())
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(PrintCaption);
    setModal(true);
    BuildControls();
    Load();
    adjustSize(); // the fixed size, before centring on it
    CentreForm(this);
}

frmPrint::~frmPrint() = default;

void frmPrint::BuildControls()
{
    fraRange_ =
        Named(new QGroupBox(QStringLiteral("Print Range"), this), QStringLiteral("fraRange"));
    auto *range = new QGridLayout(fraRange_);
    range->setColumnStretch(4, 1);
    const QString options[] = {QStringLiteral("&All Records"), QStringLiteral("&Records")};
    const QString boxes[] = {QStringLiteral("From"), QStringLiteral("To")};
    const QString captions[] = {QStringLiteral("From:"), QStringLiteral("To:")};
    auto *validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 2; ++i) {
        // Radio buttons with the same parent exclude each other; separate group boxes as parents
        // keep the range choice independent of the graph or text choice.
        optRange_[i] =
            Named(new QRadioButton(options[i], fraRange_), QStringLiteral("optRange%1").arg(i));
        lblBox_[i] = Named(new QLabel(boxes[i], fraRange_), QStringLiteral("lblBox%1").arg(i));
        txtRange_[i] = Named(new QLineEdit(fraRange_), QStringLiteral("txtRange%1").arg(i));
        txtRange_[i]->setValidator(validator);
        // Ten digits can still exceed 32 bits, as 9999999999 does: this limits the length, not the
        // value.
        txtRange_[i]->setMaxLength(BoxDigits);
        txtRange_[i]->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
        lblBox_[i]->setBuddy(txtRange_[i]);
        lblRangeCaption_[i] =
            Named(new QLabel(captions[i], fraRange_), QStringLiteral("lblRangeCaption%1").arg(i));
        lblRange_[i] = Named(new QLabel(fraRange_), QStringLiteral("lblRange%1").arg(i));
        lblRange_[i]->setMinimumWidth(txtRange_[i]->width());
    }
    range->addWidget(optRange_[0], 0, 0, 1, 5);
    range->addWidget(optRange_[1], 1, 0);
    for (int i = 0; i < 2; ++i) {
        // Gives columns 1 and 2 to From, 3 and 4 to To; the list's limits below use the same
        // formula and so line up under the boxes.
        range->addWidget(lblBox_[i], 1, 1 + 2 * i, Qt::AlignRight);
        range->addWidget(txtRange_[i], 1, 2 + 2 * i);
    }
    auto *divider = new QFrame(fraRange_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    range->addWidget(divider, 2, 0, 1, 5);
    lblList_ =
        Named(new QLabel(QStringLiteral("Set Current List"), fraRange_), QStringLiteral("lblList"));
    cboList_ = Named(new QComboBox(fraRange_), QStringLiteral("cboList"));
    lblList_->setBuddy(cboList_);
    range->addWidget(lblList_, 3, 0);
    range->addWidget(cboList_, 3, 1, 1, 2);
    lblListRange_ = Named(new QLabel(QStringLiteral("Records Range In Current List"), fraRange_),
                          QStringLiteral("lblListRange"));
    range->addWidget(lblListRange_, 4, 0, 1, 5);
    for (int i = 0; i < 2; ++i) {
        range->addWidget(lblRangeCaption_[i], 5, 1 + 2 * i, Qt::AlignRight);
        range->addWidget(lblRange_[i], 5, 2 + 2 * i);
    }

    fraPrintWhat_ =
        Named(new QGroupBox(QStringLiteral("Print What"), this), QStringLiteral("fraPrintWhat"));
    auto *what = new QVBoxLayout(fraPrintWhat_);
    const QString kinds[] = {QStringLiteral("&Graph"), QStringLiteral("&Text")};
    for (int i = 0; i < 2; ++i) {
        optPrintOpt_[i] = Named(new QRadioButton(kinds[i], fraPrintWhat_),
                                QStringLiteral("optPrintOpt%1").arg(i));
        what->addWidget(optPrintOpt_[i]);
    }
    what->addStretch(1);

    const QString buttons[] = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    auto *column = new QVBoxLayout;
    column->addWidget(fraPrintWhat_, 1);
    for (int i = 0; i < 2; ++i) {
        cmdPrint_[i] =
            Named(new QPushButton(buttons[i], this), QStringLiteral("cmdPrint%1").arg(i));
        // With auto-default off, Enter presses the default OK even while Cancel has the focus.
        cmdPrint_[i]->setAutoDefault(false);
        column->addWidget(cmdPrint_[i]);
        connect(cmdPrint_[i], &QPushButton::clicked, this, [this, i] { cmdPrintClicked(i); });
    }
    cmdPrint_[0]->setDefault(true);

    auto *printerLabel =
        Named(new QLabel(QStringLiteral("&Printer:"), this), QStringLiteral("lblPrinter"));
    cboPrinter_ = Named(new QComboBox(this), QStringLiteral("cboPrinter"));
    printerLabel->setBuddy(cboPrinter_);
    auto *printer = new QHBoxLayout;
    printer->addWidget(printerLabel);
    printer->addWidget(cboPrinter_, 1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(fraRange_, 0, 0);
    grid->addLayout(column, 0, 1);
    grid->addLayout(printer, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    for (int i = 0; i < 2; ++i) {
        // A switch toggles two buttons, one off and one on; acting only on the checked one runs
        // the handler once.
        connect(optRange_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RangeChanged();
        });
        connect(optPrintOpt_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                PrintWhatChanged();
        });
    }
    // `activated` comes only from a choice by the user, so the setCurrentIndex inside ListChosen
    // does not lead back here.
    connect(cboList_, &QComboBox::activated, this, [this](int page) { ListChosen(page); });
}

void frmPrint::Load()
{
    cboList_->addItems(ListEntries(report_.Pages->LastPage()));
    // An index outside the list moves to the nearest end: page 7 with a last page of 3 becomes 3.
    const int page = std::clamp(hooks_.GraphShown ? report_.GraphPage : report_.TextPage, 0,
                                report_.Pages->LastPage());
    ListChosen(page);
    cboPrinter_->addItems(PrinterChoices(*printers_));
    cboPrinter_->setCurrentIndex(0);
    // Both options start unchecked, so these two calls fire `toggled`, and PrintWhatChanged and
    // RangeChanged set the enabled states. This works only because the connections were made
    // before Load.
    optPrintOpt_[1]->setChecked(true);
    optRange_[1]->setChecked(true);
}

void frmPrint::ListChosen(int page)
{
    cboList_->setCurrentIndex(page);
    const measure::PageRange range = measure::GetPageRange(report_.Pages->At(page));
    listLast_ = range.last;
    // With a last record of 250 and 50 records on the page, the first is 250 - 50 + 1 = 201. A
    // count of 0 would put the first one above the last.
    listFirst_ = range.last - range.count + 1;
    lblRange_[0]->setText(QString::number(listFirst_));
    lblRange_[1]->setText(QString::number(listLast_));
}

// Choosing the graph moves the list to the report's graph page and locks the list controls.
// Returning to text unlocks them but leaves that page selected, not the earlier one.
void frmPrint::PrintWhatChanged()
{
    const bool text = !GraphChosen();
    if (!text)
        ListChosen(std::clamp(report_.GraphPage, 0, report_.Pages->LastPage()));
    lblList_->setEnabled(text);
    cboList_->setEnabled(text);
    lblListRange_->setEnabled(text);
    for (int i = 0; i < 2; ++i) {
        lblRangeCaption_[i]->setEnabled(text);
        lblRange_[i]->setEnabled(text);
    }
}

// Either choice empties the boxes, so a typed range does not survive a switch to all records and
// back. Enabling comes before the focus call, because a disabled widget cannot take the focus.
void frmPrint::RangeChanged()
{
    const bool records = optRange_[1]->isChecked();
    for (int i = 0; i < 2; ++i) {
        lblBox_[i]->setEnabled(records);
        txtRange_[i]->setEnabled(records);
        txtRange_[i]->clear();
    }
    if (records)
        FocusFrom();
}

bool frmPrint::GraphChosen() const
{
    return optPrintOpt_[0]->isChecked();
}

bool frmPrint::PdfChosen() const
{
    return cboPrinter_->currentText() == PdfFileChoice;
}

void frmPrint::FocusFrom()
{
    // Load gets here while the dialog is still hidden; Qt then remembers the box and focuses it
    // once the window becomes active. With all records chosen the box is disabled and the call has
    // no effect.
    txtRange_[0]->setFocus(Qt::OtherFocusReason);
}

} // namespace korvalen::printing
