// The port layer of the link: the store, enumeration, opening, the time-outs, the port
// check, start and stop. The frame cycle and the fault handling are in TransferCycle.cpp.
#include "instrument/InstrumentLink.h"

#include "instrument/DeviceAccess.h"
#include "instrument/SerialDevices.h"

#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>

namespace korvalen {

namespace {

PortStore MakeStore(const QString &fileName)
{
    return fileName.isEmpty() ? PortStore() : PortStore(fileName);
}

QString UnavailableText(int port)
{
    return PortName(port) + QStringLiteral(" is unavailable. Please select a different port.");
}

// The unavailable text, with the reason under it when the device exists: not the user's to
// open, or held by a program its lock file names.
QString OpenFailureText(int port, const QString &path)
{
    const QString reason = DeviceProblemLine(path);
    return reason.isEmpty() ? UnavailableText(port)
                            : UnavailableText(port) + QLatin1Char('\n') + reason;
}

} // namespace

InstrumentLink::InstrumentLink(InstrumentParts parts, LinkOptions options, QObject *parent)
    : QObject(parent)
    , app_(parts)
    , store_(MakeStore(options.StoreFile))
    , timings_(options.Timings)
    , defaultDevices_(std::move(options.DefaultDevices))
{
    // Coarse timers may fire 5 % early or late: 300 ms off a 6-s wait, enough to move a
    // late answer from one transfer into the next.
    tmrTransferInterval.setTimerType(Qt::PreciseTimer);
    tmrTimeout.setTimerType(Qt::PreciseTimer);
    tmrTransferInterval.setInterval(timings_.TransferIntervalMs);
    tmrTimeout.setSingleShot(true);
    tmrTimeout.setInterval(timings_.FrameTimeoutMs);
    tmrWrite.setSingleShot(true);
    connect(&tmrTransferInterval, &QTimer::timeout, this, &InstrumentLink::TransferTick);
    connect(&tmrTimeout, &QTimer::timeout, this, &InstrumentLink::OnFrameTimeout);
    connect(&tmrWrite, &QTimer::timeout, this, &InstrumentLink::OnWriteWatchdog);
    connect(&port_, &QSerialPort::readyRead, this, &InstrumentLink::OnReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &InstrumentLink::OnPortError);
}

InstrumentLink::~InstrumentLink()
{
    port_.disconnect(this);
    ClosePort();
}

void InstrumentLink::ReadPortSettings()
{
    store_.Read(app_.Port);
}

void InstrumentLink::EnumeratePorts()
{
    app_.Port.PortList.clear();
    access_.fill(DeviceAccess::Absent);
    devices_ = store_.ResolveDevices(defaultDevices_ ? defaultDevices_() : QStringList());
    devicesResolved_ = true;
    // The open port is not closed for the probe: it is known to be usable, and closing it
    // would cut a frame wait that may be running.
    const QString ownDevice = port_.isOpen() ? DeviceOpenPath(openPath_) : QString();
    for (int number = 1; number <= MaxPortNumber; ++number) {
        const QString &path = devices_[number - 1];
        if (path.isEmpty())
            continue;
        // A device that is held, or that this user may not open, is listed all the same: the
        // user must see it to understand why opening it fails.
        access_[number - 1] = (!ownDevice.isEmpty() && DeviceOpenPath(path) == ownDevice)
                                  ? DeviceAccess::Usable
                                  : ProbeDevice(path);
        if (access_[number - 1] != DeviceAccess::Absent)
            app_.Port.PortList.append(PortName(number));
    }
}

bool InstrumentLink::fncInitializeComPort(int32_t rate, int16_t port)
{
    ClosePort();
    if (!devicesResolved_) {
        devices_ = store_.ResolveDevices(defaultDevices_ ? defaultDevices_() : QStringList());
        devicesResolved_ = true;
    }
    openNumber_ = port;
    openPath_ = (port >= 1 && port <= MaxPortNumber) ? devices_[port - 1] : QString();
    const bool opened = !openPath_.isEmpty() && OpenDevice(openPath_, rate);
    if (!opened)
        SetStatusText(OpenFailureText(port, openPath_));
    UpdateConnected();
    return opened;
}

bool InstrumentLink::OpenDevice(const QString &path, int32_t rate)
{
    port_.setPortName(DeviceOpenPath(path));
    port_.setBaudRate(rate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Bytes beyond one frame stay in the system's queue, where the next transfer discards
    // them.
    port_.setReadBufferSize(ReceiveBufferSize);
    // Neither is tried: Qt's open would fail anyway (or take the lock file of a program that
    // holds the device), after creating a lock file of its own, once a second while the link
    // retries.
    if (!MayOpenDevice(port_.portName()) || FindDeviceHolder(port_.portName()))
        return false;
    if (port_.open(QIODevice::ReadWrite))
        return true;
    port_.clearError();
    return false;
}

// The five time-outs bound blocking reads and writes of the line. Here a read never
// blocks: readyRead hands over what has arrived and tmrTimeout ends the frame wait, which
// is longer than the read time-outs allow anyway (1000 + 48 t ms). What remains of them is
// the write time-out, WriteTotalConst + WriteTotalPerChar × bytes: a request still queued
// after that long is dropped, so requests cannot pile up behind a stalled line. The
// values are set once, at start-up; a later "OK" with another rate keeps them.
void InstrumentLink::ApplyCommTimeouts(int32_t rate)
{
    if (!port_.isOpen())
        return;
    timeouts_ = ComputeCommTimeouts(rate);
}

bool InstrumentLink::fncCheckForValidPort()
{
    bool valid = true;
    const int16_t number = app_.Port.PortNumber;
    if (number <= 0) {
        Q_EMIT PortChoiceRejected();
        SetStatusText(QStringLiteral("Please select a COM port."));
        valid = false;
    } else if (!app_.Port.PortList.contains(PortName(number))) {
        Q_EMIT PortChoiceRejected();
        SetStatusText(UnavailableText(number));
        valid = false;
    } else if (const QString denied = PermissionProblem(number); !denied.isEmpty()) {
        // Listed, but no open will ever succeed for this user: as good as missing.
        Q_EMIT PortChoiceRejected();
        SetStatusText(UnavailableText(number) + QLatin1Char('\n') + denied);
        valid = false;
    }
    if (!status_.isEmpty())
        valid = false;
    return valid;
}

bool InstrumentLink::StartInstrumentLink()
{
    app_.Data.RawValues.fill(0.0f);
    tmrTransferInterval.setInterval(timings_.TransferIntervalMs);
    tmrTransferInterval.start();
    running_ = true;
    ReadPortSettings();
    const bool opened = fncInitializeComPort(app_.Port.BitRate, app_.Port.PortNumber);
    ApplyCommTimeouts(app_.Port.BitRate);
    return opened;
}

void InstrumentLink::StopInstrumentLink()
{
    tmrTransferInterval.stop();
    running_ = false;
    waiting_ = false;
    busy_ = false;
    tmrTimeout.stop();
    tmrWrite.stop();
    ClosePort();
    store_.Write(app_.Port);
}

void InstrumentLink::SetStatusText(const QString &text)
{
    if (text == status_)
        return;
    status_ = text;
    Q_EMIT StatusTextChanged(status_);
}

QString InstrumentLink::DevicePath(int port) const
{
    if (port < 1 || port > MaxPortNumber)
        return QString();
    return devices_[port - 1];
}

DeviceAccess InstrumentLink::Access(int port) const
{
    if (port < 1 || port > MaxPortNumber)
        return DeviceAccess::Absent;
    return access_[port - 1];
}

QString InstrumentLink::PortEntryText(int port) const
{
    return Access(port) == DeviceAccess::NoPermission
               ? PortName(port) + QStringLiteral(" (no permission)")
               : PortName(port);
}

QString InstrumentLink::PermissionProblem(int port) const
{
    const QString path = DevicePath(port);
    return path.isEmpty() ? QString() : NoPermissionText(path);
}

QString InstrumentLink::TimeStampText() const
{
    const QDateTime now = app_.Time.Now();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(now.time(), QLocale::LongFormat);
}

void InstrumentLink::ClosePort()
{
    if (!port_.isOpen())
        return;
    // Closing a vanished device can raise one more error, and closing twice raises
    // NotOpenError; neither must reach the fault handling again.
    QScopedValueRollback<bool> guard(closing_, true);
    port_.close();
    port_.clearError();
}

void InstrumentLink::UpdateConnected()
{
    if (!running_)
        return;
    const bool connected = port_.isOpen();
    if (connected == connected_)
        return;
    connected_ = connected;
    app_.Instrument.SetConnected(connected);
    Q_EMIT ConnectionChanged(connected);
}

} // namespace korvalen
