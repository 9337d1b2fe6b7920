#include "instrument/frmPortSettings.h"

#include "instrument/SerialLine.h"
#include "widgets/WindowHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace korvalen {

namespace {

// 3180 × 2265 twips at 15 twips per pixel.
constexpr int WindowWidth = 212;
constexpr int WindowHeight = 151;
// The width the window takes while its status text does not fit the usual size.
constexpr int WideWindowWidth = 360;

QGroupBox *FrameAround(const QString &title, QWidget *inner, QWidget *parent)
{
    auto *frame = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 2, 5, 5);
    layout->addWidget(inner);
    return frame;
}

} // namespace

frmPortSettings::frmPortSettings(PortWindowParts parts, InstrumentLink &link, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , app_(parts)
    , link_(link)
{
    BuildControls();
    connect(&link_, &InstrumentLink::StatusTextChanged, this, &frmPortSettings::ShowStatus);
    connect(&link_, &InstrumentLink::PortChoiceRejected, this,
            &frmPortSettings::ShowRejectedChoice);
    connect(cboPort, &QComboBox::currentIndexChanged, this, &frmPortSettings::UpdateDeviceLine);
    connect(cboPort, &QComboBox::activated, this, &frmPortSettings::PortPicked);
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
    for (const QString &name : std::as_const(app_.Port.PortList)) {
        const int number = PortNumberOfName(name);
        cboPort->addItem(link_.PortEntryText(number), number);
    }
    if (cboPort->count() > 0)
        cboPort->setCurrentIndex(0);
    // The list opens wide enough for "COM12 (no permission)".
    cboPort->view()->setMinimumWidth(cboPort->view()->sizeHintForColumn(0) + 8);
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
        entries.append(PortName(cboPort->itemData(i).toInt()));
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
    app_.Port.PortNumber = static_cast<int16_t>(SelectedPortNumber());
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
    FitToStatus();
}

// The usual status texts fit the window's own size. A reason under them (the process that holds
// the port, or the command that gives access to it) is long: the window then grows, wider and
// as much taller as the text needs, so that nothing has to be scrolled to; it returns to its
// size when the text is short again. A hidden or minimised window has no reliable geometry to
// measure: it is fitted when it shows.
void frmPortSettings::FitToStatus()
{
    if (!isVisible() || isMinimized())
        return;
    const QSize base(WindowWidth, WindowHeight);
    const QString text = txtStatus->toPlainText();
    const QFontMetrics metrics(txtStatus->font());
    auto textHeight = [&](int width) {
        return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text)
            .height();
    };
    // The status box takes all the room the window gains in either direction.
    layout()->activate();
    const int margin = 2 * static_cast<int>(txtStatus->document()->documentMargin()) + 2;
    const QSize room = txtStatus->viewport()->size() - (size() - base) - QSize(margin, margin);
    QSize wanted = base;
    if (!text.isEmpty() && textHeight(room.width()) > room.height()) {
        const int wider = room.width() + WideWindowWidth - WindowWidth;
        const int slack = metrics.lineSpacing() / 2;
        wanted = QSize(WideWindowWidth,
                       WindowHeight + std::max(0, textHeight(wider) + slack - room.height()));
    }
    if (wanted != size())
        setFixedSize(wanted);
}

void frmPortSettings::showEvent(QShowEvent *event)
{
    if (statusStale_) {
        statusStale_ = false;
        txtStatus->setPlainText(link_.StatusText());
    }
    QDialog::showEvent(event);
    FitToStatus();
}

void frmPortSettings::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FitToStatus();
}

int frmPortSettings::SelectedPortNumber() const
{
    return cboPort->currentIndex() < 0 ? 0 : cboPort->currentData().toInt();
}

// The status box tells at once why an entry marked "(no permission)" cannot be used; picking
// another entry takes the explanation away again.
void frmPortSettings::PortPicked()
{
    const QString denied = link_.PermissionProblem(SelectedPortNumber());
    if (!denied.isEmpty()) {
        link_.SetStatusText(denied);
        shownPermission_ = denied;
    } else if (!shownPermission_.isEmpty() && link_.StatusText() == shownPermission_) {
        link_.SetStatusText(QString());
        shownPermission_.clear();
    }
}

void frmPortSettings::UpdateDeviceLine()
{
    const int number = SelectedPortNumber();
    if (number <= 0) {
        SetValueText(lblDevice, QString());
        lblDevice->setToolTip(QString());
        return;
    }
    const QString device = link_.DevicePath(number);
    const QString full = PortName(number) + QStringLiteral(": ") +
                         (device.isEmpty() ? QStringLiteral("no device") : device);
    // Long by-id names are shortened in the middle, where they differ least.
    SetValueText(lblDevice,
                 lblDevice->fontMetrics().elidedText(full, Qt::ElideMiddle, width() - 12), full);
    lblDevice->setToolTip(full);
}

} // namespace korvalen
