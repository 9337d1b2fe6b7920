// Whether this user may use a serial device, and who holds one that is taken.
//
// A device can be present and still unusable for two reasons the user can act on:
//  - it is not the user's to open: Debian gives serial devices to the group "dialout", and an
//    account outside it gets "permission denied". The fix is a command the user can be told.
//  - another program holds it: its serial lock file (LCK..ttyUSB0 in /var/lock or /run/lock)
//    names the process, as text: "pid\nname\nhost\n" (Qt's QLockFile) or the PID alone,
//    padded (the older lock-file convention of terminal programs).
// Permissions are those of the process's effective user and groups, as the kernel checks
// them on open; a process started before the user joined a group does not have it yet.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korvalen {

enum class DeviceAccess {
    Absent,       // missing, or it fails to open for a reason other than the two below
    Usable,       // it opens
    Held,         // another program holds it (its lock file is taken, or it is in exclusive use)
    NoPermission, // it exists, but this user may not open it for reading and writing
};

// Opens and closes the device (the probe of the enumeration) unless the permissions already
// tell that it cannot be used. Symbolic links are followed.
DeviceAccess ProbeDevice(const QString &path);

// True when this process may open the existing device for reading and writing.
bool MayOpenDevice(const QString &path);

struct DeviceHolder
{
    qint64 Pid = 0;
    QString Program; // the process's name, empty when neither the system nor the lock tells
};

// The folders Qt and other serial programs keep lock files in, in Qt's order.
QStringList SerialLockFolders();
// "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..pts_7" for /dev/pts/7.
QString SerialLockFileName(const QString &devicePath);
// The running process that the device's lock file names; nothing when there is no readable
// lock file, its process has ended, or its PID now belongs to another program than the one the
// lock names. The name comes from the lock, else from /proc/<pid>/comm. A device with a holder
// is not opened: the lock is the other program's claim, whether or not Qt would honour it.
std::optional<DeviceHolder> FindDeviceHolder(const QString &devicePath,
                                             const QStringList &lockFolders = SerialLockFolders());
// "(used by process 1234, minicom)"; "(used by process 1234)" without a name.
QString HolderText(const DeviceHolder &holder);

// The account name of the process's effective user.
QString CurrentUserName();
// The group whose members may read and write the device; empty when joining a group would
// not help (the group may not write, or the user owns the device and its owner bits forbid).
QString DeviceAccessGroup(const QString &devicePath);

// "You may not use /dev/ttyUSB0. Add your account to the group dialout (sudo adduser lab
// dialout), then log out and in again." With no group to join, the user is sent to the
// administrator instead.
QString NoPermissionText(const QString &devicePath, const QString &user, const QString &group);
// The same for this process and the device as it is now; empty when the device is missing or
// this process may open it.
QString NoPermissionText(const QString &devicePath);

// The line that tells why an existing device did not open: the permission text or the
// holder; empty when neither applies.
QString DeviceProblemLine(const QString &devicePath);

} // namespace korvalen
