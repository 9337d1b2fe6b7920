// What a measurement file's head says about its channels, as the readers take it: the kind of
// each electrode channel from the electrode row and its temperature sensor from the sensor
// row. The report window, the record search and the CSV export share this reading.
#pragma once

#include "common/ChannelKind.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

namespace korvalen::measure {

struct HeadChannels
{
    std::array<ChannelKind, MaxChannels> Kind{};
    std::array<int16_t, MaxChannels> TempSensor{}; // 1..4, 0 none
    // Set for every field read and cleared by "None"; the sensor row, which comes last,
    // sets it again for every channel it has a field for, so after a whole head every
    // channel of the file is selected.
    std::array<bool, MaxChannels> Selected{};
    int EmptyChannels = 0; // "None" fields counted over every row read
};

// Applies one head line to `channels` for channels 0..channelCount-1 when it is the electrode
// row or the sensor row (its first 15 characters hold "Electrode" or "Temp."): per field,
// trimmed, "None" marks a channel without electrode, "N/A" one without sensor, "Redox" and
// "H (pH)" their kinds, a number other than 0 the sensor, anything else an ion-selective
// electrode. A field the row does not have is no electrode (counted as a "None" field) in the
// electrode row and no sensor in the sensor row: a 4-channel file read by the 8-channel
// program has no channels 5 to 8. False for every other line.
bool ApplyHeadLine(QStringView line, int channelCount, HeadChannels &channels);

// The number of fields of the "Channel :" row (the file's own channel count); 0 for any
// other line.
int ChannelRowFields(QStringView line);

} // namespace korvalen::measure
