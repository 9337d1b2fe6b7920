#include "report/frmCommon.h"

#include "widgets/WindowHelpers.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace korvalen::report {

namespace {

// The busy label's design width, 4,785 twips.
constexpr int InfoWidth = 4785;
constexpr int InfoTop = 12;
constexpr int InfoHeight = 18;
constexpr int IndicatorHeight = 18;

} // namespace

frmCommon::frmCommon(CommonMode mode, const QString &caption, const QString &busyMessage,
                     QWidget *parent)
    : QDialog(parent)
    , mode_(mode)
{
    SetUp(caption);
    if (mode_ == CommonMode::Busy)
        BuildBusy(busyMessage);
}

frmCommon::frmCommon(const SelectFrame::Context &selector, QWidget *parent)
    : QDialog(parent)
    , mode_(CommonMode::Selector)
{
    SetUp(SelectorCaption);
    fraSelect_ = new SelectFrame(selector, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraSelect_);
    // The client area is the frame's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // "&OK" and "&Cancel" close the window; Esc is "&Cancel".
    connect(fraSelect_, &SelectFrame::closeRequested, this, &QDialog::accept);
    fraSelect_->Open();
}

void frmCommon::SetUp(const QString &caption)
{
    setObjectName(QStringLiteral("frmCommon"));
    // A fixed dialog border without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(caption);
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);

    // The indicator turns in both modes; only the busy window has one to show.
    Timer1_ = new QTimer(this);
    Timer1_->setInterval(100);
    connect(Timer1_, &QTimer::timeout, this, &frmCommon::Timer1Tick);
}

void frmCommon::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreForm(this);
}

void frmCommon::BuildBusy(const QString &busyMessage)
{
    lblInfo_ = new QLabel(busyMessage, this);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    lblInfo_->setAlignment(Qt::AlignCenter);
    lblInfo_->setGeometry(0, InfoTop, Px(InfoWidth), InfoHeight);
    lblInfo_->setAccessibleName(QStringLiteral("Busy"));
    lblInfo_->setAccessibleDescription(busyMessage);

    Label1_ = new QLabel(QStringLiteral("\\"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    // Blue where it reads on the desktop's background, a lighter blue on a dark one.
    QPalette blue = Label1_->palette();
    blue.setColor(QPalette::WindowText, ReadableOn(Qt::blue, blue.color(QPalette::Window)));
    Label1_->setPalette(blue);
    QFont bold = Label1_->font();
    bold.setBold(true);
    Label1_->setFont(bold);
    Label1_->setGeometry(0, InfoTop + InfoHeight, Px(InfoWidth), IndicatorHeight);

    // Room below the indicator as above the message.
    setFixedSize(Px(InfoWidth), 2 * InfoTop + InfoHeight + IndicatorHeight);
}

void frmCommon::ShowBusy()
{
    SetTopmost(this);
    show(); // centred as it shows
    Timer1_->start();
    repaint();
}

QString frmCommon::NextIndicator(const QString &text)
{
    if (text == QLatin1String("|"))
        return QStringLiteral("/");
    if (text == QLatin1String("/"))
        return QStringLiteral("--");
    if (text == QLatin1String("--"))
        return QStringLiteral("\\");
    if (text == QLatin1String("\\"))
        return QStringLiteral("|");
    return text;
}

void frmCommon::Timer1Tick()
{
    if (Label1_)
        Label1_->setText(NextIndicator(Label1_->text()));
}

} // namespace korvalen::report
