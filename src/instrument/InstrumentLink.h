// The instrument link: the serial port, its per-user settings, and the once-a-second frame
// cycle. It owns the QSerialPort and the two timers of the cycle; the port window
// frmPortSettings is only its face.
//
// The frame wait is event-driven: the tick writes the request and returns; readyRead
// gathers the answer from whatever pieces arrive, and a single-shot timer ends a wait that
// gets no complete frame. Nothing here polls or spins the event loop.
//
// A vanished device (pulled USB adapter, closed pseudo-terminal) makes QSerialPort report
// ReadError or ResourceError over and over until the port is closed. The link closes the
// port at the first such error, reports it, and tries the same device again on every tick,
// so it resumes by itself when the device comes back. While the link runs with its port
// closed (lost, or not opened at start-up) the source counts as disconnected
// (InstrumentSource::SetConnected(false), ConnectionChanged(false)); a time-out with the
// device present does not. The averaging then samples SourceStatus 0, which stops the
// acquisition page with its connection message. There is no Start button to resume with:
// ConnectionChanged(true), when the port opens again, lets the page restart the reading
// that the lost connection stopped.
#pragma once

#include "common/Model.h"
#include "common/RunContext.h"
#include "instrument/DeviceAccess.h"
#include "instrument/PortState.h"
#include "instrument/PortStore.h"
#include "instrument/SerialDevices.h"
#include "instrument/SerialLine.h"
#include "signal/SignalSource.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

namespace korvalen {

// The cycle's intervals; tests shorten them.
struct LinkTimings
{
    int TransferIntervalMs = 1000; // tmrTransferInterval: one request per tick
    int FrameTimeoutMs = 6000;     // tmrTimeout: end of a frame wait
};

struct LinkOptions
{
    QString StoreFile;   // empty: the per-user store
    LinkTimings Timings; // the program's intervals unless shortened
    std::function<QStringList()> DefaultDevices = [] { return ScanSerialDevices(); };
};

enum class TransferOutcome {
    Completed,   // a frame ending in 0x04 was decoded
    NoResponse,  // time-out, no byte
    ShortFrame,  // time-out, 1 to 47 bytes
    Uncompleted, // 48 bytes, byte 47 not 0x04
    DeviceLost,  // the port closed on an error during the wait
};

// What the link works on: the model's raw values it decodes frames into, the instrument source
// it marks connected or not, and the run's port choice.
struct InstrumentParts : RunContext
{
    Model &Data;
    InstrumentSource &Instrument;
    PortState &Port;
};

class InstrumentLink : public QObject
{
    Q_OBJECT
public:
    explicit InstrumentLink(InstrumentParts parts, LinkOptions options = {},
                            QObject *parent = nullptr);
    ~InstrumentLink() override;

    // Port layer.
    void ReadPortSettings(); // BitRate and PortNumber from the store
    void EnumeratePorts();
    bool fncInitializeComPort(int32_t rate, int16_t port);
    void ApplyCommTimeouts(int32_t rate);
    bool fncCheckForValidPort();
    // Steps of the start and stop that belong to the link; frmPortSettings adds its own.
    bool StartInstrumentLink(); // true when the port opened
    void StopInstrumentLink();

    QString StatusText() const { return status_; }
    void SetStatusText(const QString &text);
    // The device a port number stands for, as the last enumeration resolved it.
    QString DevicePath(int port) const;
    const DeviceMap &Devices() const { return devices_; }
    // What the last enumeration found of the port's device.
    DeviceAccess Access(int port) const;
    // The port's entry in the port list: "COM3", or "COM3 (no permission)".
    QString PortEntryText(int port) const;
    // The explanation for a device of the port that this user may not open, as the device is
    // now; empty when there is none.
    QString PermissionProblem(int port) const;
    bool IsOpen() const { return port_.isOpen(); }
    bool IsRunning() const { return running_; }
    bool Busy() const { return busy_; }
    const QByteArray &ReceivedFrame() const { return frame_; }
    const CommTimeouts &Timeouts() const { return timeouts_; }
    PortStore &Store() { return store_; }
    const QSerialPort &SerialPort() const { return port_; }

    // Current date and time for status texts: the system's short date, ", ", long time.
    QString TimeStampText() const;

public Q_SLOTS:
    // The tmrTransferInterval tick: dropped while a transfer runs.
    void TransferTick();

Q_SIGNALS:
    void StatusTextChanged(const QString &text);
    void ConnectionChanged(bool connected);
    // fncCheckForValidPort found the choice unusable: the window shows itself.
    void PortChoiceRejected();
    void TransferFinished(korvalen::TransferOutcome outcome);

private:
    void TransferFrame();
    void OnReadyRead();
    void OnFrameTimeout();
    void FinishWait(TransferOutcome outcome);
    void CompleteFrame();
    void OnWriteWatchdog();

    bool OpenDevice(const QString &path, int32_t rate);
    bool Reconnect();
    void ClosePort();
    void OnPortError(QSerialPort::SerialPortError error);
    void CloseLostDevice();
    void UpdateConnected();

    InstrumentParts app_;
    PortStore store_;
    LinkTimings timings_;
    std::function<QStringList()> defaultDevices_;

    QSerialPort port_;
    QTimer tmrTransferInterval;
    QTimer tmrTimeout;
    QTimer tmrWrite; // a request that has not left the port within the write time-out is dropped

    DeviceMap devices_;
    std::array<DeviceAccess, MaxPortNumber> access_{};
    bool devicesResolved_ = false;
    QString openPath_;   // the device of the port last opened or tried
    int openNumber_ = 0; // and its number
    CommTimeouts timeouts_ = ComputeCommTimeouts(DefaultBitRate);
    QString status_;

    bool running_ = false;
    bool busy_ = false;
    bool waiting_ = false;
    QByteArray received_;
    QByteArray frame_;

    bool closing_ = false;
    bool closePending_ = false;
    bool connected_ = true;
};

} // namespace korvalen
