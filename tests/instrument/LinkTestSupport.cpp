/*
 * Lets a test drive the link through the real event loop, with pseudo-terminals, an emulator
 * process or a store file behind it. `MakeLink` connects the link's signals to the rig's records;
 * `Transfer` then ticks once and waits until a new outcome is recorded. The waits run nested event
 * loops, so timers and port events are handled meanwhile.
 */
#include "LinkTestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace korvalen::test {

bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return done();
        // The timer ends each loop after 5 ms so that `done` is tested again even when no event
        // arrives.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

PtyPair::PtyPair()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return;
    const char *name = ::ptsname(master_);
    if (name == nullptr)
        return;
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    // The path is set only once both sides are open, so an empty path tells the caller that the
    // terminal could not be made.
    if (slave_ >= 0)
        path_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

EmulatorProcess::~EmulatorProcess()
{
    Kill();
}

bool EmulatorProcess::Start(const QStringList &arguments, bool keepLog)
{
    process_.setProgram(QStringLiteral(KORVALEN_EMULATOR));
    process_.setArguments(arguments);
    process_.setProcessChannelMode(keepLog ? QProcess::SeparateChannels
                                           : QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(5000))
        return false;
    // The line may arrive in pieces. The 5 seconds apply to each wait for more output, not to the
    // whole start.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(5000))
            return false;
    }
    path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    return path_.startsWith(QLatin1String("/dev/"));
}

void EmulatorProcess::Kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(5000);
}

void WriteStore(const QString &fileName, const std::map<int, QString> &ports,
                const QString &bitRate, const QString &portNumber)
{
    QSettings store(fileName, QSettings::IniFormat);
    // Old device entries go, but Startup keys that are not given keep their earlier values.
    store.remove(QStringLiteral("Ports"));
    for (const auto &[number, path] : ports)
        store.setValue(QStringLiteral("Ports/COM%1").arg(number), path);
    // A null string leaves the key alone; an empty one would be written.
    if (!bitRate.isNull())
        store.setValue(QStringLiteral("Startup/BitRate"), bitRate);
    if (!portNumber.isNull())
        store.setValue(QStringLiteral("Startup/PortNumber"), portNumber);
    store.sync();
}

InstrumentLink &LinkRig::MakeLink(LinkTimings timings, QStringList defaults)
{
    LinkOptions options;
    options.StoreFile = storeFile;
    options.Timings = timings;
    options.DefaultDevices = [defaults] { return defaults; };
    link = std::make_unique<InstrumentLink>(app.Link(), options);
    QObject::connect(link.get(), &InstrumentLink::TransferFinished,
                     [this](TransferOutcome outcome) { outcomes.push_back(outcome); });
    QObject::connect(link.get(), &InstrumentLink::ConnectionChanged,
                     [this](bool connected) { connections.push_back(connected); });
    QObject::connect(&link->SerialPort(), &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError error) {
                         if (error != QSerialPort::NoError)
                             ++portErrors;
                     });
    return *link;
}

std::optional<TransferOutcome> LinkRig::Transfer(int timeoutMs)
{
    // Counted before the tick, so an outcome reported during `TransferTick` itself is noticed too.
    const size_t before = outcomes.size();
    link->TransferTick();
    if (!WaitUntil([&] { return outcomes.size() > before; }, timeoutMs))
        return std::nullopt;
    return outcomes.back();
}

} // namespace korvalen::test
