// The default mapping of port numbers to Linux serial devices, used for every number that the
// per-user store does not map explicitly. One number must name one device from run to run, so
// the order is built from names that do not depend on the order in which adapters appeared:
//   1. the links in /dev/serial/by-id, sorted by name (they carry vendor, product and serial
//      number, so an adapter keeps its link when it is re-plugged into another socket);
//   2. then the serial devices Qt reports that no such link points to: /dev/ttyS*, then
//      /dev/ttyUSB*, then /dev/ttyACM*, then any other, each family in numeric order.
// Pseudo-terminals never appear here; they are named explicitly ("COM1=/dev/pts/7").
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korvalen {

struct SerialLink
{
    QString Path;   // /dev/serial/by-id/usb-...
    QString Target; // the device it resolves to, /dev/ttyUSB0
};

// The default order of the given links and devices (see above).
QStringList OrderDefaultDevices(QList<SerialLink> links, QStringList devices);

// The links of `byIdFolder` and the devices QSerialPortInfo lists, in the default order.
QStringList ScanSerialDevices(const QString &byIdFolder = QStringLiteral("/dev/serial/by-id"));

// The path a device is opened by: symbolic links resolved, so that the lock file of a
// by-id link is the same one other programs take for the device itself.
QString DeviceOpenPath(const QString &path);

} // namespace korvalen
