// An instrument on a pseudo-terminal: it reads requests (0x02 0x00) from the master side and
// answers each with one frame. Everything is driven by a QSocketNotifier on the master and
// by single-shot timers for delayed pieces; nothing polls.
//
// The emulator keeps the slave side open itself, so the terminal does not hang up while no
// client has it open: a client can close and reopen the device as often as it likes.
#pragma once

#include "FrameEncoder.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <optional>

class QSocketNotifier;

namespace emulator {

struct Options
{
    FrameValues Values{123.4, 750.0, -56.7, 750.0, 12.5, 750.0, 250.0, 750.0};
    bool Drift = false; // a slow sine of ±5 over 600 requests on every value
    double Noise = 0.0; // uniform noise of ± this amount per value and frame
    Fault FaultMode = Fault::None;
    int FaultEvery = 1; // the fault hits requests N, 2N, 3N, ...
    // A late answer comes after the link's 6-s wait has ended and before its next request
    // (the tick a second later), which discards it. At 7 s it would race that request.
    int LateMs = 6500;
    int Chunk = 0; // write the answer in pieces of this many bytes (0: at once)
    int ChunkDelayMs = 20;
    int CounterPosition = 0; // 1..8: that value carries the request number instead
    // Seeds every random choice (the random fault mode's kinds, noise, garbage bytes), so that
    // a run can be repeated; without it every run differs.
    std::optional<quint32> Seed;
    bool Verbose = false; // one line per request on standard error: its number, kind and size
};

class PtyInstrument : public QObject
{
    Q_OBJECT
public:
    explicit PtyInstrument(Options options, QObject *parent = nullptr);
    ~PtyInstrument() override;

    // Opens the pseudo-terminal; false with `error` set when the system refuses.
    bool Open(QString &error);
    QString DevicePath() const { return devicePath_; }

private:
    void OnReadable();
    void Answer();
    FrameValues CurrentValues();
    void Send(const QByteArray &bytes, int delayMs);
    void WriteMaster(const QByteArray &bytes);

    Options options_;
    int master_ = -1;
    int slave_ = -1;
    QString devicePath_;
    QSocketNotifier *notifier_ = nullptr;
    bool pendingStart_ = false; // 0x02 seen, waiting for the 0x00
    long requests_ = 0;
    QRandomGenerator random_;
};

} // namespace emulator
