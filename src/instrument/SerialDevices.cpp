/*
 * Builds the ordered list of serial devices offered as defaults. The scan gathers the links of a
 * folder with their targets and the ports Qt reports; the ordering step puts links first, then the
 * devices no link leads to. Paths are resolved through symbolic links, so one device can be
 * recognised under two names.
 */
#include "instrument/SerialDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <tuple>

namespace korvalen {

namespace {

// ttyS, ttyUSB, ttyACM, then the rest; inside a family by the number at the end.
std::tuple<int, QString, qint64> DeviceSortKey(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    qsizetype digitsFrom = name.size();
    while (digitsFrom > 0 && name.at(digitsFrom - 1).isDigit())
        --digitsFrom;
    const QString stem = name.left(digitsFrom);
    // /dev/ttyUSB10 gives {1, "/dev/ttyUSB", 10} and so follows ttyUSB2, which a plain text sort
    // would put after it. A name without final digits gets -1 and precedes number 0.
    const qint64 number = digitsFrom < name.size() ? name.mid(digitsFrom).toLongLong() : -1;
    int family = 3;
    if (stem == QLatin1String("ttyS"))
        family = 0;
    else if (stem == QLatin1String("ttyUSB"))
        family = 1;
    else if (stem == QLatin1String("ttyACM"))
        family = 2;
    const QString stemPath = path.left(path.size() - (name.size() - digitsFrom));
    return {family, stemPath, number};
}

} // namespace

QStringList OrderDefaultDevices(QList<SerialLink> links, QStringList devices)
{
    std::sort(links.begin(), links.end(),
              [](const SerialLink &a, const SerialLink &b) { return a.Path < b.Path; });
    QStringList ordered;
    QStringList linkedTargets;
    for (const SerialLink &link : links) {
        ordered.append(link.Path);
        linkedTargets.append(link.Target);
    }
    devices.removeDuplicates();
    std::stable_sort(devices.begin(), devices.end(), [](const QString &a, const QString &b) {
        return DeviceSortKey(a) < DeviceSortKey(b);
    });
    // A linked device is listed once, under its link path; listing the target too would give one
    // device two port numbers.
    for (const QString &device : devices) {
        if (!linkedTargets.contains(device))
            ordered.append(device);
    }
    return ordered;
}

QStringList ScanSerialDevices(const QString &byIdFolder)
{
    QList<SerialLink> links;
    // QDir::System is needed because links to device nodes are not regular files; it also lets
    // broken links in, hence the target test below.
    const QFileInfoList entries =
        QDir(byIdFolder).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString target = entry.canonicalFilePath();
        if (!target.isEmpty()) // a dangling link names no device
            links.append({entry.absoluteFilePath(), target});
    }
    QStringList devices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        devices.append(port.systemLocation());
    return OrderDefaultDevices(links, devices);
}

QString DeviceOpenPath(const QString &path)
{
    // canonicalFilePath is empty for a missing file; the path is then returned unchanged, so an
    // unplugged device still has a name to compare.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace korvalen
