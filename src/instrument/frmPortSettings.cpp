#include "instrument/frmPortSettings.h"

#include "app/common/WindowHelpers.h"
#include "instrument/SerialLine.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvalen {

namespace {

// 3180 × 2265 twips at 15 twips per pixel.
constexpr int WindowWidth = 212;
constexpr int WindowHeight = 151;

QGroupBox *FrameAround(const QString &title, QWidget *inner, QWidget *parent)
{
    auto *frame = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 2, 5, 5);
    layout->addWidget(inner);
    return frame;
}

} // namespace

frmPortSettings::frmPortSettings(AppState &app, InstrumentLink &link, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , app_(app)
    , link_(link)
{
    BuildControls();
    connect(&link_, &InstrumentLink::StatusTextChanged, this, &frmPortSettings::ShowStatus);
    connect(&link_, &InstrumentLink::PortChoiceRejected, this,
            &frmPortSettings::ShowRejectedChoice);
    connect(cboPort, &QComboBox::currentIndexChanged, this, &frmPortSettings::UpdateDeviceLine);
    connect(cmdOK, &QPushButton::clicked, this, &frmPortSettings::cmdOKClicked);
    // Cancel and Escape hide the window and change nothing.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The window starts minimised: when its load finds the stored port unusable it appears
    // only as an icon, and start-up in instrument mode or the set-up page restores it.
    setWindowState(Qt::WindowMinimized);
    Load();
}

void frmPortSettings::BuildControls()
{
    setWindowTitle(QStringLiteral("Comm Port Setup"));
    setFixedSize(WindowWidth, WindowHeight);

    cboPort = new QComboBox(this);
    cboPort->setAccessibleName(QStringLiteral("Comm Port"));
    cboBitRate = new QComboBox(this);
    cboBitRate->setAccessibleName(QStringLiteral("Bit Rate"));
    fraPort = FrameAround(QStringLiteral("Comm Port"), cboPort, this);
    fraBitRate = FrameAround(QStringLiteral("Bit Rate"), cboBitRate, this);

    lblDevice = new QLabel(this);
    MakeValueLabel(lblDevice, QStringLiteral("Device of the chosen port"));
    lblDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);

    txtStatus = new QPlainTextEdit(this);
    txtStatus->setReadOnly(true);
    txtStatus->setAccessibleName(QStringLiteral("Status"));
    txtStatus->setTabChangesFocus(true);

    // Neither button is the default, so Enter in a list does not apply the choice; see
    // keyPressEvent.
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setAutoDefault(false);

    auto *frames = new QHBoxLayout;
    frames->setSpacing(4);
    frames->addWidget(fraPort);
    frames->addWidget(fraBitRate);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();

    auto *lower = new QHBoxLayout;
    lower->setSpacing(4);
    lower->addWidget(txtStatus, 1);
    lower->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(3);
    layout->addLayout(frames);
    layout->addWidget(lblDevice);
    layout->addLayout(lower, 1);

    setTabOrder(cboPort, cboBitRate);
    setTabOrder(cboBitRate, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, txtStatus);
}

void frmPortSettings::Load()
{
    link_.ReadPortSettings();
    link_.EnumeratePorts();
    link_.SetStatusText(QString());
    app_.Port.PortValid = link_.fncCheckForValidPort();

    cboPort->clear();
    cboPort->addItems(app_.Port.PortList);
    if (cboPort->count() > 0)
        cboPort->setCurrentIndex(0);
    cboBitRate->clear();
    cboBitRate->addItems(BitRateNames());
    cboBitRate->setCurrentIndex(cboBitRate->findText(QStringLiteral("9600")));
    UpdateDeviceLine();
}

void frmPortSettings::StartInstrumentLink()
{
    // The window is hidden, or minimised by its load, while the link starts; the last step
    // decides whether the user sees it.
    const bool opened = link_.StartInstrumentLink();
    SetBitRateComboBox();
    SetPortComboBox();
    if (app_.Port.PortValid && opened) {
        hide();
    } else {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
    }
}

void frmPortSettings::StopInstrumentLink()
{
    link_.StopInstrumentLink();
    hide();
}

void frmPortSettings::SetBitRateComboBox()
{
    if (cboBitRate->currentIndex() >= 0 || cboBitRate->count() == 0)
        return;
    QStringList entries;
    for (int i = 0; i < cboBitRate->count(); ++i)
        entries.append(cboBitRate->itemText(i));
    cboBitRate->setCurrentIndex(PreferredEntry(entries, app_.Port.BitRate, false));
}

void frmPortSettings::SetPortComboBox()
{
    if (cboPort->currentIndex() >= 0 || cboPort->count() == 0)
        return;
    QStringList entries;
    for (int i = 0; i < cboPort->count(); ++i)
        entries.append(cboPort->itemText(i));
    cboPort->setCurrentIndex(PreferredEntry(entries, app_.Port.PortNumber, true));
}

int frmPortSettings::ShowModal()
{
    // Modality can change only while the window is hidden.
    hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    return exec();
}

void frmPortSettings::cmdOKClicked()
{
    link_.SetStatusText(QString());
    app_.Port.BitRate = cboBitRate->currentText().toInt();
    app_.Port.PortNumber = static_cast<int16_t>(PortNumberOfName(cboPort->currentText()));
    link_.fncInitializeComPort(app_.Port.BitRate, app_.Port.PortNumber);
    app_.Port.PortValid = link_.fncCheckForValidPort();
    if (!app_.Port.PortValid)
        return;
    app_.Messages.Show(QStringLiteral("The test on Comm") + QString::number(app_.Port.PortNumber) +
                           QStringLiteral(" is successful."),
                       mb::OkOnly, QString());
    accept();
}

void frmPortSettings::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus and nothing else.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmPortSettings::ShowRejectedChoice()
{
    if (!isVisible())
        show();
    cboPort->setCurrentIndex(-1);
}

void frmPortSettings::ShowStatus(const QString &text)
{
    // The link rewrites its status twice a second, mostly while this window is hidden; the
    // box would lay out each text for nobody. It is brought up to date when the window shows.
    if (!isVisible()) {
        statusStale_ = true;
        return;
    }
    txtStatus->setPlainText(text);
}

void frmPortSettings::showEvent(QShowEvent *event)
{
    if (statusStale_) {
        statusStale_ = false;
        txtStatus->setPlainText(link_.StatusText());
    }
    QDialog::showEvent(event);
}

void frmPortSettings::UpdateDeviceLine()
{
    const int number = PortNumberOfName(cboPort->currentText());
    if (number <= 0) {
        SetValueText(lblDevice, QString());
        lblDevice->setToolTip(QString());
        return;
    }
    const QString device = link_.DevicePath(number);
    const QString full = cboPort->currentText() + QStringLiteral(": ") +
                         (device.isEmpty() ? QStringLiteral("no device") : device);
    // Long by-id names are shortened in the middle, where they differ least.
    SetValueText(lblDevice,
                 lblDevice->fontMetrics().elidedText(full, Qt::ElideMiddle, WindowWidth - 12),
                 full);
    lblDevice->setToolTip(full);
}

} // namespace korvalen
