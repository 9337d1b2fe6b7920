// The window shell: menu, pages, help panel, button row, status strip and clock timer.
#include "mainwindow/frmMain.h"

#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/HelpPanel.h"
#include "mainwindow/SetupPage.h"
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace korvalen {

namespace {

// The one value here in twips: LayoutShell converts it with Px, while the constants below are
// already pixels.
constexpr int PageTop = 40; // twips
constexpr int StatusHeight = 21;
constexpr int ClockWidth = 180;
constexpr int ButtonHeight = 25;
constexpr int ButtonWidth = 112;
constexpr int ButtonGap = 12;
// Left to right: the page switch, the record button, the averaging number, the report, exit.
constexpr std::array<int, 5> ButtonSlot = {0, 1, 3, 4, 2};

} // namespace

QString SetupCaption(int channelCount)
{
    return QStringLiteral("%1-Channel Korvalen: Setup").arg(channelCount);
}

QString AcquisitionCaption(int channelCount)
{
    return channelCount == 4
               ? QStringLiteral("4-Channel Korvalen : Data Acquisition")
               : QStringLiteral("%1-Channel Korvalen: Data Acquisition").arg(channelCount);
}

// Qt keeps override cursors on a stack, so this push must be matched by exactly one restore.
frmMain::BusyPointer::BusyPointer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// The flag makes a second call do nothing. A handler may release early, before a message box, and
// the destructor then does not pop a cursor that someone else has set.
void frmMain::BusyPointer::Release()
{
    if (active_)
        QApplication::restoreOverrideCursor();
    active_ = false;
}

// Builds the controls only; the lists and boxes are filled by Load, and the clock timer gets its
// interval here but is not started.
frmMain::frmMain(MainWindowParts parts, MainWindowHooks hooks, QWidget *parent)
    : QMainWindow(parent)
    , state_(parts)
    , hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("frmMain"));
    new FixedOuterSize(this, QSize(OuterWidth, OuterHeight));

    BuildMenu();
    BuildShell();
    SetCaption(SetupCaption(state_.Config.ChannelCount));
}

frmMain::~frmMain() = default;

void frmMain::BuildMenu()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp_[0] = help->addAction(QStringLiteral("&Read Me"));
    mnuHelp_[1] = help->addSeparator();
    mnuHelp_[2] = help->addAction(QStringLiteral("&About"));
    // Entry 1 is the separator and gets no handler; it keeps its place so that About stays at
    // index 2, the number mnuHelpClicked tests for.
    for (int i : {0, 2})
        connect(mnuHelp_[i], &QAction::triggered, this, [this, i] { mnuHelpClicked(i); });
}

void frmMain::BuildShell()
{
    central_ = new QWidget(this);
    setCentralWidget(central_);
    // The central widget is watched rather than the window because its size already excludes the
    // menu bar. LayoutShell uses the widgets created below without null checks, so no resize may
    // be handled before this method ends.
    central_->installEventFilter(this);

    setup_ = new SetupPage(state_.Setup(), central_);
    acquisition_ = new AcquisitionPage(state_.Acquisition(), central_);
    acquisition_->setObjectName(QStringLiteral("picpage1"));
    // Matches the initial CurrentPage_ of 1: the set-up page is the one left showing.
    acquisition_->hide();
    help_ = new HelpPanel(central_);

    const std::array<QString, 5> captions = {
        QStringLiteral("&Measure >"), QStringLiteral("&Record"), QStringLiteral("&View Data File"),
        QStringLiteral("E&xit"), QStringLiteral("&Average Number")};
    for (int i = 0; i < 5; ++i) {
        cmdPage_[i] = new QPushButton(captions[i], central_);
        cmdPage_[i]->setObjectName(QStringLiteral("cmdPage%1").arg(i));
        cmdPage_[i]->setAutoDefault(false);
        connect(cmdPage_[i], &QPushButton::clicked, this, [this, i] { cmdPageClicked(i); });
    }
    // The tab order follows the buttons' places, not their indexes.
    std::array<QPushButton *, 5> bySlot{};
    // Inverts ButtonSlot, giving the buttons from left to right as 0, 1, 4, 2, 3. The table must
    // hold each of 0 to 4 once, or a slot stays null and setTabOrder receives a null pointer.
    for (int i = 0; i < 5; ++i)
        bySlot[ButtonSlot[i]] = cmdPage_[i];
    for (int slot = 0; slot + 1 < 5; ++slot)
        setTabOrder(bySlot[slot], bySlot[slot + 1]);

    picStatus_ = new QFrame(central_);
    picStatus_->setObjectName(QStringLiteral("picStatus"));
    picStatus_->setFrameShape(QFrame::StyledPanel);
    picStatus_->setFrameShadow(QFrame::Sunken);
    panTime_ = new QLabel(picStatus_);
    panTime_->setObjectName(QStringLiteral("panTime"));
    panTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MakeValueLabel(panTime_, QStringLiteral("Time"));
    // The clock changes every second: opaque and of a fixed size, its new text repaints the
    // label alone and asks the status strip for no new layout.
    panTime_->setAutoFillBackground(true);
    // Four pixels less than the strip, which leaves 2 above and 2 below once LayoutShell moves the
    // label to y 2.
    panTime_->setFixedSize(ClockWidth, StatusHeight - 4);

    tmrTime_ = new QTimer(this);
    tmrTime_->setInterval(1000);
    connect(tmrTime_, &QTimer::timeout, this, &frmMain::tmrTimeTick);

    // Alt+N and Alt+D have no caption of their own; the other shortcuts of the page are the
    // access keys of its headings. Parented to the page, they act only while it shows.
    auto *averaging = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), setup_);
    connect(averaging, &QShortcut::activated, this, [this] {
        // Box 0 is the averaging number for calibrating; box 2, used by the next shortcut, is the
        // project name.
        setup_->FocusControl({SetupControl::TextEntry, 0});
    });
    auto *project = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), setup_);
    connect(project, &QShortcut::activated, this, [this] {
        setup_->FocusControl({SetupControl::TextEntry, 2});
    });

    connect(setup_, &SetupPage::CalibrateClicked, this,
            [this](int c) { Guarded([this, c] { Calibrate(c); }); });
    connect(setup_, &SetupPage::SimultaneousClicked, this,
            [this] { Guarded([this] { SimultaneousCalibration(); }); });
    connect(setup_, &SetupPage::PortEntryChosen, this, &frmMain::PortEntryChosen);
    // The index is a button index, not a slot, and is used unchecked, so the page must send 0 to
    // 4.
    connect(setup_, &SetupPage::FocusPageButton, this,
            [this](int i) { cmdPage_[i]->setFocus(Qt::OtherFocusReason); });
    connect(acquisition_, &AcquisitionPage::ButtonsChanged, this, &frmMain::UpdateButtons);
    connect(acquisition_, &AcquisitionPage::CaptionFileChanged, this,
            [this](const QString &fileName) {
                // The title is always rebuilt from caption_, so a second file name replaces the
                // first instead of being appended to it.
                setWindowTitle(fileName.isEmpty() ? caption_
                                                  : caption_ + QStringLiteral(" - ") + fileName);
            });
    connect(acquisition_, &AcquisitionPage::PeriodEnterPressed, this,
            [this] { cmdPage_[1]->setFocus(Qt::OtherFocusReason); });
    // SaveSetup copies the boxes into the model, so a number changed on the acquisition page must
    // also reach its box, or the next save would bring the old one back.
    connect(acquisition_, &AcquisitionPage::MeasureAveragingChanged, setup_,
            &SetupPage::SetMeasureAveragingText);
}

// Works from the bottom up: the status strip, then the button row above it, then the pages in what
// is left. It runs on each resize of the central widget.
void frmMain::LayoutShell()
{
    const int width = central_->width();
    const int height = central_->height();
    const int statusTop = height - StatusHeight;
    picStatus_->setGeometry(0, statusTop, width, StatusHeight);
    panTime_->move(picStatus_->width() - ClockWidth - 6, 2);

    const int buttonTop = statusTop - ButtonHeight - 6;
    // Five buttons and four gaps: 560 + 48 = 608 pixels, centred in the width.
    const int rowWidth = 5 * ButtonWidth + 4 * ButtonGap;
    const int left = (width - rowWidth) / 2;
    for (int i = 0; i < 5; ++i) {
        // The slot, not the index, sets the place: button 4 has slot 2 and so stands 2 * 124 = 248
        // pixels from the left end of the row.
        cmdPage_[i]->setGeometry(left + ButtonSlot[i] * (ButtonWidth + ButtonGap), buttonTop,
                                 ButtonWidth, ButtonHeight);
    }
    // Both pages get the same rectangle, since only one shows at a time, and end 4 pixels above
    // the buttons.
    const QRect pageArea(0, Px(PageTop), width, buttonTop - 4 - Px(PageTop));
    setup_->setGeometry(pageArea);
    acquisition_->setGeometry(pageArea);
    PlaceHelpPanel(CurrentPage_);
}

void frmMain::PlaceHelpPanel(int page)
{
    // In the 8-channel variant every column of both pages is in use, and no free place on the
    // fixed-size window is large enough for the text: the panel stays hidden there and the
    // help files ("&Read Me") carry the same ground.
    if (state_.Config.ChannelCount != 4) {
        help_->hide();
        return;
    }
    // Positions are relative to the central widget, not the page, so they include the page's top
    // offset. On page 1, 5090 twips come to x 339, just left of the channel 5 column.
    if (page == 1)
        help_->setGeometry(Px(5090), Px(1450), Px(4320), Px(3660));
    else
        help_->setGeometry(Px(5425), Px(1330), Px(3900), Px(3720));
    help_->show();
    // The panel overlaps the pages, which are its siblings, so it has to be on top to hide the
    // columns behind it.
    help_->raise();
}

// Keeps the bare caption for the file name handler; setting it also drops any file name from the
// title.
void frmMain::SetCaption(const QString &caption)
{
    caption_ = caption;
    setWindowTitle(caption);
}

void frmMain::UpdateButtons()
{
    // Both pages share these buttons, so a change reported while page 1 shows must not touch them.
    // When page 2 opens, CurrentPage_ has to be 2 before this call has any effect.
    if (CurrentPage_ != 2)
        return;
    cmdPage_[1]->setText(acquisition_->RecordButtonCaption());
    cmdPage_[0]->setEnabled(acquisition_->BackEnabled());
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The widget already has its new size when this event arrives, so LayoutShell can read it
    // directly. The event is then passed on, not consumed.
    if (watched == central_ && event->type() == QEvent::Resize)
        LayoutShell();
    return QMainWindow::eventFilter(watched, event);
}

QLineEdit *frmMain::txtEntry(int i) const
{
    return setup_->txtEntry(i);
}
QComboBox *frmMain::cboEntry(int i) const
{
    return setup_->cboEntry(i);
}
QLabel *frmMain::lblEntry(int i) const
{
    return setup_->lblEntry(i);
}
QPushButton *frmMain::cmdCalib(int c) const
{
    return setup_->cmdCalib(c);
}
QPushButton *frmMain::cmdSimult() const
{
    return setup_->cmdSimult();
}
QPushButton *frmMain::cmdPage(int i) const
{
    return i >= 0 && i < 5 ? cmdPage_[i] : nullptr;
}
QAction *frmMain::mnuHelp(int i) const
{
    // Index 1 returns the separator; an index out of range gives a null pointer.
    return i >= 0 && i < 3 ? mnuHelp_[i] : nullptr;
}

void frmMain::SetCalibrationDate(int channel, const QString &text)
{
    setup_->SetCalibrationDate(channel, text);
}

void frmMain::SetEnabledForDialog(bool enabled)
{
    // Disabling the window disables its child controls too, but not the timer, so the clock keeps
    // ticking behind a dialog.
    setEnabled(enabled);
}

QPoint frmMain::CalibrationDialogPosition() const
{
    // pos() is the corner of the outer frame, so the title bar and menu count towards the vertical
    // offset.
    return pos() + QPoint(Px(205), Px(2100));
}

QPoint frmMain::SimultaneousDialogPosition() const
{
    return pos() + QPoint(Px(660), Px(700));
}

} // namespace korvalen
