// Helpers of the instrument tests: bounded waits that keep the event loop running, a
// pseudo-terminal held by the test itself, the emulator as a child process, and a port store
// in a test folder.
#pragma once

#include "instrument/InstrumentLink.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"
#include "support/TestRun.h"

#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace korvalen::test {

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns `done()`.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 5000);
// Runs the event loop for `ms` milliseconds (short settling periods only).
void RunEvents(int ms);

// A pseudo-terminal whose both sides the test keeps open, so the device stays present.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;
    QString Path() const { return path_; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// The built korvalen-instrument-emulator, started with the given options.
class EmulatorProcess
{
public:
    ~EmulatorProcess();
    // False when it did not print its device path in time. With `keepLog` its standard error
    // stays with the test (see `ReadLog`) instead of joining the test's own.
    bool Start(const QStringList &arguments, bool keepLog = false);
    void Kill();
    QString Path() const { return path_; }
    // What the emulator wrote to standard error since the last call (with `keepLog` only).
    QString ReadLog() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
    QString path_;
};

// Writes a port store: [Ports] COMn=path for every entry, and the Startup keys when given.
void WriteStore(const QString &fileName, const std::map<int, QString> &ports,
                const QString &bitRate = QString(), const QString &portNumber = QString());

// An instrument-mode application state with a link on a test store, recording what the link
// reports. Ticks are driven by the test unless the timings say otherwise.
struct LinkRig
{
    TestDir dir;
    FakeMessages messages;
    FakeClock clock;
    TestRun app{AppConfig{4, false, dir.Path()}, messages, clock};
    QString storeFile = dir.File(QStringLiteral("CommPort.conf"));
    std::unique_ptr<InstrumentLink> link;
    std::vector<TransferOutcome> outcomes;
    std::vector<bool> connections;
    int portErrors = 0; // every errorOccurred of the serial port, handled or not

    static constexpr LinkTimings ManualTicks{1'000'000, 300};
    InstrumentLink &MakeLink(LinkTimings timings = ManualTicks, QStringList defaults = {});
    // One tick, then the event loop until the transfer ends; nullopt when it never does.
    std::optional<TransferOutcome> Transfer(int timeoutMs = 5000);
};

} // namespace korvalen::test
