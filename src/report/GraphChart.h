// The chart that draws the report graph's grid: each set as one line series per run of points
// that carry a value (a record without one breaks the line), in the colour of its channel or
// sensor; the points' labels and ticks on the horizontal axis, the legends, the title and the
// unit. Each refill replaces every series in use in one call; a click near a drawn point, or
// in the break a record without a value leaves, reports its set and point.
#pragma once

#include "report/GraphModel.h"

#include <QChartView>
#include <QList>
#include <QPointF>

#include <array>
#include <vector>

class QLineSeries;
class QValueAxis;

namespace korvalen::report {

class GraphPointAxis;

class GraphChart : public QChartView
{
    Q_OBJECT
public:
    static constexpr int MaxSets = 8;

    explicit GraphChart(QWidget *parent = nullptr);

    // Draws the grid as it stands.
    void Draw(const GraphModel &model);

    // The set's own series: its legend, and its first run of points.
    QLineSeries *Series(int set) const { return lines_[static_cast<size_t>(set - 1)].Runs[0]; }
    // The runs of points set `set` draws as lines, in order.
    QList<QList<QPointF>> Runs(int set) const;
    // The colour of the channel (1..8) or sensor (1..4) `number`.
    static QColor ColourOf(int number);
    // The horizontal axis: its labels and title; and the value axis with the unit.
    const GraphPointAxis *Points() const { return points_; }
    QValueAxis *AxisY() const { return y_; }
    // Where point `point` of set `set` is drawn, in the view's coordinates.
    QPoint PositionOf(int set, int point) const;

Q_SIGNALS:
    // A click on a drawn point; set and point count from 1.
    void pointClicked(int set, int point);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // One set's lines: a series per run of valued points; the first one is always there and
    // carries the legend, the others are added when a refill first needs them and kept.
    struct SetLines
    {
        std::vector<QLineSeries *> Runs;
        int Used = 0;             // runs the current grid fills
        QList<QPointF> Shown;     // every valued point, in point order
        std::vector<int> Missing; // points whose record holds no value for the set
    };

    QLineSeries *NewSeries();
    void HideLegendOf(QLineSeries *series);
    void DrawSet(int s, const GraphModel &model, double &lo, double &hi);
    QPointF ViewPosition(int set, const QPointF &value) const;
    // The point of set `set` whose record holds no value, drawn as the break that `at` falls
    // in; 0 for none.
    int MissingPointAt(int set, const QPoint &at) const;

    QChart *chart_;
    QValueAxis *x_; // places the points; drawn by points_
    QValueAxis *y_;
    GraphPointAxis *points_;
    std::array<SetLines, MaxSets> lines_;
    std::vector<QList<QPointF>> runs_; // scratch of DrawSet
    int sets_ = 0;
    QPoint pressedAt_;
};

} // namespace korvalen::report
