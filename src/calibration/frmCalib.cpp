/*
 * Builds the calibration dialog for one channel and switches it between entering points, showing
 * the stored calibration and confirming a new one. The constructor creates the controls and then
 * calls Load, which fills them from the model and picks the first view. The three views share one
 * window: ShowSummary changes the buttons and lays the summary page over the lists and boxes. The
 * page's rows and columns are derived from the same constants as the controls, so both must be
 * changed together. Slopes are computed while the summary is laid out, so showing a summary also
 * updates data.
 */
#include "calibration/frmCalib.h"

#include "calibration/SummaryPage.h"
#include "common/Helpers.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace korvalen {

namespace {

// The dialog's design, in twips of its client area.
constexpr int Left = 120;
// These sizes build on each other: the last button ends at 120 + 4 * 1185 + 1095 = 5955, the rules
// at 6105, and the client area is 6225 wide.
constexpr int LabelWidth = 1500;
constexpr int X0 = 1680; // the standard boxes' left edge, where the summary page starts
constexpr int InfoTop[] = {120, 420, 720};
constexpr int UpperRule = 1080;
constexpr int CountTop = 1200; // "Calibration Points:"
constexpr int HeadingTop = 1620;
constexpr int RowTop0 = 2040;
constexpr int RowPitch = 405;
constexpr int BoxHeight = 330;
constexpr int LabelDrop = 45; // a label's text stands level with the text of its box
constexpr int LabelHeight = 240;
constexpr int BoxWidth = 1935;
constexpr int SignalLeft = X0 + 1935; // "Signal (mV)": x1 and x2 of the page derive from it
constexpr int SignalWidth = 1200;
constexpr int ReadingLeft = X0 + 2040;
constexpr int ReadingWidth = 1095;
constexpr int ButtonWidth = 1095;
constexpr int ButtonGap = 90;
constexpr int ButtonHeight = 375;
constexpr int PageTop = CountTop + LabelDrop;
// The buttons stand in the order cmdSys(0), (1), (4), (2), (3).
constexpr int ButtonSlot[] = {0, 1, 3, 4, 2};
constexpr int FinishRight = Left + 4 * (ButtonWidth + ButtonGap) + ButtonWidth;
constexpr int RuleRight = FinishRight + 150;
constexpr int ClientWidth = RuleRight + Left;

// Top of the box in row x, counted from 0: row 5 starts at 2040 + 5 * 405 = 4065.
int RowTop(int x)
{
    return RowTop0 + x * RowPitch;
}

} // namespace

// The window flags leave a title bar without a close button, so the dialog is left through its own
// buttons. The channel is clamped once here, because it later indexes the model's arrays directly.
frmCalib::frmCalib(CalibrationParts parts, QWidget *mainWindow, std::function<void(int)> onStored)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , state_(parts)
    , mainWindow_(mainWindow)
    , onStored_(std::move(onStored))
    , urlOpener_(DesktopUrlOpener())
    , printer_([this](const PrintInput &input) {
        // The file name and the folder are read when printing is asked for, not when the dialog is
        // built, so a recording started in between counts.
        PrintOnDefaultPrinter(input, state_.Messages, state_.Recording.DataFileName,
                              state_.Data.Project.MeasurementFolder);
    })
    , channel_(std::clamp<int>(parts.Data.CalibratingChannel, 0, MaxChannels - 1))
{
    // Not a child of the main window: disabling that must leave this dialog usable.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmCalib"));
    setModal(false);
    setFont(CalibFont());
    PaintDialogGrey(this);
    // The controls must exist before Load fills them.
    BuildControls();
    Load();
}

frmCalib::~frmCalib()
{
    // Covers a dialog destroyed without having been ended; ended_ keeps the ending from running
    // twice.
    if (!ended_)
        EndDialog();
}

// Creates the controls at their fixed places. The lower rule, the summary page, the buttons and
// the window height depend on the number of points and are placed in LayoutForPointCount.
void frmCalib::BuildControls()
{
    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    static const char *const titles[] = {
        "Electrode Type:", "Located Channel:", "Last Calib Date:", "Calibration Points:",
        "Standards:",      "pH Buffer",        "Signal (mV)"};
    // Titles 0 to 6 come from this table; the row numbers "1." to "6." follow from index 7.
    for (int i = 0; i < 7; ++i)
        lblTitle_[i] = label(QStringLiteral("lblTitle%1").arg(i), QString::fromLatin1(titles[i]));
    for (int i = 0; i < 3; ++i) {
        PlaceTwips(lblTitle_[i], Left, InfoTop[i], LabelWidth, LabelHeight);
        lblInfo_[i] = label(QStringLiteral("lblInfo%1").arg(i), QString());
        MakeValueLabel(lblInfo_[i], lblTitle_[i]->text().chopped(1)); // the caption without ":"
        PlaceTwips(lblInfo_[i], X0, InfoTop[i], RuleRight - X0, LabelHeight);
    }
    PlaceTwips(lblTitle_[3], Left, CountTop + LabelDrop, LabelWidth, LabelHeight);
    PlaceTwips(lblTitle_[4], Left, HeadingTop + LabelDrop, LabelWidth, LabelHeight);
    PlaceTwips(lblTitle_[5], X0, HeadingTop + LabelDrop, BoxWidth, LabelHeight);
    PlaceTwips(lblTitle_[6], SignalLeft, HeadingTop + LabelDrop, SignalWidth, LabelHeight);
    lblTitle_[6]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    cboCalibPtrs_ = new QComboBox(this);
    cboCalibPtrs_->setObjectName(QStringLiteral("cboCalibPtrs"));
    cboCalibPtrs_->setAccessibleName(QStringLiteral("Calibration Points"));
    PlaceTwips(cboCalibPtrs_, X0, CountTop, 900, BoxHeight);
    cboCalibPtrs_->installEventFilter(this);
    cboUnits_ = new QComboBox(this);
    cboUnits_->setObjectName(QStringLiteral("cboUnits"));
    cboUnits_->setAccessibleName(QStringLiteral("Standards unit"));
    PlaceTwips(cboUnits_, X0, HeadingTop, BoxWidth, BoxHeight);

    for (int x = 0; x < MaxCalibPoints; ++x) {
        lblTitle_[7 + x] =
            label(QStringLiteral("lblTitle%1").arg(7 + x), QStringLiteral("%1.").arg(x + 1));
        PlaceTwips(lblTitle_[7 + x], Left, RowTop(x) + LabelDrop, LabelWidth, LabelHeight);
        txtEntry_[x] = new QLineEdit(this);
        txtEntry_[x]->setObjectName(QStringLiteral("txtEntry%1").arg(x));
        PlaceTwips(txtEntry_[x], X0, RowTop(x), BoxWidth, BoxHeight);
        txtEntry_[x]->installEventFilter(this);
        // The first box starts highlighted, matching currentPoint_ = 0 and boxHighlighted_ = true
        // in Load.
        SetBoxColour(txtEntry_[x], x == 0);
        lblReading_[x] = label(QStringLiteral("lblReading%1").arg(x), QString());
        MakeReadingCell(lblReading_[x]);
        MakeValueLabel(lblReading_[x], QStringLiteral("Signal (mV) point %1").arg(x + 1));
        PlaceTwips(lblReading_[x], ReadingLeft, RowTop(x), ReadingWidth, BoxHeight);
    }
    // The readings are one stop of the Tab chain after the boxes; the arrows go through them.
    new ValueGrid(this, {{lblReading_[0]},
                         {lblReading_[1]},
                         {lblReading_[2]},
                         {lblReading_[3]},
                         {lblReading_[4]},
                         {lblReading_[5]}});

    linDividor_[0] = new EtchedRule(this);
    linDividor_[1] = new EtchedRule(this);
    linDividor_[0]->setObjectName(QStringLiteral("linDividorUpper"));
    linDividor_[1]->setObjectName(QStringLiteral("linDividorLower"));

    picPage_ = new SummaryPage(this);
    picPage_->setObjectName(QStringLiteral("picPage"));
    picPage_->hide();

    static const char *const buttons[] = {"&Read", "&Clear", "&Help", "&Finish", "C&ancel"};
    // The index is the button's identity in cmdSysClicked, not its place on the screen, which
    // ButtonSlot gives. Captions 0 and 1 change with the view.
    for (int i = 0; i < 5; ++i) {
        cmdSys_[i] = new QPushButton(QString::fromLatin1(buttons[i]), this);
        cmdSys_[i]->setObjectName(QStringLiteral("cmdSys%1").arg(i));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a box would
        // then press one of them.
        cmdSys_[i]->setAutoDefault(false);
        connect(cmdSys_[i], &QPushButton::clicked, this, [this, i] { cmdSysClicked(i); });
    }

    tmrRead_ = new QTimer(this);
    tmrRead_->setObjectName(QStringLiteral("tmrRead"));
    // In milliseconds: a tick every 1.5 seconds in simulation, otherwise 20 ticks a second.
    tmrRead_->setInterval(state_.Config.SimulationMode ? 1500 : 50);
    connect(tmrRead_, &QTimer::timeout, this, &frmCalib::ReadTick);

    connect(cboCalibPtrs_, &QComboBox::currentIndexChanged, this, &frmCalib::PointCountChanged);
    connect(cboUnits_, &QComboBox::currentIndexChanged, this, &frmCalib::UnitChanged);
}

// Fills the dialog from the channel's records, and disables the main window only at the end, once
// the first view stands. loadingForm_ is set throughout the filling, so that handlers can tell it
// from a change made by the user.
void frmCalib::Load()
{
    const ElectrodeRecord &electrode = state_.Data.Electrodes[channel_];
    const CalibrationRecord &calibration = state_.Data.Calibrations[channel_];
    cancelPressed_ = false;
    loadingForm_ = true;
    currentPoint_ = 0;
    pointRecorded_.fill(false);
    boxHighlighted_ = true;
    linear_ = KindOfType(electrode.ElectrodeType) == ChannelKind::PH;

    {
        // Adding the first item would already signal a change. The signals are blocked, and the
        // handler is called once by hand after the list is complete.
        const QSignalBlocker blocker(cboCalibPtrs_);
        for (int n = 2; n <= MaxCalibPoints; ++n)
            cboCalibPtrs_->addItem(QString::number(n));
        const int stored = calibration.CalibPointCount;
        // The list begins at 2, so 4 stored points select index 2. A stored count outside the list
        // falls back to two points.
        cboCalibPtrs_->setCurrentIndex(stored >= 2 && stored <= MaxCalibPoints ? stored - 2 : 0);
    }
    PointCountChanged(cboCalibPtrs_->currentIndex());

    if (linear_) {
        state_.Data.LinearTableMode = -1;
        cboUnits_->hide();
        lblTitle_[5]->show();
        lblTitle_[4]->setText(QStringLiteral("Calibration Point:"));
        // This is real text in the box, not a placeholder property, so reading the box returns it
        // until something else is typed.
        txtEntry_[0]->setText(QStringLiteral("< Type pH value here >"));
        NameStandardBoxes(QStringLiteral("pH Buffer"));
    } else {
        state_.Data.LinearTableMode = 0;
        {
            // Blocked for the same reason as the point list, with UnitChanged called by hand
            // afterwards.
            const QSignalBlocker blocker(cboUnits_);
            cboUnits_->addItem(QStringLiteral("Concentration (ppm)"));
            cboUnits_->addItem(QStringLiteral("Concentration (mol/l)"));
            cboUnits_->setCurrentIndex(UnitPosition(calibration.CalibUnit));
        }
        UnitChanged(cboUnits_->currentIndex());
        lblTitle_[5]->hide();
        lblTitle_[4]->setText(QStringLiteral("Standards:"));
        NameStandardBoxes(QStringLiteral("Standard"));
        cboUnits_->show();
        // The unit list and the "pH Buffer" title occupy the same place, so only one of the two is
        // shown.
        cboUnits_->raise();
    }

    SetValueText(lblInfo_[0], electrode.ElectrodeType);
    SetValueText(lblInfo_[1], QStringLiteral("Channel %1").arg(channel_ + 1));
    if (calibration.CalibPointCount <= 0) {
        SetValueText(lblInfo_[2], QStringLiteral("None"));
        ShowSummary(View::Entry);
    } else {
        SetValueText(lblInfo_[2], calibration.CalibDate);
        // The points must be copied before ShowSummary, which draws from these arrays. The limit
        // keeps a larger stored count inside them.
        for (int x = 0; x < std::min<int>(calibration.CalibPointCount, MaxCalibPoints); ++x) {
            pointStandards_[x] = calibration.CalibStandards[x];
            pointReadings_[x] = calibration.CalibMilliVolts[x];
        }
        ShowSummary(View::Stored);
    }

    loadingForm_ = false;
    SetTopmost(this);
    busy_.Restore();
    if (mainWindow_) {
        // Disabling the window moves its focus on; it comes back to the button that opened
        // the dialog when the dialog ends.
        opener_ = mainWindow_->focusWidget();
        mainWindow_->setEnabled(false);
    }
}

// Gives each box a spoken name such as "pH Buffer point 1", because its visible labels are
// separate widgets.
void frmCalib::NameStandardBoxes(const QString &caption)
{
    for (int x = 0; x < MaxCalibPoints; ++x)
        txtEntry_[x]->setAccessibleName(QStringLiteral("%1 point %2").arg(caption).arg(x + 1));
}

// Moves everything below the rows to suit the point count. For 2 points the last row starts at
// 2445, the rule stands at 2445 + 330 + 200 = 2975, the buttons at 3190, and the client area is
// 3865 high.
void frmCalib::LayoutForPointCount()
{
    // A count of 0 is laid out as one row, which keeps the row index from going negative.
    const int n = std::max(chosenPoints_, 1);
    const int rule = RowTop(n - 1) + BoxHeight + 200;
    const int buttonsTop = rule + 15 + 200;
    for (int i = 0; i < 5; ++i) {
        // Button 4 has slot 2, so it stands at 120 + 2 * 1185 = 2490, between buttons 1 and 2.
        PlaceTwips(cmdSys_[i], Left + ButtonSlot[i] * (ButtonWidth + ButtonGap), buttonsTop,
                   ButtonWidth, ButtonHeight);
    }
    PlaceRules(RuleRight);
    linDividor_[1]->PlaceRule(Left, rule, RuleRight);
    // The page reaches from the point count line to the lower rule, and so covers the lists, the
    // boxes and the readings.
    PlaceTwips(picPage_, X0, PageTop, RuleRight - X0, rule - PageTop);
    setFixedSize(Px(ClientWidth), Px(buttonsTop + ButtonHeight + 300));
}

void frmCalib::PlaceRules(int right)
{
    linDividor_[0]->PlaceRule(Left, UpperRule, right);
}

// Converts dialog positions to page positions by subtracting the page's own corner, X0 and
// PageTop. This puts the page's texts level with the labels that stay visible at its left.
SummaryGeometry frmCalib::PageGeometry() const
{
    SummaryGeometry geometry;
    // Gives 1935 - 200 = 1735 for the potentials; the slopes follow at 1935 + 1200 - 350 = 2785.
    geometry.X1 = SignalLeft - X0 - 200;
    geometry.X2 = SignalLeft + SignalWidth - X0 - 350;
    geometry.HeadingY = HeadingTop + LabelDrop - PageTop;
    // The first row lies at 2040 + 45 - 1245 = 840 on the page.
    for (int x = 0; x < MaxCalibPoints; ++x)
        geometry.RowTop[x] = RowTop(x) + LabelDrop - PageTop;
    geometry.RowHeight = LabelHeight;
    return geometry;
}

QString frmCalib::StandardHeading() const
{
    // The list's current text stays available while the list is hidden behind the summary.
    return linear_ ? QStringLiteral("pH Buffer") : cboUnits_->currentText();
}

// Switches the buttons, lists and title to a view and, unless it is the entry view, lays out the
// summary from pointStandards_ and pointReadings_. Those arrays must therefore be up to date
// before the call.
void frmCalib::ShowSummary(View view)
{
    view_ = view;
    const bool entry = view == View::Entry;
    // Which of cmdSys(0) to (4) the view shows.
    using Shown = std::array<bool, 5>;
    // The stored view drops button 3, since there is nothing new to finish; the confirmation drops
    // buttons 0 and 4 and turns button 1 into the way back.
    const Shown shown = entry                  ? Shown{true, true, true, true, true}
                        : view == View::Stored ? Shown{true, true, true, false, true}
                                               : Shown{false, true, true, true, false};
    if (entry) {
        cmdSys_[0]->setText(calibcaption::Read);
        cmdSys_[1]->setText(QStringLiteral("&Clear"));
    } else if (view == View::Stored) {
        cmdSys_[0]->setText(calibcaption::Continue);
        cmdSys_[1]->setText(QStringLiteral("&Print"));
    } else {
        cmdSys_[1]->setText(QStringLiteral("&Back"));
    }
    if (!entry) {
        // The summary covers the lists and the boxes: the focus goes to the view's own button
        // before they hide, or the toolkit would hand it on to a covered box.
        const auto at = std::find(cmdSys_.begin(), cmdSys_.end(), focusWidget());
        // The focus moves if it is not on a button, or is on one that the new view hides. It goes
        // to button 0 in the stored view and to button 3 in the confirmation.
        if (at == cmdSys_.end() || !shown[static_cast<size_t>(at - cmdSys_.begin())])
            cmdSys_[view == View::Stored ? 0 : 3]->setFocus(Qt::OtherFocusReason);
    }
    for (size_t i = 0; i < cmdSys_.size(); ++i)
        cmdSys_[i]->setVisible(shown[i]);
    cboCalibPtrs_->setVisible(entry);
    cboUnits_->setVisible(entry && !linear_);
    lblTitle_[5]->setVisible(linear_);
    ShowPointRows();
    if (entry) {
        picPage_->hide();
        setWindowTitle(QStringLiteral("Electrode Calibration"));
        return;
    }

    setWindowTitle(QStringLiteral("Calibration Summary"));
    picPage_->show();
    picPage_->raise();

    // The stored view shows the channel's own points, however many it holds.
    const int stored = state_.Data.Calibrations[channel_].CalibPointCount;
    SummaryInput input;
    input.PointCount = view == View::Stored ? std::clamp(stored, 1, MaxCalibPoints) : chosenPoints_;
    input.Standards = pointStandards_;
    input.Readings = pointReadings_;
    input.Linear = linear_;
    input.StandardHeading = StandardHeading();
    SummaryLayout layout = LayoutSummary(input, PageGeometry());
    if (view == View::Stored) {
        // Showing the stored view writes the freshly computed slopes back to the model. In the
        // confirmation they are kept aside as pending, so the stored calibration is not changed by
        // looking at the new one.
        state_.Data.Calibrations[channel_].CalibSlopes = layout.Slopes;
    } else {
        pendingSlopes_ = layout.Slopes;
        pendingFailed_ = layout.Failed;
    }
    // Copied out first, because the layout is moved into the page on the next line.
    const bool failed = layout.Failed;
    picPage_->SetLayout(std::move(layout));
    // The spoken text is the page's accessible name, which SetLayout has just renewed, so the
    // announcement has to follow it.
    if (view == View::Confirmation) // asked for with "&Finish": the new points and slopes
        Announce(this, picPage_->accessibleName());
    // The message comes last, when the page already holds the layout with "Error" in it.
    if (failed)
        state_.ShowMessage(IncorrectCalibrationMessage, mb::Exclamation);
}

const SummaryLayout &frmCalib::Summary() const
{
    return picPage_->PageLayout();
}

// Prints the calibration stored in the model, not the points on the page, so pending values are
// left out. The record is copied into the input, and with an empty printer_ nothing happens.
void frmCalib::PrintSummary()
{
    PrintInput input;
    input.ElectrodeType = state_.Data.Electrodes[channel_].ElectrodeType;
    input.Channel = channel_;
    input.Calibration = state_.Data.Calibrations[channel_];
    if (printer_)
        printer_(input);
}

} // namespace korvalen
