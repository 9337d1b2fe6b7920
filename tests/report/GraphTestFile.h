// A measurement file's pages built in memory from the real record blocks, for the graph and
// selector tests. Channel c (1-based) of record r reads r * 10 + c * 1000 mV, pH r / 100 + c, ppm
// r + c / 10, mol/l c E-04 and 20 + c + r / 1000 degrees C, unless a test sets a text itself
// (a comment, or a reading through a GridEdit).
#pragma once

#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureWriter.h"
#include "report/ReportState.h"

#include <QDateTime>

#include <array>
#include <functional>

namespace korvalen::test {

struct TestChannel
{
    ChannelKind Kind = ChannelKind::None;
    int16_t Sensor = 0;
};
using TestChannels = std::array<TestChannel, 8>;

inline float MilliVoltsOf(int record, int channel)
{
    return static_cast<float>(record * 10 + channel * 1000);
}

inline measure::ReadingGrid GridOf(const TestChannels &channels, int record)
{
    measure::ReadingGrid grid;
    for (int i = 0; i < 8; ++i) {
        const TestChannel &c = channels[static_cast<size_t>(i)];
        if (c.Kind == ChannelKind::None)
            continue;
        const int n = i + 1;
        measure::ChannelReadings &r = grid[static_cast<size_t>(i)];
        r.MilliVolts = QString::number(MilliVoltsOf(record, n));
        r.PH =
            c.Kind == ChannelKind::PH ? QString::number(record / 100.0 + n) : QStringLiteral("N/A");
        r.Ppm =
            c.Kind == ChannelKind::Ion ? QString::number(record + n / 10.0) : QStringLiteral("N/A");
        r.MolPerLitre = c.Kind == ChannelKind::Ion ? QString::number(n) + QStringLiteral("E-04")
                                                   : QStringLiteral("N/A");
        r.Temperature =
            c.Sensor > 0 ? QString::number(20 + n + record / 1000.0) : QStringLiteral("N/A");
    }
    return grid;
}

inline measure::HeadFlags FlagsOf(const TestChannels &channels)
{
    measure::HeadFlags flags;
    for (const TestChannel &c : channels) {
        flags.HeadHasPH = flags.HeadHasPH || c.Kind == ChannelKind::PH;
        flags.HeadHasConc =
            flags.HeadHasConc || c.Kind == ChannelKind::PH || c.Kind == ChannelKind::Ion;
    }
    return flags;
}

// Changes the readings of record `record` before its block is written.
using GridEdit = std::function<void(int record, measure::ReadingGrid &grid)>;

inline QByteArray BlockOf(const TestChannels &channels, int channelCount, int record,
                          const QString &comment = QString(), const GridEdit &edit = {})
{
    measure::ReadingGrid grid = GridOf(channels, record);
    if (edit)
        edit(record, grid);
    return measure::RecordBlock(record, comment, grid, channelCount, FlagsOf(channels),
                                QDateTime(QDate(2026, 3, 5), QTime(9, 0, 0)));
}

// Appends a block's lines to the last page, as the report does while it follows a recording.
inline void AppendBlock(ReportState &state, const QByteArray &block)
{
    for (const QByteArrayView line : measure::LinesOf(block))
        state.Pages.Last().Append(line);
}

// The report state after loading a file of `records` records: the head on page 0, the kinds
// and sensors of the head, every channel with an electrode chosen, mV. `comment` gives a
// record's comment, `edit` changes its readings.
inline ReportState LoadedState(const TestChannels &channels, int channelCount, int records,
                               const std::function<QString(int)> &comment = {},
                               const GridEdit &edit = {})
{
    ReportState state;
    state.ReportPath = QStringLiteral("/data/run.4ch");
    measure::Page &head = state.Pages.At(0);
    head.Append(QByteArrayView("Channel :      \tChan 1      \tChan 2      "));
    head.Append(QByteArrayView("Electrode   :  \tCa          \tH (pH)      "));
    head.Append(QByteArrayView("Temp. Sens. :  \t1           \tN/A         "));
    head.AppendSeparator();
    for (int i = 0; i < 8; ++i) {
        state.ChanKind[static_cast<size_t>(i)] = channels[static_cast<size_t>(i)].Kind;
        state.ChanTempSensor[static_cast<size_t>(i)] = channels[static_cast<size_t>(i)].Sensor;
        state.ChanSelected[static_cast<size_t>(i + 1)] =
            i < channelCount && channels[static_cast<size_t>(i)].Kind != ChannelKind::None;
    }
    for (int r = 1; r <= records; ++r)
        AppendBlock(state,
                    BlockOf(channels, channelCount, r, comment ? comment(r) : QString(), edit));
    state.PageRecordCount = records;
    return state;
}

// Channel 1 ion-selective on sensor 1, channel 2 pH on sensor 1, channel 3 ion-selective on
// sensor 2, channel 4 without electrode (its head still names sensor 3).
inline TestChannels MixedChannels()
{
    TestChannels c{};
    c[0] = {ChannelKind::Ion, 1};
    c[1] = {ChannelKind::PH, 1};
    c[2] = {ChannelKind::Ion, 2};
    c[3] = {ChannelKind::None, 3};
    return c;
}

} // namespace korvalen::test
