#include "report/GraphFill.h"

#include "common/Helpers.h"
#include "measurefile/MeasureFormat.h"

#include <algorithm>
#include <cmath>

namespace korvalen::report {

std::vector<SetSource> SetSources(const ReportState &state, int channelCount)
{
    std::vector<SetSource> sources;
    const int channels = std::clamp(channelCount, 0, 8);
    std::array<bool, 5> sensorTaken{};
    for (int i = 0; i < channels; ++i) {
        if (state.ChanKind[static_cast<size_t>(i)] == ChannelKind::None)
            continue;
        if (state.DataType == TypeTemperature) {
            const int d = state.ChanTempSensor[static_cast<size_t>(i)];
            if (d < 1 || d > 4 || sensorTaken[static_cast<size_t>(d)] ||
                !state.ChanSelected[static_cast<size_t>(d)])
                continue;
            sensorTaken[static_cast<size_t>(d)] = true;
            sources.push_back({i, d, QStringLiteral("Temp. ") + QString::number(d)});
        } else if (state.ChanSelected[static_cast<size_t>(i + 1)]) {
            sources.push_back({i, 0, QStringLiteral("Ch. ") + QString::number(i + 1)});
        }
    }
    return sources;
}

int UnitRowType(QByteArrayView line)
{
    // The unit stands in the label column before the first TAB; a comment line has
    // "Comment:" there, so a comment naming a unit is never taken for a value row.
    qsizetype end = line.indexOf('\t');
    if (end < 0)
        end = line.size();
    const QByteArrayView label = line.first(std::min<qsizetype>(end, 23));
    // Longer names first, and the degree sign as the byte Windows-1252 gives it.
    static const struct
    {
        const char *unit;
        int type;
    } order[] = {{"\xb0"
                  "C",
                  TypeTemperature},
                 {"mol/l", TypeMolPerLitre},
                 {"ppm", TypePpm},
                 {"pH", TypePH},
                 {"mV", TypeMilliVolts}};
    for (const auto &entry : order) {
        if (label.contains(QByteArrayView(entry.unit)))
            return entry.type;
    }
    return -1;
}

namespace {

// Whether a field starts with a number by the leading-number rule (blanks skipped, a sign, a
// point, then a digit); "NA", "N/A", "Error" and an empty field do not.
bool StartsWithNumber(QByteArrayView field)
{
    bool sign = false;
    bool point = false;
    for (const char c : field) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (c >= '0' && c <= '9')
            return true;
        if ((c == '+' || c == '-') && !sign && !point)
            sign = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return false;
}

} // namespace

float FieldValue(QByteArrayView line, int index)
{
    qsizetype start = line.indexOf('\t');
    if (start < 0)
        return NoReading;
    for (int i = 0; i < index; ++i) {
        start = line.indexOf('\t', start + 1);
        if (start < 0)
            return NoReading;
    }
    qsizetype end = line.indexOf('\t', start + 1);
    if (end < 0)
        end = line.size();
    const QByteArrayView field = line.sliced(start + 1, end - start - 1);
    if (!StartsWithNumber(field))
        return NoReading;
    // A number beyond the single-float range is no reading either: the chart cannot scale to
    // an infinite one.
    const std::optional<double> v = ReadLeadingNumber(QString::fromLatin1(field));
    if (!v || !(std::fabs(*v) <= std::numeric_limits<float>::max()))
        return NoReading;
    return static_cast<float>(*v);
}

namespace {

// The number of the record before the first point, and the point count.
struct Window
{
    qint64 Base = 0;
    int Points = 0;
};

Window WindowOf(const ReportState &state, const FillRequest &request, bool live, qint64 last)
{
    Window w;
    w.Points = std::max(request.Points, 0);
    if (live) {
        // The block of 50 that holds the last record; a block that began on the page before
        // keeps its place, so that the records still to come land on their own points.
        w.Base = std::max<qint64>(last - (last - 1) % NormalPoints - 1, 0);
        w.Points = w.Base > 0 ? NormalPoints
                              : std::clamp<int>(static_cast<int>(last), w.Points, NormalPoints);
    } else {
        w.Base = std::max<qint64>(last - w.Points, state.GraphOffset);
    }
    w.Points = std::max(w.Points, MinimumPoints);
    return w;
}

// Puts the records first..last of a page on their points (record r on point r - ChartBase).
// The walk ends at the record after `last`, or at the page's end when `toPageEnd` or when
// that record is not on the page; a first record not on the page leaves the points empty.
void FillFromPage(const measure::Page &page, const std::vector<SetSource> &sources, int dataType,
                  qint64 first, qint64 last, bool toPageEnd, GraphModel &model)
{
    const qsizetype from = page.FindRecord(first);
    if (from < 0)
        return;
    qsizetype to = page.LineCount() - 1;
    if (!toPageEnd) {
        const qsizetype next = page.FindRecord(last + 1, from + 1);
        if (next >= 0)
            to = next;
    }
    const int points = model.NumPoints();
    int k = static_cast<int>(first - model.ChartBase - 1); // 0-based point of the record
    for (qsizetype i = from + 1; i <= to && k >= 0 && k < points; ++i) {
        const QByteArrayView line = page.Bytes(i);
        if (measure::IsRecordLine(line)) {
            if (k == points - 1)
                break;
            ++k;
        } else if (UnitRowType(line) == dataType) {
            for (size_t s = 0; s < sources.size(); ++s)
                model.SetReading(static_cast<int>(s) + 1, k + 1,
                                 FieldValue(line, sources[s].Channel));
        }
    }
}

} // namespace

void FillGraph(const ReportState &state, int channelCount, const FillRequest &request,
               GraphModel &model)
{
    const bool live = state.ReportAutoUpdate && !request.Print;
    const qint64 last = static_cast<qint64>(state.GraphOffset) + request.End;
    const Window w = WindowOf(state, request, live, last);

    const std::vector<SetSource> sources = SetSources(state, channelCount);
    model.Reset(static_cast<int>(sources.size()), w.Points);
    for (size_t s = 0; s < sources.size(); ++s) {
        model.Sets[s].Legend = sources[s].Legend;
        model.Sets[s].Number = sources[s].Number();
    }
    model.TickEvery = TickSpacing(w.Points);
    model.LeftTitle = UnitOfDataType(state.DataType);
    model.ChartBase = w.Base;
    for (int p = 1; p <= w.Points; ++p) {
        const qint64 record = w.Base + p;
        if (p == 1 || record % model.TickEvery == 0)
            model.Label(p) = QString::number(record);
    }

    if (state.GraphPage < 0 || state.GraphPage > state.LastPage())
        return;
    const bool toPageEnd = last == static_cast<qint64>(state.GraphOffset) + state.GraphRecords;
    // A live block that began on the page before: its first records are there.
    if (w.Base < state.GraphOffset && state.GraphPage > 0)
        FillFromPage(state.Pages.At(state.GraphPage - 1), sources, state.DataType, w.Base + 1,
                     state.GraphOffset, true, model);
    FillFromPage(state.Pages.At(state.GraphPage), sources, state.DataType,
                 std::max<qint64>(w.Base, state.GraphOffset) + 1, last, toPageEnd, model);
}

int PlottedPoints(const ReportState &state, const FillRequest &request)
{
    const bool live = state.ReportAutoUpdate && !request.Print;
    return WindowOf(state, request, live, static_cast<qint64>(state.GraphOffset) + request.End)
        .Points;
}

std::array<float, MaxChannels> LiveValuesOfBlock(const QByteArray &block, const ReportState &state,
                                                 int channelCount)
{
    std::array<float, MaxChannels> values{};
    std::array<bool, 5> sensorTaken{};
    const int channels = std::clamp(channelCount, 0, 8);
    for (const QByteArrayView line : measure::LinesOf(block)) {
        if (UnitRowType(line) != state.DataType || measure::IsRecordLine(line))
            continue;
        for (int i = 0; i < channels; ++i) {
            if (state.ChanKind[static_cast<size_t>(i)] == ChannelKind::None)
                continue;
            if (state.DataType != TypeTemperature) {
                values[static_cast<size_t>(i)] = FieldValue(line, i);
                continue;
            }
            const int d = state.ChanTempSensor[static_cast<size_t>(i)];
            if (d < 1 || d > 4 || sensorTaken[static_cast<size_t>(d)])
                continue;
            sensorTaken[static_cast<size_t>(d)] = true;
            values[static_cast<size_t>(d - 1)] = FieldValue(line, i);
        }
        break;
    }
    return values;
}

} // namespace korvalen::report
