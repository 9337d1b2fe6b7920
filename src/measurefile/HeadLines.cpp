// The head of a measurement file: title, channel set-up and the calibration tables.
#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureWriter.h"

#include "common/Cp1252.h"
#include "common/Helpers.h"

#include <algorithm>
#include <functional>

namespace korvalen::measure {

namespace {

// A type that is measured as pH or as a concentration (the ones that carry calibration rows).
bool IsConvertedType(const QString &type)
{
    return IsCalibrated(KindOfType(type));
}

// A damaged settings file may hold any count; the tables have room for six points.
int PointCount(const CalibrationRecord &calib)
{
    // A stored 9 counts as 6 and -1 as 0, which keeps every index taken from the count inside the
    // tables.
    return std::clamp<int>(calib.CalibPointCount, 0, MaxCalibPoints);
}

// Collects the head as bytes, line by line. Row asks its callback once per channel, so each row
// made through it has the same number of fields.
class HeadBuilder
{
public:
    // The count is clamped here, so callbacks can index the model's channel tables without a
    // check; a count of 0 still gives one channel.
    HeadBuilder(const Model &model, int channelCount)
        : model_(model)
        , channels_(std::clamp(channelCount, 1, MaxChannels))
    {
    }

    void Line(const QString &text)
    {
        // The line end is added here, so callers pass text without one.
        bytes_ += ToCp1252(text);
        bytes_ += LineEnd;
    }

    // One field per channel, from the channel's index.
    void Row(const QString &label, const std::function<QString(int)> &field)
    {
        QStringList fields;
        for (int c = 0; c < channels_; ++c)
            fields << field(c);
        Line(ColumnLine(label, fields));
    }

    // A calibration row: "N/A" for every channel that is not calibrated.
    void CalibRow(const QString &label, const std::function<QString(int)> &field)
    {
        // The callback is not called for a channel without points, so the callbacks below need not
        // handle that case.
        Row(label, [&](int c) {
            return PointCount(model_.Calibrations[c]) == 0 ? NotAvailable : field(c);
        });
    }

    int Channels() const { return channels_; }
    QByteArray Bytes() const { return bytes_; }

private:
    // Held by reference: the model must outlive the builder.
    const Model &model_;
    const int channels_;
    QByteArray bytes_;
};

// The pH type takes precedence over the stored unit; for other types CalibUnit 0 means ppm and any
// other value mol/L.
QString StdUnit(const ElectrodeRecord &electrode, const CalibrationRecord &calib)
{
    if (electrode.ElectrodeType == QLatin1String("H (pH)"))
        return units::PH;
    return calib.CalibUnit != 0.0f ? QStringLiteral("mol/L") : units::Ppm;
}

// Writes the tables with k numbered rows, k being the largest point count of the channels. With k
// = 3, a channel of two points shows its values in Standard 1 and 2 and "N/A" in Standard 3.
void WriteLongForm(HeadBuilder &head, const Model &model, int k)
{
    const auto &cal = model.Calibrations;
    const auto numbered = [](const char *word, int n) {
        return QLatin1String(word) + QString::number(n) + QLatin1Char(':');
    };
    // k-th point of a channel (1-based), "N/A" beyond the channel's own points.
    const auto point = [&](int c, int n, const auto &values) {
        return n <= PointCount(cal[c]) ? FormatGeneral(values[n - 1]) : NotAvailable;
    };

    head.Line(QStringLiteral("Calibration Info."));
    // Date and time come from the same string: its last 11 characters and its first 8. A string of
    // 8 characters or fewer appears whole in both rows.
    head.CalibRow(QStringLiteral("Date :"), [&](int c) { return cal[c].CalibDate.right(11); });
    head.CalibRow(QStringLiteral("Time :"), [&](int c) { return cal[c].CalibDate.left(8); });
    head.CalibRow(QStringLiteral("Cali. Points :"),
                  [&](int c) { return QString::number(PointCount(cal[c])); });
    head.CalibRow(QStringLiteral("Std. Unit :"),
                  [&](int c) { return StdUnit(model.Electrodes[c], cal[c]); });
    for (int n = 1; n <= k; ++n)
        head.CalibRow(numbered("Standard ", n),
                      [&](int c) { return point(c, n, cal[c].CalibStandards); });
    head.CalibRow(QStringLiteral("Cali. Unit :"), [](int) { return units::MilliVolt; });
    for (int n = 1; n <= k; ++n)
        head.CalibRow(numbered("Cali. Data ", n),
                      [&](int c) { return point(c, n, cal[c].CalibMilliVolts); });
    head.Line(QStringLiteral("Slopes Info."));
    // n points make n - 1 segments.
    for (int n = 1; n <= k - 1; ++n)
        head.CalibRow(numbered("Slope ", n), [&](int c) {
            // Three points fill Slope 1 and Slope 2. A channel with two points has only Slope 1
            // and gets "N/A" in Slope 2; when k is 0 or 1 no slope row is written.
            return n <= PointCount(cal[c]) - 1 ? FormatGeneral(cal[c].CalibSlopes[n - 1])
                                               : NotAvailable;
        });
}

} // namespace

// Goes over the channels once to set the flags and find the table size, then writes the rows. The
// flags are reset first, so nothing from an earlier call remains in them.
QByteArray HeadLines(const Model &model, int channelCount, const QDateTime &now, HeadFlags &flags)
{
    flags = HeadFlags{};
    HeadBuilder head(model, channelCount);
    const auto &el = model.Electrodes;

    int converted = 0;
    int k = 0;
    // Runs to the clamped count, so channels beyond it affect neither the flags nor the tables.
    for (int c = 0; c < head.Channels(); ++c) {
        const QString &type = el[c].ElectrodeType;
        if (type.contains(units::PH))
            flags.HeadHasPH = true;
        if (IsConvertedType(type)) {
            // Depends on the converted type alone, independently of the pH test above, so one
            // channel can set both flags.
            flags.HeadHasConc = true;
            ++converted;
        }
        // Takes in every channel written, also one whose type is not converted but which has
        // stored points.
        k = std::max(k, PointCount(model.Calibrations[c]));
    }

    head.Line(DashesLine());
    head.Line(QStringLiteral("Project Name: ") + model.Project.ProjectName +
              QStringLiteral("\tAnalyst: ") + model.Project.Analyst +
              QStringLiteral("\tReport created at: ") + FormatHeadStamp(now));
    head.Line(DashesLine());
    // The CSV export takes its channel count from this row.
    head.Row(QStringLiteral("Channel :"),
             [](int c) { return QStringLiteral("Chan ") + QString::number(c + 1); });
    head.Row(QStringLiteral("Electrode   :"), [&](int c) { return el[c].ElectrodeType; });
    head.Row(QStringLiteral("Serial No.  :"), [&](int c) { return el[c].ElectrodeSerial; });
    head.Row(QStringLiteral("Ref. Type   :"), [&](int c) { return el[c].RefElectrodeType; });
    head.Row(QStringLiteral("Ref. S/N    :"), [&](int c) { return el[c].RefElectrodeSerial; });
    // Sensor number 0 stands for no sensor.
    head.Row(QStringLiteral("Temp. Sens. :"), [&](int c) {
        return el[c].TempSensor == 0 ? NotAvailable : QString::number(el[c].TempSensor);
    });
    head.Line(DashesLine());

    // The form depends on the electrode types, not on the points: a converted type without any
    // calibration still gets the long form, with "N/A" in its fixed rows and no numbered ones.
    if (converted > 0) {
        WriteLongForm(head, model, k);
    } else {
        // Eight fields in the 4-channel variant too; do not shorten it to the channel count.
        QString line = QStringLiteral("Slopes Info.:");
        for (int i = 0; i < MaxChannels; ++i)
            line += QLatin1Char('\t') + NotAvailable;
        head.Line(line);
    }
    head.Line(DashesLine());
    return head.Bytes();
}

} // namespace korvalen::measure
