// Filling the graph grid from the report's list pages: which channels become sets, the walk
// over the records in view, and the values of one new record while the report follows the
// recording.
#pragma once

#include "report/GraphModel.h"
#include "report/ReportState.h"

#include <QByteArray>

#include <array>
#include <vector>

namespace korvalen::report {

// One plotted set: the channel whose field feeds it and, for degrees C, its sensor.
struct SetSource
{
    int Channel = 0; // 0-based channel index: the field of the value row
    int Sensor = 0;  // 1..4 for degrees C, else 0
    QString Legend;  // "Ch. 3" or "Temp. 1"

    // The channel number, or for degrees C the sensor number (GraphSet::Number).
    int Number() const { return Sensor > 0 ? Sensor : Channel + 1; }
};

// The sets of the current choice, numbered in channel order over the chosen channels with an
// electrode; for degrees C over the chosen sensors, each once, in the order of the first
// channel with an electrode that names it.
std::vector<SetSource> SetSources(const ReportState &state, int channelCount);

// The unit row a line is, by the text before its first TAB (comment and record lines never
// are one); -1 for any other line.
int UnitRowType(QByteArrayView line);

// The i-th TAB-separated field after a line's first TAB as a number; NoReading when it is
// missing, holds no number ("NA", "N/A", "Error") or one beyond the single-float range
// ("1E39"): none of those is a reading to draw.
float FieldValue(QByteArrayView line, int index);

struct FillRequest
{
    int End = 0;        // position within the graph page of the last record to show (1-based)
    int Points = 0;     // points to show
    bool Print = false; // filled for the printer: the screen is not drawn
};

// Refills `model` from the graph page of `state` for records up to GraphOffset + End. In
// Normal and Full view the points are the records before it; while the report follows the
// recording they are the block of 50 that holds it (records 1-50, 51-100, ...), with its
// records not yet stored left without a value. Fewer than 10 points are padded to 10.
void FillGraph(const ReportState &state, int channelCount, const FillRequest &request,
               GraphModel &model);

// The number of points FillGraph puts on the chart for `request`.
int PlottedPoints(const ReportState &state, const FillRequest &request);

// The eight values a record block hands the live graph, in the report's data type: by channel
// (0 for channels without an electrode), or for degrees C by sensor number - 1 (the first
// channel with an electrode that names the sensor); NoReading for a field without a number.
std::array<float, MaxChannels> LiveValuesOfBlock(const QByteArray &block, const ReportState &state,
                                                 int channelCount);

} // namespace korvalen::report
