// The per-user store: QSettings of organisation "Korvalen", application "CommPort"
// (~/.config/Korvalen/CommPort.conf on Linux). Group "Startup" keeps "BitRate" and
// "PortNumber", and "MeasurementFolder", this user's folder of measurement files; group
// "Ports" maps "COM1".."COM16" to device paths. The program reads the store in both modes and
// writes BitRate and PortNumber back at exit in instrument mode only, MeasurementFolder at
// every exit; the "Ports" group is the user's and is never written.
#pragma once

#include "instrument/PortState.h"
#include "instrument/SerialLine.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace korvalen {

// Device path of each port number (index = number - 1); empty where no device is known.
using DeviceMap = std::array<QString, MaxPortNumber>;

class PortStore
{
public:
    // The per-user store.
    PortStore();
    // A store in the given INI file (tests, or a private configuration).
    explicit PortStore(const QString &fileName);

    QString FileName() const { return settings_->fileName(); }

    // BitRate and PortNumber with their fallbacks: missing or not a number → 9600 / 1,
    // a rate below 300 → 9600, a port of 0 or less → 1.
    void Read(PortState &port);
    // False when the store could not be written.
    bool Write(const PortState &port);

    // Empty text when none is kept.
    QString MeasurementFolder();
    bool WriteMeasurementFolder(const QString &folder);

    // "Ports/COMn" as it stands in the store now (changes made meanwhile by another program
    // are picked up); empty when the key is missing.
    QString ExplicitDevice(int number);

    // The explicit keys, and for every number without one the next device of `defaults`
    // that no explicit key names already.
    DeviceMap ResolveDevices(const QStringList &defaults);

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace korvalen
