/*
 * Turns the model and the signals of a tick into the texts and colours of the readings grid,
 * without touching a widget. EntryTable lays out the whole grid first and settles which rows apply
 * to a channel. After that InputsOf gathers one channel's values and ShowChannelReading rewrites
 * the value rows that its kind uses, so an "N/A" set at entry stays in place. GridTexts then takes
 * the value texts out of the table for a record. Nothing is kept here between calls; what lasts
 * from tick to tick lies in the caller's columns.
 */
#include "mainwindow/ReadingDisplay.h"

#include "common/Helpers.h"

#include <cmath>

namespace korvalen {

namespace {

const QString NotApplicable = QStringLiteral("N/A");
const QString Zero = QStringLiteral("0");
const QString ErrorText = QStringLiteral("Error");

} // namespace

QString &ChannelColumn::Text(EntryRow row)
{
    // The row switch is written once, in the const overload. The cast merely undoes the const that
    // as_const added: this overload runs on a column that is not const, so writing through the
    // result is allowed.
    return const_cast<QString &>(std::as_const(*this).Text(row));
}

const QString &ChannelColumn::Text(EntryRow row) const
{
    switch (row) {
    case EntryRow::Type:
        return Type;
    case EntryRow::Serial:
        return Serial;
    case EntryRow::MilliVolts:
        return MilliVolts;
    case EntryRow::PH:
        return PH;
    case EntryRow::Ppm:
        return Ppm;
    case EntryRow::Sensor:
        return Sensor;
    case EntryRow::Temperature:
        return Temperature;
    case EntryRow::MolPerLitre:
        return MolPerLitre;
    case EntryRow::RefType:
        return RefType;
    // Leaves the switch so that each path ends in a return; a value outside the enumeration lands
    // on RefSerial too.
    case EntryRow::RefSerial:
        break;
    }
    return RefSerial;
}

QColor ToQColor(TextColour colour)
{
    switch (colour) {
    case TextColour::Blue:
        return {0, 0, 192};
    case TextColour::Red:
        return {192, 0, 0};
    case TextColour::Black:
        break;
    }
    return {0, 0, 0};
}

TextColour ChannelColumn::Colour(EntryRow row) const
{
    switch (row) {
    case EntryRow::PH:
        return PHColour;
    case EntryRow::Ppm:
    case EntryRow::MolPerLitre:
        return ConcColour;
    default:
        return TextColour::Black;
    }
}

ReadingTable EntryTable(const Model &model, int channelCount, const TypePositions &positions)
{
    ReadingTable table;
    // Columns from channelCount on keep their empty texts and inactive slots.
    for (int c = 0; c < channelCount && c < MaxChannels; ++c) {
        const ElectrodeRecord &e = model.Electrodes[c];
        ChannelColumn &col = table.Columns[c];
        col.Type = e.ElectrodeType;
        col.PHColour = TextColour::Blue;
        col.ConcColour = TextColour::Blue;

        if (e.ElectrodeType == QLatin1String("None")) {
            col.Serial = NotApplicable;
            col.Sensor = NotApplicable;
            col.RefType = QStringLiteral("None");
            col.RefSerial = NotApplicable;
            continue; // the value rows stay empty: records read "NA" for this channel
        }

        table.Active[c] = true;
        col.Serial = e.ElectrodeSerial;
        col.RefType = e.RefElectrodeType;
        col.RefSerial = e.RefElectrodeSerial;
        // The sensor has a slot of its own beside the channel's: sensor 2 activates slot 9. Two
        // channels may name the same sensor, as setting the flag twice changes nothing.
        if (e.TempSensor >= 1 && e.TempSensor <= TempSensorCount) {
            col.Sensor = QString::number(e.TempSensor);
            col.Temperature = Zero;
            table.Active[TempSlotOfSensor(e.TempSensor)] = true;
        } else {
            col.Sensor = QStringLiteral("None");
            col.Temperature = NotApplicable;
        }
        col.MilliVolts = Zero;
        // The kind comes from the page's list position while the "None" test above reads the
        // model's type name, so the caller has to pass positions that match the model.
        switch (KindOfPosition(positions[c])) {
        case ChannelKind::PH:
            col.PH = Zero;
            col.Ppm = col.MolPerLitre = NotApplicable;
            break;
        case ChannelKind::Redox:
            col.PH = col.Ppm = col.MolPerLitre = NotApplicable;
            break;
        case ChannelKind::None:
        case ChannelKind::Ion:
            col.PH = NotApplicable;
            col.Ppm = col.MolPerLitre = Zero;
            break;
        }
    }
    return table;
}

QString FormatPh(float value)
{
    double shown = std::round(static_cast<double>(value) * 100.0) / 100.0;
    // A small negative value rounds to negative zero: -0.004 gives -0.4, then -0.0, which compares
    // equal to 0.0 and is replaced, so that the text is "0.00" and not "-0.00".
    if (shown == 0.0)
        shown = 0.0;
    return QString::number(shown, 'f', 2);
}

void ShowChannelReading(ChannelColumn &column, const ChannelInputs &in)
{
    column.MilliVolts = FormatMilliVolts(in.MilliVolts);

    const float v = in.Converted;
    switch (KindOfPosition(in.TypePosition)) {
    case ChannelKind::PH:
        // A pH below 0 is a real (extrapolated) value, so it keeps its colour.
        if (v >= 0.0f)
            column.PHColour = TextColour::Blue;
        column.PH = FormatPh(v);
        break;
    // Redox has no converted value to show; its rows keep the "N/A" from EntryTable.
    case ChannelKind::Redox:
        break;
    case ChannelKind::None:
    case ChannelKind::Ion:
        // A negative result stands for a failed conversion. NaN fails this comparison as well and
        // so also reads "Error" in red.
        if (v >= 0.0f) {
            // The converted value is in the unit of the standards, and the other unit follows from
            // the molar mass. With a molar mass of 40, 0.001 mol/l gives 0.001 * 40 * 1000 = 40
            // ppm; with CalibUnit 0, 40 ppm gives 40 / 40000 = 0.001 mol/l.
            const bool standardsInMolar = in.CalibUnit != 0.0f;
            const float ppm = standardsInMolar ? v * in.MolarMass * 1000.0f : v;
            const float molar = standardsInMolar ? v : v / (in.MolarMass * 1000.0f);
            column.ConcColour = TextColour::Blue;
            // Without a molar mass (a damaged electrode record) the other unit cannot be
            // worked out: it reads "Error" rather than an infinite number.
            column.Ppm = std::isfinite(ppm) ? FormatPpm(ppm) : ErrorText;
            column.MolPerLitre = std::isfinite(molar) ? FormatMolPerLitre(molar) : ErrorText;
        } else {
            column.ConcColour = TextColour::Red;
            column.Ppm = column.MolPerLitre = ErrorText;
        }
        break;
    }

    if (in.TempSensor >= 1 && in.TempSensor <= TempSensorCount)
        column.Temperature = FormatTemperature(in.Temperature);
}

ChannelInputs InputsOf(const Model &model, int channel, int typePosition,
                       const SlotValues &averaged, const SlotValues &converted)
{
    const ElectrodeRecord &e = model.Electrodes[channel];
    ChannelInputs in;
    in.MilliVolts = averaged[channel];
    in.Converted = converted[channel];
    in.MolarMass = e.MolarMass;
    in.CalibUnit = model.Calibrations[channel].CalibUnit;
    in.TempSensor = e.TempSensor;
    in.TypePosition = typePosition;
    // Without a sensor Temperature stays 0, so a signal in some sensor slot cannot make this
    // channel's inputs differ from the last shown ones.
    if (e.TempSensor >= 1 && e.TempSensor <= TempSensorCount)
        in.Temperature = converted[TempSlotOfSensor(e.TempSensor)];
    return in;
}

measure::ReadingGrid GridTexts(const ReadingTable &table)
{
    measure::ReadingGrid grid;
    for (int c = 0; c < MaxChannels; ++c) {
        const ChannelColumn &col = table.Columns[c];
        // The values are passed by position: keep the order mV, pH, ppm, mol/l, temperature.
        grid[c] = measure::ChannelReadings{col.MilliVolts, col.PH, col.Ppm, col.MolPerLitre,
                                           col.Temperature};
    }
    return grid;
}

} // namespace korvalen
