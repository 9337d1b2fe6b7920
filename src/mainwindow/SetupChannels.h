// What one channel's column of the set-up page shows, and how the model changes when the
// page loads it or the user picks another electrode type.
#pragma once

#include "common/Model.h"

#include <QString>

namespace korvalen {

class SettingsStore;

struct ChannelView
{
    bool InUse = true; // false: an unused channel of the variant, shown "None" / "N/A"
    int TypePosition = 0;
    QString Serial;
    QString RefType;
    QString RefSerial;
    int SensorPosition = 0; // 0 = no sensor, 1..4
    QString DateText;       // the "Calib. Date" label
    bool CalibrateEnabled = false;
};

// Channel `channel` as the page shows it at load. A type that is not in the list is treated
// as "None" and cleared in the model; an unused channel of the variant becomes "None".
ChannelView LoadChannelView(Model &model, int channel, int channelCount);

// The user picked type-list position `position` for `channel`, whose column shows `current`.
// Sets the type and molar mass in the model; for an ion-selective or pH electrode restores
// the channel's archived record and calibration for that type (when `store` holds one), or
// leaves the channel not calibrated. Returns the column's new contents.
ChannelView ChangeChannelType(Model &model, SettingsStore *store, int channel, int position,
                              const ChannelView &current);

// The "Calib. Date" label at load: the date part "dd.mmm.yyyy" of a stored "hh:mm:ss
// dd.mmm.yyyy"; a date in another form is shown as stored.
QString CalibDateAtLoad(const QString &calibDate);

} // namespace korvalen
