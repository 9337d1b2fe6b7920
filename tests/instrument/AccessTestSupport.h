// Helpers of the tests on devices this user may not open or that another program holds.
//
// Root opens every device whatever its mode, so as root the tests act as the user "nobody"
// (effective user and group 65534, no supplementary groups) for the steps that must meet the
// permissions; the kernel then checks them as for any account. A test run by another user
// needs no change of identity: a device of its own with mode 0000 is closed to it too.
#pragma once

#include <QProcess>
#include <QString>

#include <sys/types.h>

#include <ostream>
#include <vector>

// Failures show the texts, not their bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace korvalen::test {

// While it lives, this process acts as "nobody" when it runs as root; a no-op otherwise.
class ActAsOtherUser
{
public:
    ActAsOtherUser();
    ~ActAsOtherUser();
    ActAsOtherUser(const ActAsOtherUser &) = delete;
    ActAsOtherUser &operator=(const ActAsOtherUser &) = delete;
    // False when running as root but the identity could not be changed.
    bool Ok() const { return ok_; }

private:
    bool ok_ = true;
    bool changed_ = false;
    std::vector<gid_t> groups_;
};

bool RunsAsRoot();

// Makes the device one that the other user (see above) may not open: mode 0600 under root
// when running as root, else mode 0000 on the user's own device.
bool CloseToOtherUser(const QString &device);
// As root: mode 0660 and the group "dialout", of which the other user is no member.
bool GiveToDialout(const QString &device);
// Makes the device, or a folder and what is in it, usable by the other user.
bool OpenToOtherUser(const QString &path);

// A lock file for the device in the first lock folder, naming `pid` in the padded form of the
// older terminal programs (in place of a stale one); removed again when the guard goes.
class HandWrittenLock
{
public:
    HandWrittenLock(const QString &device, qint64 pid);
    ~HandWrittenLock();
    HandWrittenLock(const HandWrittenLock &) = delete;
    HandWrittenLock &operator=(const HandWrittenLock &) = delete;
    bool Ok() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
};

// A process that just waits ("sleep"), to be named by a lock file.
class WaitingProcess
{
public:
    WaitingProcess();
    ~WaitingProcess();
    qint64 Pid() const { return process_.processId(); }

private:
    QProcess process_;
};

} // namespace korvalen::test
