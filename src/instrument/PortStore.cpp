/*
 * Keeps the port choice, the measurement folder and the port-to-device map in QSettings, per user
 * or in a given INI file. Reads sync first, to see what another program has changed; writes sync
 * afterwards, so the status returned covers the actual write. Resolving devices fills the ports
 * the user left unset from the caller's defaults and stores nothing.
 */
#include "instrument/PortStore.h"

#include "instrument/SerialDevices.h"

#include <limits>

namespace korvalen {

namespace {

const QString BitRateKey = QStringLiteral("Startup/BitRate");
const QString PortNumberKey = QStringLiteral("Startup/PortNumber");
const QString MeasurementFolderKey = QStringLiteral("Startup/MeasurementFolder");

QString PortKey(int number)
{
    return QStringLiteral("Ports/") + PortName(number);
}

} // namespace

PortStore::PortStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Korvalen"), QStringLiteral("CommPort")))
{
}

PortStore::PortStore(const QString &fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

void PortStore::Read(PortState &port)
{
    settings_->sync();
    bool ok = false;
    const qlonglong rate = settings_->value(BitRateKey).toLongLong(&ok);
    // Parsed as 64 bits so that a rate too large for the field is seen and replaced, not cut:
    // 3000000000 gives the default, as does 299.
    port.BitRate = (!ok || rate < 300 || rate > std::numeric_limits<int32_t>::max())
                       ? DefaultBitRate
                       : static_cast<int32_t>(rate);
    const qlonglong number = settings_->value(PortNumberKey).toLongLong(&ok);
    // The upper limit is the field's type, not MaxPortNumber: code that indexes a DeviceMap with
    // this number must check its range first.
    port.PortNumber = (!ok || number <= 0 || number > std::numeric_limits<int16_t>::max())
                          ? DefaultPortNumber
                          : static_cast<int16_t>(number);
}

bool PortStore::Write(const PortState &port)
{
    settings_->setValue(BitRateKey, QString::number(port.BitRate));
    settings_->setValue(PortNumberKey, QString::number(port.PortNumber));
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString PortStore::MeasurementFolder()
{
    settings_->sync();
    return settings_->value(MeasurementFolderKey).toString();
}

bool PortStore::WriteMeasurementFolder(const QString &folder)
{
    settings_->setValue(MeasurementFolderKey, folder);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString PortStore::ExplicitDevice(int number)
{
    settings_->sync();
    return settings_->value(PortKey(number)).toString().trimmed();
}

DeviceMap PortStore::ResolveDevices(const QStringList &defaults)
{
    settings_->sync();
    DeviceMap map;
    QStringList named;
    for (int number = 1; number <= MaxPortNumber; ++number) {
        map[number - 1] = settings_->value(PortKey(number)).toString().trimmed();
        if (!map[number - 1].isEmpty())
            named.append(DeviceOpenPath(map[number - 1]));
    }
    qsizetype next = 0;
    for (QString &entry : map) {
        if (!entry.isEmpty())
            continue;
        // Resolved paths are compared, so a link and its target count as one device. With COM1 set
        // to /dev/ttyS0 and defaults ttyS0 and ttyS1, COM2 gets ttyS1 and later ports stay empty.
        while (next < defaults.size() && named.contains(DeviceOpenPath(defaults.at(next))))
            ++next;
        if (next < defaults.size())
            entry = defaults.at(next++);
    }
    return map;
}

} // namespace korvalen
