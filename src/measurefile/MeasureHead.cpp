#include "measurefile/MeasureHead.h"

#include "common/Helpers.h"
#include "measurefile/MeasureFormat.h"

#include <cmath>
#include <optional>

namespace korvalen::measure {

namespace {

// The i-th TAB-separated field after the first TAB (the last one runs to the line's end);
// nothing when the line has fewer fields.
std::optional<QStringView> FieldAfterFirstTab(QStringView line, int i)
{
    qsizetype from = line.indexOf(QLatin1Char('\t'));
    if (from < 0)
        return std::nullopt;
    ++from;
    for (int k = 0; k < i; ++k) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
        if (tab < 0)
            return std::nullopt;
        from = tab + 1;
    }
    const qsizetype tab = line.indexOf(QLatin1Char('\t'), from);
    return line.mid(from, tab < 0 ? -1 : tab - from);
}

} // namespace

bool ApplyHeadLine(QStringView line, int channelCount, HeadChannels &channels)
{
    const QStringView head = line.left(LabelWidth);
    const bool sensorRow = head.contains(QLatin1String("Temp."));
    if (!sensorRow && !head.contains(QLatin1String("Electrode")))
        return false;
    if (line.indexOf(QLatin1Char('\t')) < 0)
        return true;
    for (int i = 0; i < channelCount && i < MaxChannels; ++i) {
        const std::optional<QStringView> found = FieldAfterFirstTab(line, i);
        if (!found) {
            // A channel the file does not have. Read as an empty field it would be the number
            // 0, which names an ion-selective electrode.
            channels.TempSensor[i] = 0;
            if (!sensorRow) {
                channels.Kind[i] = ChannelKind::None;
                channels.Selected[i] = false;
                ++channels.EmptyChannels;
            }
            continue;
        }
        const QString field = found->trimmed().toString();
        channels.Selected[i] = true;
        if (field == QLatin1String("None")) {
            channels.Kind[i] = ChannelKind::None;
            channels.Selected[i] = false;
            ++channels.EmptyChannels;
        } else if (field == QLatin1String("N/A")) {
            channels.TempSensor[i] = 0;
        } else if (field == QLatin1String("Redox")) {
            channels.Kind[i] = ChannelKind::Redox;
        } else if (field == QLatin1String("H (pH)")) {
            channels.Kind[i] = ChannelKind::PH;
        } else {
            // A sensor number outside 1..4 would pick no sensor slot: it reads as none.
            const double n = std::nearbyint(LeadingNumber(field));
            if (n == 0.0)
                channels.Kind[i] = ChannelKind::Ion;
            else
                channels.TempSensor[i] = (n >= 1.0 && n <= 4.0) ? static_cast<int16_t>(n) : 0;
        }
    }
    return true;
}

int ChannelRowFields(QStringView line)
{
    if (!line.left(LabelWidth).contains(QLatin1String("Channel :")))
        return 0;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return 0;
    return static_cast<int>(line.mid(tab + 1).count(QLatin1Char('\t'))) + 1;
}

} // namespace korvalen::measure
