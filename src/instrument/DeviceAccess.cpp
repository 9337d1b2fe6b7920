#include "instrument/DeviceAccess.h"

#include "instrument/SerialDevices.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <charconv>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalen {

namespace {

QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(512);
}

std::optional<qint64> ParsePid(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    qint64 pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

// A process of another user answers EPERM, which still means it runs. A zombie has closed its
// files already: it holds no device.
bool ProcessRuns(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    const QByteArray stat = ReadSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < stat.size() ? stat.at(nameEnd + 2) : '?';
    return state != 'Z' && state != 'X';
}

} // namespace

DeviceAccess ProbeDevice(const QString &path)
{
    const QString openPath = DeviceOpenPath(path);
    if (!QFileInfo::exists(openPath))
        return DeviceAccess::Absent;
    // Not tried at all: the open would fail anyway, after taking and dropping a lock file.
    if (!MayOpenDevice(openPath))
        return DeviceAccess::NoPermission;
    // Checked before Qt's open: Qt takes a lock file that names no program for a stale one
    // and removes it, and would then share the device with the program that holds it.
    if (FindDeviceHolder(openPath))
        return DeviceAccess::Held;
    QSerialPort probe;
    probe.setPortName(openPath);
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        return DeviceAccess::Usable;
    }
    // Qt reports a taken lock file, a device in exclusive use and a refused open alike.
    if (probe.error() == QSerialPort::PermissionError)
        return MayOpenDevice(openPath) ? DeviceAccess::Held : DeviceAccess::NoPermission;
    return DeviceAccess::Absent;
}

bool MayOpenDevice(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return true;
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

QStringList SerialLockFolders()
{
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock")};
}

QString SerialLockFileName(const QString &devicePath)
{
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

std::optional<DeviceHolder> FindDeviceHolder(const QString &devicePath,
                                             const QStringList &lockFolders)
{
    const QString lockName = SerialLockFileName(DeviceOpenPath(devicePath));
    for (const QString &folder : lockFolders) {
        const QByteArray content = ReadSmallFile(folder + QLatin1Char('/') + lockName);
        if (content.isEmpty())
            continue;
        const QList<QByteArray> lines = content.split('\n');
        const std::optional<qint64> pid = ParsePid(lines.value(0));
        if (!pid || !ProcessRuns(*pid))
            continue; // a stale lock says nothing about who holds the device now
        const QString lockName =
            QFileInfo(QString::fromLocal8Bit(lines.value(1).trimmed())).fileName();
        const QString running =
            QString::fromLocal8Bit(ReadSmallFile(QStringLiteral("/proc/%1/comm").arg(*pid)))
                .trimmed();
        // A lock that names its program tells a reused PID from its holder; the system cuts
        // the running name to 15 characters.
        if (!lockName.isEmpty() && !running.isEmpty() && lockName.left(15) != running)
            continue;
        DeviceHolder holder;
        holder.Pid = *pid;
        holder.Program = lockName.isEmpty() ? running : lockName;
        return holder;
    }
    return std::nullopt;
}

QString HolderText(const DeviceHolder &holder)
{
    QString text = QStringLiteral("(used by process ") + QString::number(holder.Pid);
    if (!holder.Program.isEmpty())
        text += QStringLiteral(", ") + holder.Program;
    return text + QLatin1Char(')');
}

QString CurrentUserName()
{
    const uid_t uid = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    const QString fromEnvironment = qEnvironmentVariable("USER");
    return fromEnvironment.isEmpty() ? QString::number(uid) : fromEnvironment;
}

QString DeviceAccessGroup(const QString &devicePath)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(devicePath).constData(), &info) != 0)
        return QString();
    // The owner's bits are the only ones that count for the owner.
    if (info.st_uid == ::geteuid())
        return QString();
    if ((info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return QString();
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    group entry{};
    group *found = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString();
    return QString::fromLocal8Bit(found->gr_name);
}

QString NoPermissionText(const QString &devicePath, const QString &user, const QString &group)
{
    QString text = QStringLiteral("You may not use ") + devicePath + QStringLiteral(". ");
    if (group.isEmpty())
        return text +
               QStringLiteral("Ask the administrator of this computer to give your account access "
                              "to it.");
    return text + QStringLiteral("Add your account to the group ") + group +
           QStringLiteral(" (sudo adduser ") + user + QLatin1Char(' ') + group +
           QStringLiteral("), then log out and in again.");
}

QString NoPermissionText(const QString &devicePath)
{
    const QString device = DeviceOpenPath(devicePath);
    if (device.isEmpty() || !QFileInfo::exists(device) || MayOpenDevice(device))
        return QString();
    return NoPermissionText(device, CurrentUserName(), DeviceAccessGroup(device));
}

QString DeviceProblemLine(const QString &devicePath)
{
    const QString denied = NoPermissionText(devicePath);
    if (!denied.isEmpty())
        return denied;
    if (devicePath.isEmpty() || !QFileInfo::exists(DeviceOpenPath(devicePath)))
        return QString();
    const std::optional<DeviceHolder> holder = FindDeviceHolder(devicePath);
    return holder ? HolderText(*holder) : QString();
}

} // namespace korvalen
