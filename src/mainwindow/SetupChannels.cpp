/*
 * Keeps a channel's column and its model records in step. LoadChannelView reads the model when the
 * page loads and corrects a type that cannot be shown; ChangeChannelType writes a newly picked
 * type and, except for Redox, brings back the records archived for it. Both may change the model,
 * and both return the column as a ChannelView for the caller to put into the widgets. A
 * CalibPointCount of 0 marks a channel as not calibrated.
 */
#include "mainwindow/SetupChannels.h"

#include "common/Helpers.h"
#include "settings/SettingsStore.h"

namespace korvalen {

namespace {

const QString None = QStringLiteral("None");
const QString NotApplicable = QStringLiteral("N/A");

// A sensor number outside 0..4 (a hand-edited settings file) shows as no sensor; the next
// SaveSetup then writes the list position back into the model.
int SensorPositionOf(int tempSensor)
{
    return tempSensor >= 0 && tempSensor <= TempSensorCount ? tempSensor : 0;
}

ChannelView EmptyChannel(int position)
{
    ChannelView view;
    view.TypePosition = position;
    view.Serial = None;
    view.RefType = None;
    return view;
}

} // namespace

QString CalibDateAtLoad(const QString &calibDate)
{
    const QDateTime stamp = ParseStamp(calibDate);
    return stamp.isValid() ? FormatDateOnly(stamp) : calibDate;
}

ChannelView LoadChannelView(Model &model, int channel, int channelCount)
{
    // The records are looked up before the comparison with channelCount, so `channel` must be a
    // valid index of the model's arrays even when the variant does not use it.
    ElectrodeRecord &electrode = model.Electrodes[channel];
    CalibrationRecord &calibration = model.Calibrations[channel];
    if (channel >= channelCount) {
        ChannelView view;
        view.InUse = false;
        view.RefType = NotApplicable;
        view.DateText = NotApplicable;
        electrode.ElectrodeType = None;
        return view;
    }

    const int position = TypeListPosition(electrode.ElectrodeType);
    // Covers "None" itself as well as a name the list does not know.
    if (position <= 0) {
        electrode.ElectrodeType = None;
        calibration.CalibPointCount = 0;
        return EmptyChannel(0);
    }
    ChannelView view;
    view.TypePosition = position;
    view.Serial = electrode.ElectrodeSerial;
    view.RefType = electrode.RefElectrodeType;
    view.RefSerial = electrode.RefElectrodeSerial;
    view.SensorPosition = SensorPositionOf(electrode.TempSensor);
    if (calibration.CalibPointCount > 0)
        view.DateText = CalibDateAtLoad(calibration.CalibDate);
    view.CalibrateEnabled = KindOfPosition(position) != ChannelKind::Redox;
    return view;
}

ChannelView ChangeChannelType(Model &model, SettingsStore *store, int channel, int position,
                              const ChannelView &current)
{
    ElectrodeRecord &electrode = model.Electrodes[channel];
    CalibrationRecord &calibration = model.Calibrations[channel];
    // List position 0 is "None", so position 1 is catalogue entry 0.
    const QString typeName = position >= 1 && position <= CatalogueSize
                                 ? QString::fromLatin1(ElectrodeCatalogue[position - 1].Name)
                                 : None;
    // RestoreChannel is handed just the model and the channel, so the new type has to be in the
    // model before that call.
    electrode.ElectrodeType = typeName;
    electrode.MolarMass = MolarMassOfPosition(position);

    if (position <= 0 || position > CatalogueSize)
        return EmptyChannel(0);
    // Redox needs no calibration: nothing is restored, and the column keeps the serial number,
    // reference and date it shows.
    if (KindOfPosition(position) == ChannelKind::Redox) {
        ChannelView view = current;
        view.TypePosition = position;
        view.CalibrateEnabled = false;
        return view;
    }

    if (store) {
        store->RestoreChannel(model, channel);
    } else {
        // Without a settings file nothing is archived: the same as a missing entry.
        electrode = ElectrodeRecord{};
        calibration.CalibPointCount = 0;
    }

    ChannelView view;
    view.TypePosition = position;
    view.CalibrateEnabled = true;
    // The type name left after the restore tells whether a record was found; "None" leads to the
    // uncalibrated column below.
    if (electrode.ElectrodeType != None) {
        electrode.ElectrodeType = typeName; // the list and the model name the same type
        view.Serial = electrode.ElectrodeSerial;
        view.RefType = electrode.RefElectrodeType;
        view.RefSerial = electrode.RefElectrodeSerial;
        view.SensorPosition = SensorPositionOf(electrode.TempSensor);
        if (calibration.CalibPointCount > 0)
            view.DateText = calibration.CalibDate;
        return view;
    }
    // The record no longer holds the type and molar mass set at the top, so both are written
    // again.
    electrode.ElectrodeType = typeName;
    electrode.MolarMass = MolarMassOfPosition(position);
    calibration.CalibPointCount = 0;
    view.Serial = None;
    return view;
}

} // namespace korvalen
