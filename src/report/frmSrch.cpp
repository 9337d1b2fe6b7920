#include "report/frmSrch.h"

#include "common/Model.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace korvalen {

namespace {

const QString Ready = QStringLiteral("Ready");
const QString Searching = QStringLiteral("Searching the record...");
const QString NotFound = QStringLiteral("Not Found");

// The design keeps the window about 413 px wide; its height follows the desktop's font.
constexpr int DesignWidth = 413;

// A list as wide as its widest possible entry needs.
void FitListTo(QComboBox *box, const QStringList &widest)
{
    box->addItems(widest);
    box->setMinimumWidth(box->sizeHint().width());
    box->clear();
}

QLabel *Caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QLabel *ValueLabel(const QString &accessibleName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MakeValueLabel(label, accessibleName);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

frmSrch::frmSrch(const ReportState &report, int channelCount, QWidget *parent)
    : QDialog(parent)
    , report_(report)
    , channelCount_(channelCount)
{
    setWindowTitle(QStringLiteral("Record Search"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    const QSize hint = layout()->sizeHint();
    setFixedSize(std::max(DesignWidth, hint.width()), hint.height());
    SetTopmost(this);
    LoadSignalList();
}

void frmSrch::BuildControls()
{
    const QFontMetrics metrics(font());
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // The time and date take two lines, the date the longer one; the entry is as wide.
    const int valueWidth =
        metrics.horizontalAdvance(QStringLiteral("00.Mmm.0000")) + 3 * metrics.averageCharWidth();

    grid->addWidget(Caption(QStringLiteral("Record Number:"), this), 0, 0);
    txtEntry_ = new QLineEdit(this);
    txtEntry_->setFixedWidth(valueWidth);
    txtEntry_->setAccessibleName(QStringLiteral("Record Number"));
    txtEntry_->setMaxLength(10);
    // Digits only, also when pasted; Backspace, Enter and the editing keys work as ever.
    txtEntry_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    connect(txtEntry_, &QLineEdit::textChanged, this, &frmSrch::txtEntryChanged);
    connect(txtEntry_, &QLineEdit::returnPressed, this, &frmSrch::txtEntryReturn);
    grid->addWidget(txtEntry_, 0, 1);

    grid->addWidget(Caption(QStringLiteral("Time And Date:"), this), 1, 0);
    lblRtn_[0] = ValueLabel(QStringLiteral("Time And Date"), this);
    lblRtn_[0]->setWordWrap(true);
    lblRtn_[0]->setFixedSize(valueWidth, 2 * metrics.height() + 6);
    grid->addWidget(lblRtn_[0], 1, 1);

    grid->addWidget(Caption(QStringLiteral("Status:"), this), 2, 0);
    lblStatus_ = new QLabel(Ready, this);
    MakeValueLabel(lblStatus_, QStringLiteral("Status"));
    grid->addWidget(lblStatus_, 2, 1);

    fraValue_ = new QGroupBox(QStringLiteral("Value Check"), this);
    auto *frame = new QGridLayout(fraValue_);
    frame->setContentsMargins(6, 4, 6, 6);
    frame->setSpacing(4);
    cboChan_ = new QComboBox(fraValue_);
    cboChan_->setAccessibleName(QStringLiteral("Signal"));
    FitListTo(cboChan_, {QStringLiteral("Chan. 8"), QStringLiteral("Temp. 4")});
    cboUnit_ = new QComboBox(fraValue_);
    cboUnit_->setAccessibleName(QStringLiteral("Unit"));
    FitListTo(cboUnit_, {units::MolPerLitre, units::Ppm, units::DegreeCelsius});
    cboUnit_->setEnabled(false);
    lblRtn_[1] = ValueLabel(QStringLiteral("Value"), fraValue_);
    lblRtn_[1]->setMinimumHeight(txtEntry_->sizeHint().height());
    frame->addWidget(cboChan_, 0, 0);
    frame->addWidget(cboUnit_, 0, 1);
    frame->addWidget(lblRtn_[1], 1, 0, 1, 2);
    frame->setColumnStretch(0, 1);
    grid->addWidget(fraValue_, 0, 2, 3, 1);
    // Only a user's choice runs the handlers (also a choice of the entry already chosen, which
    // shows a text such as "NA" as it stands), never the program's own filling of the lists.
    connect(cboChan_, &QComboBox::activated, this, &frmSrch::cboChanClicked);
    connect(cboUnit_, &QComboBox::activated, this, &frmSrch::cboUnitClicked);

    grid->addWidget(Caption(QStringLiteral("Comment:"), this), 3, 0);
    txtComment_ = new QLineEdit(this);
    txtComment_->setReadOnly(true);
    txtComment_->setAccessibleName(QStringLiteral("Comment"));
    QPalette looksReadOnly = txtComment_->palette();
    looksReadOnly.setColor(QPalette::Base, looksReadOnly.color(QPalette::Window));
    txtComment_->setPalette(looksReadOnly);
    grid->addWidget(txtComment_, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    // The results are one stop of the Tab chain; the arrow keys go through them.
    new ValueGrid(this, {{lblRtn_[0]}, {lblStatus_}, {lblRtn_[1]}});
}

void frmSrch::LoadSignalList()
{
    cboChan_->clear();
    signalMap_.clear();
    for (const report::SignalEntry &entry : report::SignalList(report_, channelCount_)) {
        cboChan_->addItem(entry.Caption);
        signalMap_.push_back(entry.Slot);
    }
    if (!signalMap_.empty()) {
        cboChan_->setCurrentIndex(0);
        ShowSignalValue(signalMap_.front()); // empty until a record is found
    }
}

void frmSrch::ReportFileChanged()
{
    values_ = {};
    found_ = false;
    cboUnit_->clear();
    cboUnit_->setEnabled(false);
    cboChan_->setEnabled(true);
    txtComment_->clear();
    SetValueText(lblRtn_[0], QString());
    SetValueText(lblRtn_[1], QString());
    SetValueText(lblStatus_, Ready);
    LoadSignalList();
}

void frmSrch::txtEntryChanged()
{
    SetListsEnabled(false);
}

void frmSrch::txtEntryReturn()
{
    if (txtEntry_->text().isEmpty())
        return;
    txtEntry_->selectAll();
    SearchRecord();
}

void frmSrch::SearchRecord()
{
    SetValueText(lblStatus_, Searching);
    lblStatus_->repaint();
    const std::optional<int32_t> number = report::RecordNumberFromEntry(txtEntry_->text());
    const report::SearchResult result =
        number ? report::SearchRecord(report_, channelCount_, *number) : report::SearchResult{};
    if (!result.Found) {
        // The lists stay grey: the value table still holds an earlier record, which must not
        // be shown as this one's.
        cboUnit_->clear();
        SetListsEnabled(false);
        SetValueText(lblStatus_, NotFound);
        txtComment_->clear();
        SetValueText(lblRtn_[0], QString());
        SetValueText(lblRtn_[1], QString());
        Announce(this, NotFound);
        return;
    }
    values_ = result.Values;
    found_ = true;
    // The time on the first of the label's two lines, the date on the second (the label
    // would otherwise break inside the date); screen readers keep the one line.
    const QString &t = result.TimeAndDate;
    const bool twoLines = t.size() > 9 && t[8] == QLatin1Char(' ');
    SetValueText(lblRtn_[0], twoLines ? t.left(8) + QLatin1Char('\n') + t.mid(9) : t, t);
    txtComment_->setText(result.Comment);
    txtComment_->setCursorPosition(0);
    const int entry = cboChan_->currentIndex();
    if (entry >= 0 && entry < static_cast<int>(signalMap_.size()))
        ShowSignalValue(signalMap_[static_cast<size_t>(entry)]);
    SetValueText(lblStatus_, Ready);
    SetListsEnabled(true);
    // The result is told where the user typed the number.
    Announce(this, QStringLiteral("Record %1: %2, %3 %4 %5")
                       .arg(txtEntry_->text(), t, cboChan_->currentText(), cboUnit_->currentText(),
                            lblRtn_[1]->text()));
}

void frmSrch::cboChanClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(signalMap_.size()))
        return;
    ShowSignalValue(signalMap_[static_cast<size_t>(index)]);
}

void frmSrch::cboUnitClicked(int index)
{
    const int entry = cboChan_->currentIndex();
    if (index < 0 || entry < 0 || entry >= static_cast<int>(signalMap_.size()))
        return;
    SetValueText(lblRtn_[1], report::UnitValueText(values_, signalMap_[static_cast<size_t>(entry)],
                                                   index, cboUnit_->itemText(index)));
}

void frmSrch::ShowSignalValue(int slot)
{
    const report::SignalView view = report::ShowSignalValue(report_, values_, found_, slot);
    cboUnit_->clear();
    cboUnit_->addItems(view.Units);
    cboUnit_->setCurrentIndex(view.Units.isEmpty() ? -1 : 0);
    SetValueText(lblRtn_[1], view.Value);
}

void frmSrch::SetListsEnabled(bool on)
{
    cboChan_->setEnabled(on);
    cboUnit_->setEnabled(on);
}

} // namespace korvalen
