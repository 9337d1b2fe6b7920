#include "report/frmCommon.h"

#include "app/common/WindowHelpers.h"

#include <QLabel>
#include <QTimer>

namespace korvalen {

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
    setObjectName(QStringLiteral("frmCommon"));
    // A fixed dialog border without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(caption);
    QFont windowFont = font();
    windowFont.setPixelSize(11);
    setFont(windowFont);

    Timer1_ = new QTimer(this);
    Timer1_->setInterval(100);
    connect(Timer1_, &QTimer::timeout, this, &frmCommon::Timer1Tick);

    switch (mode_) {
    case CommonMode::Busy:
        BuildBusy(busyMessage);
        break;
    case CommonMode::Selector:
        // The selector's frame is built by the selector itself.
        break;
    }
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
    QPalette blue = Label1_->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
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
    show();
    CentreForm(this);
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

} // namespace korvalen
