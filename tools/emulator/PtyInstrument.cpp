/*
 * Plays the instrument's side of a serial link on a pseudo-terminal. Bytes arriving at the master
 * are scanned for requests; each request is counted, given values and a fault kind, encoded, and
 * written back at once or by timers. Open must succeed before anything can be answered, and the
 * event loop must run, because the notifier and the timers depend on it. The request count drives
 * the drift, the counter value and the choice of faulty answers, while one generator serves all
 * random choices.
 */
#include "PtyInstrument.h"

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <termios.h>
#include <unistd.h>

namespace emulator {

PtyInstrument::PtyInstrument(Options options, QObject *parent)
    : QObject(parent)
    , options_(options)
    , random_(options.Seed ? *options.Seed : QRandomGenerator::system()->generate())
{
}

PtyInstrument::~PtyInstrument()
{
    // The notifier has no parent, so it is deleted here, and before the descriptor it watches is
    // closed.
    delete notifier_;
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

// On failure the descriptors opened so far stay in the members, and the destructor closes them.
bool PtyInstrument::Open(QString &error)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char *name = ::ptsname(master_);
    if (name == nullptr) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    devicePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw both ways: no echo of the client's requests, no line editing of the frames.
    termios mode{};
    if (::tcgetattr(slave_, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(slave_, TCSANOW, &mode);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyInstrument::OnReadable);
    return true;
}

void PtyInstrument::OnReadable()
{
    char buffer[256];
    // Reads until the non-blocking master reports EAGAIN, so one activation takes in everything
    // that is queued.
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                const char byte = buffer[i];
                if (pendingStart_ && byte == 0x00)
                    Answer();
                // The flag outlives the buffer, so a request split over two reads still counts. It
                // follows the last byte only: 02 02 00 gives one answer, 02 41 00 none.
                pendingStart_ = byte == 0x02;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // EIO: no slave side is open. The emulator holds one, so this is unexpected; rest
        // the notifier a moment instead of spinning on it.
        notifier_->setEnabled(false);
        QTimer::singleShot(200, this, [this] { notifier_->setEnabled(true); });
        return;
    }
}

FrameValues PtyInstrument::CurrentValues()
{
    FrameValues values = options_.Values;
    for (double &value : values) {
        // Request 150 is a quarter of the period and adds the full +5.
        if (options_.Drift)
            value +=
                5.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(requests_) / 600.0);
        if (options_.Noise > 0.0)
            value += options_.Noise * (2.0 * random_.generateDouble() - 1.0);
    }
    // Done last, so that drift and noise do not touch the number. The remainder stays below the
    // encoder's limit: request 1234 sends 234.
    if (options_.CounterPosition >= 1 && options_.CounterPosition <= ValueCount)
        values[options_.CounterPosition - 1] = static_cast<double>(requests_ % 1000);
    return values;
}

void PtyInstrument::Answer()
{
    ++requests_;
    // The test for a positive FaultEvery comes first because it guards the remainder from a
    // division by zero.
    const bool hit = options_.FaultMode != Fault::None && options_.FaultEvery > 0 &&
                     requests_ % options_.FaultEvery == 0;
    Fault fault = hit ? options_.FaultMode : Fault::None;
    // Resolved before encoding, so that the log and the delay below see the kind actually drawn.
    if (fault == Fault::Random)
        fault = DrawFault(random_);
    // Values are computed even for a silent answer, so noise uses up its draws on every request.
    const QByteArray bytes = AnswerBytes(CurrentValues(), fault, random_);
    if (options_.Verbose)
        std::fprintf(stderr, "request %ld: %s, %lld bytes\n", requests_, FaultName(fault),
                     static_cast<long long>(bytes.size()));
    Send(bytes, fault == Fault::Late ? options_.LateMs : 0);
}

void PtyInstrument::Send(const QByteArray &bytes, int delayMs)
{
    if (bytes.isEmpty())
        return;
    if (options_.Chunk <= 0 || options_.Chunk >= bytes.size()) {
        if (delayMs <= 0)
            WriteMaster(bytes);
        else
            QTimer::singleShot(delayMs, Qt::PreciseTimer, this,
                               [this, bytes] { WriteMaster(bytes); });
        return;
    }
    int delay = delayMs;
    // With pieces of 20 bytes and the default pause, a 48-byte frame goes out as 20, 20 and 8
    // bytes, at 0, 20 and 40 ms after the initial delay.
    for (qsizetype at = 0; at < bytes.size(); at += options_.Chunk) {
        const QByteArray piece = bytes.mid(at, options_.Chunk);
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, piece] { WriteMaster(piece); });
        delay += options_.ChunkDelayMs;
    }
}

void PtyInstrument::WriteMaster(const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + written,
                                  static_cast<size_t>(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The terminal's queue is full (nobody reads): the rest of the answer is lost, as
        // it would be on a real line.
        if (options_.Verbose)
            std::fprintf(stderr, "answer cut after %lld bytes\n", static_cast<long long>(written));
        return;
    }
}

} // namespace emulator
