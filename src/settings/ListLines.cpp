// The list values of the settings file: fields separated by 0x0F, a field optionally a pair
// split by ";". The parsers fall back the way the settings reader promises: an electrode line
// to "None", a calibration line to not calibrated, a matrix line to the default matrix.
#include "settings/SettingsStore.h"

#include "common/Helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korvalen {

namespace {

const QChar Sep = QLatin1Char(ListSeparator);

// nullopt when the field's number is too large for a double: a malformed field.
std::optional<double> FieldNumber(const QString &value, int field, int part)
{
    return ReadLeadingNumber(GetListField(value, field, part));
}

// A number too large for a single float is a parse failure, not infinity in the model.
bool ToSingle(std::optional<double> v, float &out)
{
    if (!v || !(std::fabs(*v) <= std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(*v);
    return true;
}

std::optional<int16_t> FieldInteger(const QString &value, int field)
{
    const auto v = FieldNumber(value, field, 1);
    if (!v)
        return std::nullopt;
    return RoundToInt16(*v);
}

QString Number(float v)
{
    return FormatGeneral(v);
}

void ResetElectrode(ElectrodeRecord &record)
{
    record.ElectrodeType = QStringLiteral("None");
    record.ElectrodeSerial.clear();
    record.RefElectrodeType = QStringLiteral("None");
    record.RefElectrodeSerial.clear();
    record.TempSensor = 0;
}

void Uncalibrate(CalibrationRecord &record)
{
    record.CalibPointCount = 0;
    record.CalibUnit = 0.0f;
}

const char *const Ordinals[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"};

} // namespace

QString GetListField(const QString &value, int field, int part)
{
    if (field < 1)
        return {};
    const QStringList fields = value.split(Sep);
    if (field > fields.size())
        return {};
    QString text = fields.at(field - 1);
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        text = part == 2 ? text.mid(semi + 1) : text.left(semi);
    return TrimControlChars(text);
}

QString ElectrodeLine(const ElectrodeRecord &record)
{
    const QString mass =
        record.MolarMass == 0.0f ? QStringLiteral("N/A") : Number(record.MolarMass);
    return record.ElectrodeType + Sep + record.ElectrodeSerial + Sep + record.RefElectrodeType +
           Sep + record.RefElectrodeSerial + Sep + mass + Sep + QString::number(record.TempSensor);
}

void ParseElectrodeLine(const QString &value, ElectrodeRecord &record)
{
    if (value.isEmpty()) {
        ResetElectrode(record); // the molar mass stays as it was
        return;
    }
    ElectrodeRecord parsed = record;
    parsed.ElectrodeType = GetListField(value, 1, 1);
    parsed.ElectrodeSerial = GetListField(value, 2, 1);
    parsed.RefElectrodeType = GetListField(value, 3, 1);
    parsed.RefElectrodeSerial = GetListField(value, 4, 1);
    const QString mass = GetListField(value, 5, 1);
    if (mass.toUpper() == QLatin1String("N/A")) {
        parsed.MolarMass = 0.0f;
    } else if (!ToSingle(ReadLeadingNumber(mass), parsed.MolarMass)) {
        ResetElectrode(record);
        return;
    }
    const auto sensor = FieldInteger(value, 6);
    if (!sensor) {
        ResetElectrode(record);
        return;
    }
    // The sensor number picks a signal slot; one outside 1..4 would reach past the slots.
    parsed.TempSensor = (*sensor >= 0 && *sensor <= TempSensorCount) ? *sensor : 0;
    record = parsed;
}

QString CalibrationLine(const CalibrationRecord &record)
{
    if (record.CalibPointCount <= 0)
        return {};
    const int count = std::min<int>(record.CalibPointCount, MaxCalibPoints);
    QString line = record.CalibDate + Sep + QString::number(count) + Sep + Number(record.CalibUnit);
    for (int i = 0; i < count; ++i) {
        line += Sep + Number(record.CalibStandards[i]) + QLatin1Char(';') +
                Number(record.CalibMilliVolts[i]);
    }
    return line;
}

void ParseCalibrationLine(const QString &value, CalibrationRecord &record)
{
    if (value.isEmpty()) {
        Uncalibrate(record); // the date and the points stay as they were
        return;
    }
    record.CalibDate = GetListField(value, 1, 1);
    const auto countField = FieldInteger(value, 2);
    float unit = 0.0f;
    if (!countField || !ToSingle(FieldNumber(value, 3, 1), unit)) {
        Uncalibrate(record);
        return;
    }
    const int16_t count = *countField;
    record.CalibPointCount = count;
    record.CalibUnit = unit;
    // Points are read up to the first failure; those read stay even when the line is refused.
    const int readable = std::clamp<int>(count, 0, MaxCalibPoints);
    for (int i = 0; i < readable; ++i) {
        float standard = 0.0f;
        float milliVolts = 0.0f;
        if (!ToSingle(FieldNumber(value, i + 4, 1), standard) ||
            !ToSingle(FieldNumber(value, i + 4, 2), milliVolts)) {
            Uncalibrate(record);
            return;
        }
        record.CalibStandards[i] = standard;
        record.CalibMilliVolts[i] = milliVolts;
    }
    if (count < 0 || count > MaxCalibPoints)
        Uncalibrate(record);
}

QString MatrixLine(const TempSensorMatrix &matrix)
{
    const int count = std::clamp<int>(matrix.TempMatrixCount, 0, MaxMatrixPoints);
    QString line = QString::number(count);
    for (int i = 0; i < count; ++i) {
        line += Sep + Number(matrix.TempMatrixTemps[i]) + QLatin1Char(';') +
                Number(matrix.TempMatrixReadings[i]);
    }
    return line;
}

bool ParseMatrixLine(const QString &value, TempSensorMatrix &matrix)
{
    const auto installDefault = [&matrix] {
        matrix = DefaultTempMatrix();
        return false;
    };
    if (value.isEmpty())
        return installDefault();
    const auto countField = FieldInteger(value, 1);
    if (!countField || *countField < 0 || *countField > MaxMatrixPoints)
        return installDefault();
    const int16_t count = *countField;
    if (count == 0) {
        matrix.TempMatrixCount = 0; // no points; the old values stay unused
        return true;
    }
    TempSensorMatrix parsed = matrix;
    for (int i = 0; i < count; ++i) {
        if (!ToSingle(FieldNumber(value, i + 2, 1), parsed.TempMatrixTemps[i]) ||
            !ToSingle(FieldNumber(value, i + 2, 2), parsed.TempMatrixReadings[i]))
            return installDefault();
    }
    SortPairs(0, count - 1, parsed.TempMatrixReadings.data(), parsed.TempMatrixTemps.data());
    parsed.TempMatrixCount = count;
    matrix = parsed;
    return true;
}

QString ChannelKey(int channel)
{
    if (channel < 0 || channel >= MaxChannels)
        return {};
    return QStringLiteral("Channel ") + QLatin1String(Ordinals[channel]);
}

QString SensorKey(int sensor)
{
    if (sensor < 0 || sensor >= TempSensorCount)
        return {};
    return QStringLiteral("Temp Sensor ") + QLatin1String(Ordinals[sensor]);
}

QString ArchiveElectrodeKey(int channel, const QString &type)
{
    return QStringLiteral("Chan") + QString::number(channel + 1) + QStringLiteral("_Electrodes_") +
           type;
}

QString ArchiveCalibrationKey(int channel, const QString &type)
{
    return QStringLiteral("Chan") + QString::number(channel + 1) + QStringLiteral("_Cali_") + type;
}

} // namespace korvalen
