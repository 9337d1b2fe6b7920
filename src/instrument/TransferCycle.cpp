// The frame cycle of the link and its fault handling: one request per tick, an event-driven
// wait for 48 bytes, the four outcomes, and the closing and reopening of a vanished device.
#include "instrument/InstrumentLink.h"

#include "instrument/FrameCodec.h"
#include "instrument/SerialDevices.h"

#include <QFileInfo>
#include <QMetaObject>

namespace korvalen {

void InstrumentLink::TransferTick()
{
    if (busy_)
        return;
    if (!port_.isOpen() && !Reconnect())
        return;
    port_.write(FrameRequest());
    tmrWrite.start(timeouts_.WriteTimeoutMs(static_cast<int>(FrameRequest().size())));
    TransferFrame();
}

void InstrumentLink::TransferFrame()
{
    busy_ = true;
    SetStatusText(QString());
    // QSerialPort sends the request from the event loop, so nothing of its answer can be
    // among the bytes discarded here: they are leftovers of an earlier, late answer.
    port_.clear(QSerialPort::Input);
    port_.readAll();
    received_.clear();
    waiting_ = true;
    tmrTimeout.start(timings_.FrameTimeoutMs);
}

void InstrumentLink::OnReadyRead()
{
    // Outside a wait the bytes stay queued until the next transfer discards them.
    if (!waiting_)
        return;
    received_ += port_.read(FrameLength - received_.size());
    if (received_.size() >= FrameLength)
        CompleteFrame();
}

void InstrumentLink::OnFrameTimeout()
{
    if (!waiting_)
        return;
    if (received_.isEmpty()) {
        SetStatusText(QStringLiteral("System not responding: ") + TimeStampText());
        FinishWait(TransferOutcome::NoResponse);
    } else {
        SetStatusText(QStringLiteral("Data transmission Timeout Error: ") + TimeStampText());
        FinishWait(TransferOutcome::ShortFrame);
    }
}

void InstrumentLink::FinishWait(TransferOutcome outcome)
{
    waiting_ = false;
    tmrTimeout.stop();
    busy_ = false;
    Q_EMIT TransferFinished(outcome);
}

void InstrumentLink::CompleteFrame()
{
    waiting_ = false;
    tmrTimeout.stop();
    frame_ = received_.left(FrameLength);
    const bool complete = IsCompleteFrame(frame_);
    if (complete) {
        // No event runs between here and the end of the decode, so an averaging sample
        // never sees a half-replaced set of values.
        DecodeFrame(frame_, app_.Data.RawValues);
        if (status_.isEmpty())
            SetStatusText(QStringLiteral("Data transfer completed: ") + TimeStampText());
    } else {
        // The box does not wait: a modal one would keep the cycle busy, and an unattended
        // recording would go on storing the last frame's values until someone pressed OK.
        // A later notice replaces one still on screen.
        app_.ShowMessage(QStringLiteral("Data transmission uncompleted: ") + TimeStampText(),
                         mb::OkOnly | mb::Modeless);
    }
    busy_ = false;
    Q_EMIT TransferFinished(complete ? TransferOutcome::Completed : TransferOutcome::Uncompleted);
}

void InstrumentLink::OnWriteWatchdog()
{
    if (port_.isOpen() && port_.bytesToWrite() > 0)
        port_.clear(QSerialPort::Output);
}

void InstrumentLink::OnPortError(QSerialPort::SerialPortError error)
{
    if (closing_)
        return;
    // Only the errors of a running line count. Open failures are answered by the caller,
    // NotOpenError is what closing a closed port raises, and time-outs belong to the
    // blocking calls this link never makes.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::WriteError)
        return;
    // The error repeats for as long as the port stays open; one close is enough. It runs
    // from the event loop, outside QSerialPort's own notifier handling.
    if (!port_.isOpen() || closePending_)
        return;
    closePending_ = true;
    QMetaObject::invokeMethod(this, &InstrumentLink::CloseLostDevice, Qt::QueuedConnection);
}

void InstrumentLink::CloseLostDevice()
{
    closePending_ = false;
    if (!port_.isOpen())
        return;
    ClosePort();
    tmrWrite.stop();
    // Short enough for the small status box. Qt's error text would not help: after a
    // hang-up it is often a stale errno ("Inappropriate ioctl for device").
    SetStatusText(PortName(openNumber_) + QStringLiteral(" disconnected; retrying: ") +
                  TimeStampText());
    if (waiting_)
        FinishWait(TransferOutcome::DeviceLost);
    UpdateConnected();
}

// The same device is tried again, by the store's explicit path for the number when there is
// one (so a restarted emulator can be mapped anew without restarting the program), else by
// the path last opened. The default mapping is not consulted: while an adapter is unplugged
// its number would fall to another device.
bool InstrumentLink::Reconnect()
{
    if (openNumber_ < 1 || openNumber_ > MaxPortNumber)
        return false;
    QString path = store_.ExplicitDevice(openNumber_);
    if (path.isEmpty())
        path = openPath_;
    // A missing device is not tried at all: opening would take a lock file every second.
    if (path.isEmpty() || !QFileInfo::exists(DeviceOpenPath(path)))
        return false;
    if (!OpenDevice(path, app_.Port.BitRate))
        return false;
    openPath_ = path;
    devices_[openNumber_ - 1] = path;
    SetStatusText(PortName(openNumber_) + QStringLiteral(" connected again: ") + TimeStampText());
    UpdateConnected();
    return true;
}

} // namespace korvalen
