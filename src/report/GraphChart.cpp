#include "report/GraphChart.h"

#include "report/GraphPointAxis.h"

#include <QChart>
#include <QFont>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvalen::report {

namespace {

// The metric twin of the face the chart was designed in, sized in pixels: a print draws the
// chart scaled onto the page, and a font sized in points would be sized again for the
// printer's resolution.
QFont ChartFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Eight colours told apart also by readers with a colour-vision deficiency, one for each
// channel (sensors take those of channels 1..4): a channel keeps its colour whichever others
// are plotted, on the screen and in print.
const QColor SetColours[GraphChart::MaxSets] = {QColor(0x00, 0x72, 0xB2), QColor(0xD5, 0x5E, 0x00),
                                                QColor(0x00, 0x9E, 0x73), QColor(0xCC, 0x79, 0xA7),
                                                QColor(0xE6, 0x9F, 0x00), QColor(0x56, 0xB4, 0xE9),
                                                QColor(0x33, 0x33, 0x33), QColor(0x99, 0x99, 0x33)};

// Sets of more points than this are drawn without point markers.
constexpr int DenseSet = 100;

// A click counts for a point drawn within this many pixels of it.
constexpr int ClickReach = 8;

struct NiceRange
{
    double min = 0.0;
    double max = 1.0;
    int ticks = 6;
};

// The values' range widened to whole steps of 1, 2, 2.5 or 5 times a power of ten, with
// about five steps; 0..1 when there is no value.
NiceRange NiceRangeOf(double lo, double hi)
{
    if (!(lo <= hi))
        return {};
    // A little room above and below, so that no point sits on the plot's edge.
    const double pad = hi - lo > 1e-12 * std::max(1.0, std::abs(hi))
                           ? (hi - lo) * 0.03
                           : std::max(std::abs(hi) * 0.05, 1e-9);
    lo -= pad;
    hi += pad;
    const double raw = (hi - lo) / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * power;
    for (const double f : {1.0, 2.0, 2.5, 5.0}) {
        if (f * power >= raw) {
            step = f * power;
            break;
        }
    }
    NiceRange r;
    r.min = std::floor(lo / step) * step;
    r.max = std::ceil(hi / step) * step;
    if (r.max <= r.min)
        r.max = r.min + step;
    r.ticks = static_cast<int>(std::lround((r.max - r.min) / step)) + 1;
    return r;
}

} // namespace

GraphChart::GraphChart(QWidget *parent)
    // Built with its chart: a chart set later does not free the view's own first one.
    : QChartView(new QChart, parent)
    , chart_(chart())
    , x_(new QValueAxis)
    , y_(new QValueAxis)
    , points_(new GraphPointAxis(chart_))
{
    chart_->setTitleFont(ChartFont(13, true));
    chart_->legend()->setFont(ChartFont(11));
    chart_->legend()->setAlignment(Qt::AlignRight);
    chart_->setBackgroundRoundness(0);

    // The point axis draws the ticks, labels and title below the plot, in the margin kept
    // for it.
    x_->setLabelsVisible(false);
    x_->setTitleVisible(false);
    x_->setLineVisible(false);
    x_->setGridLineVisible(false);
    x_->setTickCount(2);
    points_->SetTitle(QStringLiteral("Record Point"));
    y_->setTitleText(QStringLiteral("mV"));
    y_->setTitleFont(ChartFont(12));
    y_->setLabelsFont(ChartFont(11));
    // Shortest form: 22000, 7.5, 0.00025, 1.5e-05.
    y_->setLabelFormat(QStringLiteral("%g"));
    chart_->addAxis(x_, Qt::AlignBottom);
    chart_->addAxis(y_, Qt::AlignLeft);
    chart_->setMargins(QMargins(4, 4, 4, points_->BandHeight()));
    connect(chart_, &QChart::plotAreaChanged, this, [this] { points_->PlotChanged(); });

    for (SetLines &lines : lines_)
        lines.Runs.push_back(NewSeries());
    setRenderHint(QPainter::Antialiasing);
    // A line series paints its point markers (4 pixels round each point) beyond the bounding
    // rectangle it reports, which holds only the stroked line. Repainting just the items'
    // rectangles therefore left the rims of the old markers behind at every refill: a faint
    // dashed trail along flat lines and at each line's ends. A refill changes nearly all of the
    // chart anyway (the lines, the value axis, the labels), so the whole view is repainted.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAccessibleName(QStringLiteral("Graph"));
}

QLineSeries *GraphChart::NewSeries()
{
    auto *series = new QLineSeries;
    chart_->addSeries(series);
    // Styled after the theme has styled it; Draw gives it its set's colour.
    series->setPen(QPen(SetColours[0], 1.5));
    series->setPointsVisible(true);
    series->setMarkerSize(4);
    series->attachAxis(x_);
    series->attachAxis(y_);
    return series;
}

void GraphChart::HideLegendOf(QLineSeries *series)
{
    for (QLegendMarker *marker : chart_->legend()->markers(series))
        marker->setVisible(false);
}

QColor GraphChart::ColourOf(int number)
{
    return SetColours[static_cast<size_t>(std::max(number - 1, 0) % MaxSets)];
}

QList<QList<QPointF>> GraphChart::Runs(int set) const
{
    QList<QList<QPointF>> runs;
    const SetLines &lines = lines_[static_cast<size_t>(set - 1)];
    for (int r = 0; r < lines.Used; ++r)
        runs.append(lines.Runs[static_cast<size_t>(r)]->points());
    return runs;
}

void GraphChart::DrawSet(int s, const GraphModel &model, double &lo, double &hi)
{
    SetLines &lines = lines_[static_cast<size_t>(s)];
    const bool shown = s < sets_;
    // Runs of valued points; a point without one ends a run.
    lines.Shown.clear();
    lines.Missing.clear();
    int used = 0;
    if (shown) {
        const GraphSet &set = model.Sets[static_cast<size_t>(s)];
        lines.Shown.reserve(model.NumPoints());
        bool inRun = false;
        for (int p = 0; p < model.NumPoints(); ++p) {
            const uint8_t flag = set.Extra[static_cast<size_t>(p)];
            if (flag != PointValued) {
                if (flag == PointMissing)
                    lines.Missing.push_back(p + 1);
                inRun = false;
                continue;
            }
            if (!inRun) {
                if (static_cast<size_t>(used) == runs_.size())
                    runs_.emplace_back();
                runs_[static_cast<size_t>(used)].clear();
                ++used;
                inRun = true;
            }
            const double v = set.Data[static_cast<size_t>(p)];
            const QPointF point(p + 1, v);
            runs_[static_cast<size_t>(used - 1)].append(point);
            lines.Shown.append(point);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    while (lines.Runs.size() < static_cast<size_t>(used)) {
        QLineSeries *extra = NewSeries();
        extra->setVisible(false);
        HideLegendOf(extra);
        lines.Runs.push_back(extra);
    }

    const QColor colour = shown ? ColourOf(model.Sets[static_cast<size_t>(s)].Number) : QColor();
    // Dense sets read better as lines alone (their points still take clicks); a point that
    // stands alone between two breaks keeps its marker, or it would not show at all.
    const bool dense = model.NumPoints() > DenseSet;
    for (size_t r = 0; r < lines.Runs.size(); ++r) {
        QLineSeries *series = lines.Runs[r];
        const bool filled = r < static_cast<size_t>(used);
        // The set's own series is refilled on every draw (an empty set still shows its
        // legend); the others only while they hold points.
        if (filled)
            series->replace(runs_[r]);
        else if (r == 0 || series->count() > 0)
            series->replace(QList<QPointF>());
        if (shown && series->pen().color() != colour)
            series->setPen(QPen(colour, 1.5));
        const bool markers = !dense || (filled && runs_[r].size() == 1);
        if (series->pointsVisible() != markers)
            series->setPointsVisible(markers);
        const bool visible = r == 0 ? shown : filled;
        if (series->isVisible() != visible) {
            series->setVisible(visible);
            // A legend marker shows again with its series: the set's legend is its first
            // series' alone.
            if (r > 0)
                HideLegendOf(series);
        }
    }
    lines.Used = used;

    QLineSeries *own = lines.Runs[0];
    // The legend lays itself out on each change: only what changed is set.
    const QString name = shown ? model.Sets[static_cast<size_t>(s)].Legend : QString();
    if (own->name() != name)
        own->setName(name);
    for (QLegendMarker *marker : chart_->legend()->markers(own)) {
        if (marker->isVisible() != shown)
            marker->setVisible(shown);
    }
}

void GraphChart::Draw(const GraphModel &model)
{
    chart_->setTitle(model.Title);
    y_->setTitleText(model.LeftTitle);

    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    sets_ = std::min(model.NumSets(), MaxSets);
    for (int s = 0; s < MaxSets; ++s)
        DrawSet(s, model, lo, hi);

    points_->SetLabels(model.Labels);
    const int band = points_->BandHeight();
    if (chart_->margins().bottom() != band)
        chart_->setMargins(QMargins(4, 4, 4, band));
    const double xMax = std::max(model.NumPoints(), 1) + 0.5;
    if (x_->min() != 0.5 || x_->max() != xMax)
        x_->setRange(0.5, xMax);

    // Each change of an axis's range lays every axis out at once: the range is set in one
    // step, and only when it changes.
    const NiceRange range = NiceRangeOf(lo, hi);
    if (y_->tickCount() != range.ticks)
        y_->setTickCount(range.ticks);
    if (y_->min() != range.min || y_->max() != range.max)
        y_->setRange(range.min, range.max);

    setAccessibleDescription(GraphDescription(model));
}

QPointF GraphChart::ViewPosition(int set, const QPointF &value) const
{
    return mapFromScene(chart_->mapToScene(chart_->mapToPosition(value, Series(set))));
}

QPoint GraphChart::PositionOf(int set, int point) const
{
    for (const QPointF &p : lines_[static_cast<size_t>(set - 1)].Shown) {
        if (static_cast<int>(p.x()) == point)
            return ViewPosition(set, p).toPoint();
    }
    return QPoint(-1, -1);
}

int GraphChart::MissingPointAt(int set, const QPoint &at) const
{
    const SetLines &lines = lines_[static_cast<size_t>(set - 1)];
    for (const int point : lines.Missing) {
        // Where the line would stand: between the valued points on either side of the break,
        // or level with the one there is at an end.
        const auto next = std::lower_bound(lines.Shown.cbegin(), lines.Shown.cend(), point,
                                           [](const QPointF &p, int x) { return p.x() < x; });
        const bool hasNext = next != lines.Shown.cend();
        const bool hasPrevious = next != lines.Shown.cbegin();
        if (!hasNext && !hasPrevious)
            continue;
        double value = 0.0;
        if (hasNext && hasPrevious) {
            const QPointF &a = *(next - 1);
            const QPointF &b = *next;
            value = a.y() + (b.y() - a.y()) * (point - a.x()) / (b.x() - a.x());
        } else {
            value = hasNext ? next->y() : (next - 1)->y();
        }
        const QPointF where = ViewPosition(set, QPointF(point, value));
        if ((where.toPoint() - at).manhattanLength() <= ClickReach)
            return point;
    }
    return 0;
}

void GraphChart::mousePressEvent(QMouseEvent *event)
{
    pressedAt_ = event->pos();
    QChartView::mousePressEvent(event);
}

void GraphChart::mouseReleaseEvent(QMouseEvent *event)
{
    QChartView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton ||
        (event->pos() - pressedAt_).manhattanLength() > ClickReach)
        return;
    int bestSet = 0;
    int bestPoint = 0;
    int bestDistance = ClickReach + 1;
    // Later sets are drawn over earlier ones: where points overlap, the one on top counts.
    for (int s = sets_; s >= 1; --s) {
        for (const QPointF &p : lines_[static_cast<size_t>(s - 1)].Shown) {
            const int distance = (ViewPosition(s, p).toPoint() - event->pos()).manhattanLength();
            if (distance < bestDistance) {
                bestDistance = distance;
                bestSet = s;
                bestPoint = static_cast<int>(p.x());
            }
        }
    }
    // A drawn point is what a click means first; then the break of a record without a value.
    for (int s = sets_; s >= 1 && bestSet == 0; --s) {
        if (const int point = MissingPointAt(s, event->pos()); point > 0) {
            bestSet = s;
            bestPoint = point;
        }
    }
    if (bestSet > 0)
        Q_EMIT pointClicked(bestSet, bestPoint);
}

} // namespace korvalen::report
