// The report graph as a widget-free grid: sets × points of values, each point carrying a value
// or flagged as having none (no record there, or a record without a number for the set),
// per-point labels on the horizontal axis, per-set legends, the titles and the record number
// before the first point. The algorithms fill it; the chart widget only draws it.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace korvalen::report {

// Records per block in Normal view and while recording live.
constexpr int NormalPoints = 50;
// A graph of fewer points is padded to this many.
constexpr int MinimumPoints = 10;
// No more plotted points than this (sets × points), and the message when asked for more.
constexpr int MaxPlotPoints = 1500;
inline const QString TooManyPointsMessage =
    QStringLiteral("Too many points to draw them in this version software (Max 1500 points)");

// What a point of a set holds (its Extra flag).
enum PointFlag : uint8_t {
    PointValued = 0,
    // No record stands there: a fill-up point, or the rest of a live block.
    PointEmpty = 1,
    // The record stands there, but its field holds no number ("NA", "N/A", "Error"): the set's
    // line breaks there, and a click there says so.
    PointMissing = 2,
};

// A reading handed to the grid for a field that holds no number.
constexpr float NoReading = std::numeric_limits<float>::quiet_NaN();

struct GraphSet
{
    QString Legend; // "Ch. n" or "Temp. n"
    // The channel (1..8), or for degrees C the sensor (1..4), the set plots: its colour stays
    // with it whichever other sets are chosen.
    int Number = 0;
    std::vector<float> Data;    // per point
    std::vector<uint8_t> Extra; // per point: a PointFlag
};

struct GraphModel
{
    int NumSets() const { return static_cast<int>(Sets.size()); }
    int NumPoints() const { return static_cast<int>(Labels.size()); }

    // Clears every value, flag, label and legend and sizes the grid. Every point starts
    // without a value: a point the fill never reaches is left out, not drawn as 0.
    void Reset(int sets, int points);
    // Grows or shrinks the point count, keeping what the kept points hold; new points have
    // no value and no label.
    void SetNumPoints(int points);

    // Points and sets are counted from 1, as the axis shows them.
    void SetValue(int set, int point, float value);
    // A value read from a record: NoReading (or any NaN) leaves the point missing.
    void SetReading(int set, int point, float value);
    bool HasValue(int set, int point) const;
    // The record is there but holds no value for the set.
    bool IsMissing(int set, int point) const;
    float Value(int set, int point) const;
    QString &Label(int point) { return Labels[static_cast<qsizetype>(point - 1)]; }

    std::vector<GraphSet> Sets;
    QStringList Labels;                       // per point; empty for a point without a label
    int TickEvery = 1;                        // tick spacing of the labels
    QString LeftTitle = QStringLiteral("mV"); // the unit
    QString Title;
    qint64 ChartBase = 0; // record number before the first point
    // Counts the draws asked for, so that a view can tell whether it is behind.
    uint64_t Revision = 0;
};

// The tick spacing for n points: 1 below 55 points, else the smallest multiple of 5 above
// n div 55 + 1 (55..109 give 5, 220..274 give 10, 1,485..1,539 give 30).
int TickSpacing(int points);

// The unit text of a data type (0 mV, 1 pH, 2 ppm, 3 mol/l, 4 °C); mV for any other number.
QString UnitOfDataType(int dataType);

// "4-Channel Korvalen - " + name + " Report: Graphic"; "Noname" for a blank project name.
QString GraphTitle(int channelCount, const QString &projectName);

// The point-limit rules: Full view of every record of the page, and a selection applied to
// the points in view. True when the request is refused. Full view counts a choice without
// sets as one set: its grid still has a point for every record of the page.
bool FullViewRefused(int numSets, int graphRecords);
bool SelectionRefused(int numPoints, int checkedCount);

// The message of a click on a plotted point: "Chan. 3, Record 35, Value =12.34" ("Temp." for
// degrees C); "Chan. 3, Record 35, no value" where the record holds none for the set; nothing
// for a point without a record.
std::optional<QString> PointClickText(const GraphModel &model, int dataType, int set, int point);

// A tick of the point axis: where it stands and whether it is a long, labelled one.
struct PointTick
{
    double X = 0.0;
    int Point = 0; // from 1
    bool Labelled = false;
};
// Short ticks standing closer than this many pixels merge into a bar.
constexpr double MinimumTickGap = 3.0;

// The ticks under a plot `width` pixels wide from `left`, for points with these labels (empty
// for a point without one): point p stands at left + (p - 0.5) × width / n. Every point gets a
// tick, short where it has no label, unless short ticks would stand closer than
// MinimumTickGap: then only the labelled points get one.
std::vector<PointTick> PointAxisTicks(const QStringList &labels, double left, double width);

// What the graph shows, for a screen reader: "Graph of Ch. 1, Ch. 3 in mV, records 31 to 80".
QString GraphDescription(const GraphModel &model);

} // namespace korvalen::report
