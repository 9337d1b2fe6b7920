#include "AccessTestSupport.h"

#include "instrument/DeviceAccess.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen::test {

namespace {

constexpr uid_t OtherId = 65534; // nobody / nogroup

} // namespace

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

ActAsOtherUser::ActAsOtherUser()
{
    if (!RunsAsRoot())
        return;
    ok_ = false;
    const int count = ::getgroups(0, nullptr);
    groups_.resize(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups_.data()) != count)
        return;
    // The real and saved ids stay root's, so the destructor can take them back.
    if (::setgroups(0, nullptr) != 0)
        return;
    if (::setegid(OtherId) != 0) {
        ::setgroups(groups_.size(), groups_.data());
        return;
    }
    if (::seteuid(OtherId) != 0) {
        // As in the destructor: a test left in the wrong identity would mislead every later one.
        if (::setegid(0) != 0)
            std::abort();
        ::setgroups(groups_.size(), groups_.data());
        return;
    }
    ok_ = changed_ = true;
}

ActAsOtherUser::~ActAsOtherUser()
{
    if (!changed_)
        return;
    // Failing to become root again would leave every later test in the wrong identity.
    if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(groups_.size(), groups_.data()) != 0)
        std::abort();
    // A change of identity leaves the process undumpable (no core file, its /proc entries
    // root's); it is made dumpable again, as it was.
    ::prctl(PR_SET_DUMPABLE, 1);
}

bool CloseToOtherUser(const QString &device)
{
    const QByteArray path = QFile::encodeName(device);
    if (RunsAsRoot())
        return ::chown(path.constData(), 0, 0) == 0 && ::chmod(path.constData(), 0600) == 0;
    return ::chmod(path.constData(), 0) == 0;
}

bool GiveToDialout(const QString &device)
{
    const group *dialout = ::getgrnam("dialout");
    const QByteArray path = QFile::encodeName(device);
    return RunsAsRoot() && dialout && ::chown(path.constData(), 0, dialout->gr_gid) == 0 &&
           ::chmod(path.constData(), 0660) == 0;
}

bool OpenToOtherUser(const QString &path)
{
    if (!RunsAsRoot())
        return true;
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return ::chmod(native.constData(), 0666) == 0;
    if (::chmod(native.constData(), 0755) != 0)
        return false;
    const QStringList entries = QDir(path).entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (::chmod(QFile::encodeName(QDir(path).filePath(entry)).constData(), 0644) != 0)
            return false;
    }
    return true;
}

HandWrittenLock::HandWrittenLock(const QString &device, qint64 pid)
    : path_(SerialLockFolders().constFirst() + QLatin1Char('/') + SerialLockFileName(device))
{
    // A lock file that names no running process is stale: Qt would remove it too.
    if (QFile::exists(path_) && (FindDeviceHolder(device) || !QFile::remove(path_)))
        return;
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    ok_ = file.write(QByteArray::number(pid).rightJustified(10, ' ') + '\n') > 0;
}

HandWrittenLock::~HandWrittenLock()
{
    if (ok_)
        QFile::remove(path_);
}

WaitingProcess::WaitingProcess()
{
    process_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    process_.waitForStarted(5000);
}

WaitingProcess::~WaitingProcess()
{
    process_.kill();
    process_.waitForFinished(5000);
}

} // namespace korvalen::test
