/*
 * Builds the widgets of the dialog, fills them and switches between its two pages, which lie on
 * top of each other above one shared row of buttons. The constructor runs the three Build methods
 * and then Load, which needs the widgets of all three. Widgets are made for all eight channels and
 * the surplus ones hidden, so a channel's index is the same in both variants. ShowDialogPage draws
 * whatever dialogPage_ and selectedChannels_ say, so both have to be set before it is called.
 */
#include "calibration/SimultCalib.h"

#include "calibration/SimultInstructions.h"
#include "common/Helpers.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace korvalen {

namespace {

// The dialog's design, in twips of its client area.
constexpr int Left = 250;
constexpr int ListLeft = 2000;
constexpr int BoxHeight = 330;
// A label's text sits this much lower than the box beside it, so that both can be given the same
// y.
constexpr int LabelDrop = 45;
constexpr int LabelHeight = 240;
constexpr int ColumnLeft0 = 2000;
constexpr int ColumnPitch = 1100;
constexpr int CellWidth = 1000;
constexpr int PointTop0 = 1800;
constexpr int PointPitch = 780;
constexpr int CellDrop = 375; // the mV line of a point, below its concentration line
constexpr int UnitLabelLeft = 600;
// Eight columns and a right margin equal to the left one: 2000 + 7 × 1100 + 1000 + 250 = 10950.
constexpr int PageWidth = ColumnLeft0 + 7 * ColumnPitch + CellWidth + Left;
// Six points, the last with its mV line, and 100 to spare: 1800 + 5 × 780 + 375 + 330 + 100 =
// 6505. The rule and the buttons are placed from this height down, so a taller page moves them
// along.
constexpr int PageHeight = PointTop0 + 5 * PointPitch + CellDrop + BoxHeight + 100;
constexpr int RuleTop = PageHeight + 400;
constexpr int ButtonsTop = RuleTop + 15 + 250;
constexpr int ButtonWidth = 1500;
constexpr int ButtonGap = 120;
constexpr int ButtonHeight = 375;
constexpr int ClientHeight = ButtonsTop + ButtonHeight + 250;
// Page 1.
constexpr int ChoiceTop0 = 1150;
constexpr int ChoicePitch = 420;
constexpr int TypeLeft = 2250;
constexpr int CheckLeft = 4500;
constexpr int DateLeft = 6000;

// Takes the channel counted from 0: channel 3, shown as "4.", starts at 2000 + 3 × 1100 = 5300.
int ColumnLeft(int channel)
{
    return ColumnLeft0 + channel * ColumnPitch;
}
// Top of a point's concentration line, with the point counted from 0; its mV line is CellDrop
// further down.
int PointTop(int j)
{
    return PointTop0 + j * PointPitch;
}

} // namespace

// Any configured channel count other than 8 is taken as 4, so loops up to channelCount_ stay
// inside the arrays of MaxChannels.
SimultCalib::SimultCalib(CalibrationParts parts, QWidget *mainWindow, const QString &calibratingBox,
                         std::function<void(int)> onStored)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
    , state_(parts)
    , mainWindow_(mainWindow)
    , onStored_(std::move(onStored))
    , channelCount_(parts.Config.ChannelCount == 8 ? 8 : 4)
    , setupAveragingText_(TrimControlChars(calibratingBox))
{
    // Not a child of the main window: disabling that must leave this dialog usable.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SimultCalib"));
    setModal(false);
    setWindowTitle(QStringLiteral("Simultaneous Calibration"));
    // Has to come before the pages are built: BuildPage1 derives the heading's size from font().
    setFont(CalibFont());
    PaintDialogGrey(this);
    BuildPage1();
    BuildPage2();
    BuildButtons();
    setFixedSize(Px(PageWidth), Px(ClientHeight));
    Load();
}

// Covers a dialog that is destroyed without an accepted close; after closeEvent has ended it,
// ended_ is already true. The read timer that EndDialog uses is a child object, which Qt deletes
// only after this body has run.
SimultCalib::~SimultCalib()
{
    if (!ended_)
        EndDialog();
}

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, int x, int y,
                  int width)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(label, x, y + LabelDrop, width, LabelHeight);
    return label;
}

} // namespace

// lblInfo_ holds three blocks of eight: channel numbers from 0, calibration dates from 8 and
// electrode types from 16. Load writes to the same offsets.
void SimultCalib::BuildPage1()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("picPage0"));
    PlaceTwips(page, 0, 0, PageWidth, PageHeight);
    picPage_[0] = page;

    lblTitle_[0] = MakeLabel(page, QStringLiteral("lblTitle0"),
                             QStringLiteral("Simultaneous Calibration"), Left, 200, 6000);
    QFont heading = font();
    heading.setBold(true);
    heading.setPointSizeF(font().pointSizeF() * 1.5);
    lblTitle_[0]->setFont(heading);
    // MakeLabel gave it the normal label height and drop; the text at 1.5 times the size needs the
    // taller box.
    PlaceTwips(lblTitle_[0], Left, 200, 6000, 420);
    lblTitle_[1] = MakeLabel(page, QStringLiteral("lblTitle1"), QStringLiteral("Channel Number"),
                             Left, 700, 1900);
    lblTitle_[3] = MakeLabel(page, QStringLiteral("lblTitle3"), QStringLiteral("Electrode Type"),
                             TypeLeft, 700, 2000);
    lblTitle_[2] = MakeLabel(page, QStringLiteral("lblTitle2"), QStringLiteral("Last Calib Date"),
                             DateLeft, 700, 2500);
    for (int i = 0; i < MaxChannels; ++i) {
        const int y = ChoiceTop0 + i * ChoicePitch;
        lblInfo_[i] = MakeLabel(page, QStringLiteral("lblInfo%1").arg(i),
                                QStringLiteral("%1.").arg(i + 1), Left + 300, y, 800);
        const QString channel = QStringLiteral(" channel %1").arg(i + 1);
        lblInfo_[16 + i] =
            MakeLabel(page, QStringLiteral("lblInfo%1").arg(16 + i), QString(), TypeLeft, y, 2100);
        MakeValueLabel(lblInfo_[16 + i], QStringLiteral("Electrode Type") + channel);
        chkSimult_[i] = new QCheckBox(QStringLiteral("Yes"), page);
        chkSimult_[i]->setObjectName(QStringLiteral("chkSimult%1").arg(i));
        chkSimult_[i]->setAccessibleName(QStringLiteral("Channel %1").arg(i + 1));
        PlaceTwips(chkSimult_[i], CheckLeft, y, 1200, BoxHeight);
        connect(chkSimult_[i], &QCheckBox::toggled, this,
                [this, i](bool checked) { CheckClicked(i, checked); });
        lblInfo_[8 + i] =
            MakeLabel(page, QStringLiteral("lblInfo%1").arg(8 + i), QString(), DateLeft, y, 2500);
        MakeValueLabel(lblInfo_[8 + i], QStringLiteral("Last Calib Date") + channel);
        const bool used = i < channelCount_;
        for (QWidget *w :
             {static_cast<QWidget *>(lblInfo_[i]), static_cast<QWidget *>(chkSimult_[i]),
              static_cast<QWidget *>(lblInfo_[8 + i]), static_cast<QWidget *>(lblInfo_[16 + i])})
            w->setVisible(used);
    }
}

// lblTitle_ holds the captions 4 to 7, the point numbers from 8, the channel numbers from 14 and
// the electrode types from 23; index 22 stays null. lblDat_ holds the concentration captions from
// 0 and the mV captions from 6.
void SimultCalib::BuildPage2()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("picPage1"));
    PlaceTwips(page, 0, 0, PageWidth, PageHeight);
    picPage_[1] = page;

    lblTitle_[4] = MakeLabel(page, QStringLiteral("lblTitle4"),
                             QStringLiteral("Calibration Points:"), Left, 120, 1700);
    cboCalibPtrs_ = new QComboBox(page);
    cboCalibPtrs_->setObjectName(QStringLiteral("cboCalibPtrs"));
    cboCalibPtrs_->setAccessibleName(QStringLiteral("Calibration Points"));
    PlaceTwips(cboCalibPtrs_, ListLeft, 120, 900, BoxHeight);
    lblTitle_[5] =
        MakeLabel(page, QStringLiteral("lblTitle5"), QStringLiteral("Data Unit:"), Left, 540, 1700);
    cboUnits_ = new QComboBox(page);
    cboUnits_->setObjectName(QStringLiteral("cboUnits"));
    cboUnits_->setAccessibleName(QStringLiteral("Data Unit"));
    PlaceTwips(cboUnits_, ListLeft, 540, 2200, BoxHeight);
    // When the focus leaves this list for anything but its own popup or another window,
    // eventFilter sends it back to the current point's box.
    cboUnits_->installEventFilter(this);
    lblTitle_[6] = MakeLabel(page, QStringLiteral("lblTitle6"), QStringLiteral("Channel Number:"),
                             Left, 960, 1700);
    lblTitle_[7] = MakeLabel(page, QStringLiteral("lblTitle7"), QStringLiteral("Electrode Type:"),
                             Left, 1320, 1700);
    for (int i = 0; i < MaxChannels; ++i) {
        lblTitle_[14 + i] =
            MakeLabel(page, QStringLiteral("lblTitle%1").arg(14 + i),
                      QStringLiteral("%1.").arg(i + 1), ColumnLeft(i), 960, CellWidth);
        lblTitle_[23 + i] = MakeLabel(page, QStringLiteral("lblTitle%1").arg(23 + i), QString(),
                                      ColumnLeft(i), 1320, CellWidth);
        MakeValueLabel(lblTitle_[23 + i], QStringLiteral("Electrode Type channel %1").arg(i + 1));
    }
    for (int j = 0; j < MaxCalibPoints; ++j) {
        const int y = PointTop(j);
        lblTitle_[8 + j] = MakeLabel(page, QStringLiteral("lblTitle%1").arg(8 + j),
                                     QStringLiteral("%1.").arg(j + 1), Left, y, 300);
        lblDat_[j] = MakeLabel(page, QStringLiteral("lblDat%1").arg(j), QStringLiteral("ppm:"),
                               UnitLabelLeft, y, 1300);
        lblDat_[6 + j] = MakeLabel(page, QStringLiteral("lblDat%1").arg(6 + j),
                                   QStringLiteral("mV:"), UnitLabelLeft, y + CellDrop, 1300);
        txtDat_[j] = new QLineEdit(page);
        txtDat_[j]->setObjectName(QStringLiteral("txtDat%1").arg(j));
        txtDat_[j]->setAccessibleName(QStringLiteral("Concentration point %1").arg(j + 1));
        // Only a first position: ShowDialogPage stretches the box across the columns of the chosen
        // channels.
        PlaceTwips(txtDat_[j], ColumnLeft(0), y, CellWidth, BoxHeight);
        // eventFilter lets only the current point's box take typing; there Enter acts as "&Read".
        txtDat_[j]->installEventFilter(this);
        SetBoxColour(txtDat_[j], j == 0);
        for (int i = 0; i < MaxChannels; ++i) {
            auto *cell = new QLabel(page);
            cell->setObjectName(QStringLiteral("lblSig%1").arg(MaxChannels * j + i));
            MakeReadingCell(cell);
            MakeValueLabel(cell, QStringLiteral("mV point %1 channel %2").arg(j + 1).arg(i + 1));
            PlaceTwips(cell, ColumnLeft(i), y + CellDrop, CellWidth, BoxHeight);
            // Row by row, eight cells to a point, as Cell() computes it: point 2, channel 3 is 8 ×
            // 2 + 3 = 19.
            lblSig_[MaxChannels * j + i] = cell;
        }
    }
    // The readings are one stop of the Tab chain; the arrows move by point and by channel.
    QList<QList<QLabel *>> cells;
    for (int j = 0; j < MaxCalibPoints; ++j)
        cells.append(QList<QLabel *>(lblSig_.begin() + MaxChannels * j,
                                     lblSig_.begin() + MaxChannels * (j + 1)));
    new ValueGrid(page, cells);
    for (int i = channelCount_; i < MaxChannels; ++i) {
        lblTitle_[14 + i]->hide();
        lblTitle_[23 + i]->hide();
        for (int j = 0; j < MaxCalibPoints; ++j)
            Cell(j, i)->hide();
    }

    // Over the columns that the 4-channel variant does not use.
    RTXSimult_ = new QTextEdit(page);
    RTXSimult_->setObjectName(QStringLiteral("RTXSimult"));
    RTXSimult_->setReadOnly(true);
    // From 6500 to 10700, which leaves the right margin free, and down to 6405, the bottom of the
    // sixth point's mV line.
    PlaceTwips(RTXSimult_, ColumnLeft(4) + 100, 960, PageWidth - Left - ColumnLeft(4) - 100,
               PointTop(5) + CellDrop + BoxHeight - 960);
    RTXSimult_->setVisible(channelCount_ == 4);

    connect(cboCalibPtrs_, &QComboBox::currentIndexChanged, this, &SimultCalib::PointCountChanged);
    connect(cboUnits_, &QComboBox::currentIndexChanged, this, &SimultCalib::UnitChanged);
}

// The buttons belong to the dialog and not to a page, and lie below both pages, so switching and
// raising pages never covers them.
void SimultCalib::BuildButtons()
{
    rule_ = new EtchedRule(this);
    rule_->setObjectName(QStringLiteral("linRule"));
    static const char *const captions[] = {"&Next >", "&Read",   "&Clear", "&Average Number",
                                           nullptr,   "&Finish", "C&ancel"};
    for (int i = 0; i < 7; ++i) {
        // Index 4 has no button and its pointer stays null, which PlaceButtons has to check as
        // well.
        if (!captions[i])
            continue;
        cmdSys_[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdSys_[i]->setObjectName(QStringLiteral("cmdSys%1").arg(i));
        // Otherwise QDialog could press one of these buttons on Enter, the key that takes a
        // reading in a concentration box.
        cmdSys_[i]->setAutoDefault(false);
        connect(cmdSys_[i], &QPushButton::clicked, this, [this, i] { cmdSysClicked(i); });
    }
    tmrRead_ = new QTimer(this);
    tmrRead_->setObjectName(QStringLiteral("tmrRead"));
    // In milliseconds. The timer is only prepared here, not started.
    tmrRead_->setInterval(state_.Config.SimulationMode ? 1500 : 50);
    connect(tmrRead_, &QTimer::timeout, this, &SimultCalib::ReadTick);
}

void SimultCalib::PlaceButtons(bool pointPage)
{
    // Page 1: "&Next >", "C&ancel" ... "&Finish"; page 2 adds the reading buttons between.
    const int slots[7] = {0, 2, 3, 4, -1, 5, 1};
    for (int i = 0; i < 7; ++i) {
        if (!cmdSys_[i])
            continue;
        // A slot is 1620 wide, so "C&ancel" in slot 1 starts at 1870 and "&Finish" in slot 5 at
        // 8350.
        PlaceTwips(cmdSys_[i], Left + slots[i] * (ButtonWidth + ButtonGap), ButtonsTop, ButtonWidth,
                   ButtonHeight);
        if (i >= 1 && i <= 3)
            cmdSys_[i]->setVisible(pointPage);
    }
    rule_->PlaceRule(Left, RuleTop, PageWidth - 200);
}

void SimultCalib::Load()
{
    loadingForm_ = true;
    currentPoint_ = 0;
    selectedChannels_.fill(false);
    pointRecorded_.fill(false);
    lastPointCount_ = 0;
    dialogPage_ = 0;
    {
        // The first item added to an empty list changes its current index, which would run
        // PointCountChanged and UnitChanged in the middle of loading.
        const QSignalBlocker points(cboCalibPtrs_);
        const QSignalBlocker units(cboUnits_);
        for (int n = 2; n <= MaxCalibPoints; ++n)
            cboCalibPtrs_->addItem(QString::number(n));
        cboUnits_->addItem(QStringLiteral("Concentration (ppm)"));
        cboUnits_->addItem(QStringLiteral("Concentration (mol/l)"));
        // Set by hand to match the first entry, because the blocked signal does not report it.
        shownUnit_ = UnitPpm;
        cboCalibPtrs_->setCurrentIndex(0);
        cboUnits_->setCurrentIndex(0);
    }
    for (QCheckBox *box : chkSimult_)
        box->setEnabled(false);

    const SimultChoice choice = FindSimultChoice(state_.Data, channelCount_);
    for (int i = 0; i < channelCount_; ++i) {
        const QString &type = state_.Data.Electrodes[i].ElectrodeType;
        SetValueText(lblInfo_[8 + i], choice.DateText[i]);
        SetValueText(lblInfo_[16 + i], type);
        SetValueText(lblTitle_[23 + i], type);
        chkSimult_[i]->setEnabled(choice.Enabled[i]);
    }
    // A pass of its own: setChecked emits toggled and so runs CheckClicked, by which time every
    // row has its texts and enabled state. loadingForm_ is still true during these calls.
    for (int i = 0; i < channelCount_; ++i) {
        if (choice.Ticked[i])
            chkSimult_[i]->setChecked(true);
    }
    ShowDialogPage();

    loadingForm_ = false;
    SetTopmost(this);
    if (mainWindow_) {
        // Read before the window is disabled, since Qt takes the focus away from a control that
        // becomes disabled.
        opener_ = mainWindow_->focusWidget(); // given back when the dialog ends
        mainWindow_->setEnabled(false);
    }
    busy_.Restore();
}

// The list starts at two points, so entry 0 means 2 and entry 4 means 6.
int SimultCalib::ChosenPoints() const
{
    return cboCalibPtrs_->currentIndex() + 2;
}

bool SimultCalib::PhMode() const
{
    return SelectionIsPh(state_.Data, selectedChannels_, channelCount_);
}

// Works for opening and for each change of page. The second page is brought into line with the
// channels chosen on the first each time it is shown.
void SimultCalib::ShowDialogPage()
{
    if (dialogPage_ == 0) {
        picPage_[1]->hide();
        picPage_[0]->show();
        picPage_[0]->raise();
        cmdSys_[0]->setText(QStringLiteral("&Next >"));
        PlaceButtons(false);
        return;
    }

    picPage_[0]->hide();
    cmdSys_[0]->setText(QStringLiteral("< &Back"));
    int first = -1;
    int last = -1;
    for (int i = 0; i < channelCount_; ++i) {
        const bool selected = selectedChannels_[i];
        lblTitle_[14 + i]->setEnabled(selected);
        lblTitle_[23 + i]->setEnabled(selected);
        if (!selected) {
            // Old readings of a channel no longer chosen are dropped. If it is ticked again, its
            // empty cells make PointComplete report the point as unfinished.
            for (int j = 0; j < MaxCalibPoints; ++j)
                SetValueText(Cell(j, i), QString());
            continue;
        }
        if (first < 0)
            first = i;
        last = i;
    }
    if (first >= 0) {
        for (int j = 0; j < MaxCalibPoints; ++j) {
            const QRect from = Cell(j, first)->geometry();
            const QRect to = Cell(j, last)->geometry();
            // One standard serves all chosen channels, so its box runs from the first to the last
            // of them, also across unchosen ones between. With channels 1 and 3 it reaches from
            // 3100 to 6300 twips. The + 1 is there because QRect::right() is the last pixel inside
            // the rectangle.
            txtDat_[j]->setGeometry(from.left(), Px(PointTop(j)), to.right() - from.left() + 1,
                                    Px(BoxHeight));
        }
    }
    // Asked anew each time, as it depends on the chosen channels. A pH calibration has no choice
    // of unit, so the list and its caption go.
    const bool ph = PhMode();
    lblTitle_[5]->setVisible(!ph);
    cboUnits_->setVisible(!ph);
    const QString unitLabel = ph                              ? QStringLiteral("pH:")
                              : shownUnit_ == UnitMolPerLitre ? QStringLiteral("mol/l:")
                                                              : QStringLiteral("ppm:");
    for (int j = 0; j < MaxCalibPoints; ++j)
        lblDat_[j]->setText(unitLabel);

    picPage_[1]->show();
    picPage_[1]->raise();
    PlaceButtons(true);
    if (channelCount_ == 4) {
        FillInstructions(*RTXSimult_->document());
        // Typed text would come in regular weight.
        QTextCursor cursor(RTXSimult_->document());
        QTextCharFormat regular;
        regular.setFontWeight(QFont::Normal);
        cursor.setCharFormat(regular);
        RTXSimult_->setTextCursor(cursor);
        RTXSimult_->setCurrentCharFormat(regular);
    }
    // Called directly, because showing the page does not change the list's index and so sends no
    // signal.
    PointCountChanged(cboCalibPtrs_->currentIndex());
}

} // namespace korvalen
