/*
 * Holds the report graph as sets of points and derives from it the texts, ticks and limits that go
 * with the chart. Reset sizes the grid first; SetValue and SetReading then fill it, each writing a
 * number together with its flag. That flag, not the number, decides what the click message and the
 * spoken description say. Sets and points count from 1 in calls but from 0 in storage, and a
 * point's record number is ChartBase plus the point.
 */
#include "report/GraphModel.h"

#include "common/Model.h"

#include <algorithm>
#include <cmath>

namespace korvalen::report {

void GraphModel::Reset(int sets, int points)
{
    Sets.assign(static_cast<size_t>(std::max(sets, 0)), GraphSet{});
    // Emptied before the resize, which would otherwise keep the old labels on the points that
    // remain.
    Labels = QStringList();
    SetNumPoints(points);
}

void GraphModel::SetNumPoints(int points)
{
    const auto n = static_cast<size_t>(std::max(points, 0));
    for (GraphSet &set : Sets) {
        set.Data.resize(n, 0.0f);
        set.Extra.resize(n, PointEmpty);
    }
    // NumPoints reads this length, so it has to stay equal to that of each set's Data and Extra.
    Labels.resize(static_cast<qsizetype>(n));
}

// Does no range check: set and point must lie within the grid that Reset or SetNumPoints sized.
void GraphModel::SetValue(int set, int point, float value)
{
    GraphSet &s = Sets[static_cast<size_t>(set - 1)];
    s.Data[static_cast<size_t>(point - 1)] = value;
    s.Extra[static_cast<size_t>(point - 1)] = PointValued;
}

void GraphModel::SetReading(int set, int point, float value)
{
    if (!std::isnan(value)) {
        SetValue(set, point, value);
        return;
    }
    GraphSet &s = Sets[static_cast<size_t>(set - 1)];
    // The NaN itself is not stored; the 0 is a filler that only the flag tells from a real reading
    // of 0.
    s.Data[static_cast<size_t>(point - 1)] = 0.0f;
    s.Extra[static_cast<size_t>(point - 1)] = PointMissing;
}

namespace {

// Outside the grid the answer is PointEmpty, so HasValue and IsMissing are both false there and
// accept any index.
uint8_t FlagOf(const GraphModel &m, int set, int point)
{
    if (set < 1 || set > m.NumSets() || point < 1 || point > m.NumPoints())
        return PointEmpty;
    return m.Sets[static_cast<size_t>(set - 1)].Extra[static_cast<size_t>(point - 1)];
}

} // namespace

bool GraphModel::HasValue(int set, int point) const
{
    return FlagOf(*this, set, point) == PointValued;
}

bool GraphModel::IsMissing(int set, int point) const
{
    return FlagOf(*this, set, point) == PointMissing;
}

// Unchecked, and 0 for an empty or missing point, so ask HasValue first.
float GraphModel::Value(int set, int point) const
{
    return Sets[static_cast<size_t>(set - 1)].Data[static_cast<size_t>(point - 1)];
}

int TickSpacing(int points)
{
    const int a = points / 55;
    if (a <= 0)
        return 1;
    // Rounds a + 1 up to the next multiple of 5, going a full step on when it already is one: 165
    // points give a = 3 and 3 + 6 - 4 = 5, 220 give a = 4 and 4 + 6 - 0 = 10.
    return a + 6 - (a + 1) % 5;
}

QString UnitOfDataType(int dataType)
{
    switch (dataType) {
    case 1:
        return units::PH;
    case 2:
        return units::Ppm;
    case 3:
        return units::MolPerLitre;
    case 4:
        return units::DegreeCelsius;
    default:
        return units::MilliVolt;
    }
}

QString GraphTitle(int channelCount, const QString &projectName)
{
    const QString name =
        projectName.trimmed().isEmpty() ? QStringLiteral("Noname") : projectName.trimmed();
    return QString::number(channelCount == 8 ? 8 : 4) + QStringLiteral("-Channel Korvalen - ") +
           name + QStringLiteral(" Report: Graphic");
}

bool FullViewRefused(int numSets, int graphRecords)
{
    // Widened before multiplying so that a large record count cannot overflow int. Reaching the
    // limit already refuses: 3 sets of 500 records make 1500 and are refused, 499 make 1497 and
    // pass.
    return static_cast<qint64>(std::max(numSets, 1)) * graphRecords >= MaxPlotPoints;
}

bool SelectionRefused(int numPoints, int checkedCount)
{
    return static_cast<qint64>(numPoints) * checkedCount >= MaxPlotPoints;
}

namespace {

// The channel or sensor number that ends a legend ("Ch. 3" → "3").
QString LegendNumber(const QString &legend)
{
    const qsizetype space = legend.lastIndexOf(QLatin1Char(' '));
    return space < 0 ? legend : legend.mid(space + 1);
}

QString TwoDecimals(float value)
{
    QString text = QString::number(static_cast<double>(value), 'f', 2);
    // A value that rounds to zero reads "0.00" whatever its sign.
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<QString> PointClickText(const GraphModel &model, int dataType, int set, int point)
{
    const bool missing = model.IsMissing(set, point);
    // Also stops indices outside the grid, which the lookup in Sets below relies on.
    if (!missing && !model.HasValue(set, point))
        return std::nullopt;
    const QString kind = dataType == 4 ? QStringLiteral("Temp.") : QStringLiteral("Chan.");
    const QString place = kind + QLatin1Char(' ') +
                          LegendNumber(model.Sets[static_cast<size_t>(set - 1)].Legend) +
                          QStringLiteral(", Record ") + QString::number(model.ChartBase + point);
    if (missing)
        return place + QStringLiteral(", no value");
    return place + QStringLiteral(", Value =") + TwoDecimals(model.Value(set, point));
}

std::vector<PointTick> PointAxisTicks(const QStringList &labels, double left, double width)
{
    std::vector<PointTick> ticks;
    const auto n = static_cast<int>(labels.size());
    // Written as a negated comparison so that a NaN width is turned away too.
    if (n == 0 || !(width > 0.0))
        return ticks;
    const double step = width / n;
    // 400 points on 1000 pixels stand 2.5 apart, so only labelled ones get a tick; 50 points stand
    // 20 apart and all do.
    const bool shortTicks = step >= MinimumTickGap;
    ticks.reserve(static_cast<size_t>(n));
    for (int p = 1; p <= n; ++p) {
        const bool labelled = !labels[p - 1].isEmpty();
        if (labelled || shortTicks)
            ticks.push_back({left + (p - 0.5) * step, p, labelled});
    }
    return ticks;
}

QString GraphDescription(const GraphModel &model)
{
    QStringList legends;
    int first = 0;
    int last = 0;
    for (int s = 1; s <= model.NumSets(); ++s) {
        legends << model.Sets[static_cast<size_t>(s - 1)].Legend;
        for (int p = 1; p <= model.NumPoints(); ++p) {
            if (!model.HasValue(s, p))
                continue;
            // Sets may begin at different points, so the range spans the earliest to the latest
            // value of them all; 0 means none found yet, as points start at 1.
            if (first == 0 || p < first)
                first = p;
            last = std::max(last, p);
        }
    }
    QString text =
        QStringLiteral("Graph of ") +
        (legends.isEmpty() ? QStringLiteral("no channel") : legends.join(QStringLiteral(", "))) +
        QStringLiteral(" in ") + model.LeftTitle + QStringLiteral(", ");
    if (first == 0)
        return text + QStringLiteral("no records");
    if (first == last)
        return text + QStringLiteral("record ") + QString::number(model.ChartBase + first);
    return text + QStringLiteral("records ") + QString::number(model.ChartBase + first) +
           QStringLiteral(" to ") + QString::number(model.ChartBase + last);
}

} // namespace korvalen::report
