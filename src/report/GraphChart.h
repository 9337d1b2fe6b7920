// The chart that draws the report graph's grid: one line series per set holding the set's
// points that carry a value, the points' labels and ticks on the horizontal axis, the
// legends, the title and the unit. Each refill replaces every series in one call; a click near a
// drawn point reports its set and point.
#pragma once

#include "report/GraphModel.h"

#include <QChartView>
#include <QList>
#include <QPointF>

#include <array>

class QLineSeries;
class QValueAxis;

namespace korvalen {

class GraphPointAxis;

class GraphChart : public QChartView
{
    Q_OBJECT
public:
    static constexpr int MaxSets = 8;

    explicit GraphChart(QWidget *parent = nullptr);

    // Draws the grid as it stands.
    void Draw(const report::GraphModel &model);

    QLineSeries *Series(int set) const { return series_[static_cast<size_t>(set - 1)]; }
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
    QChart *chart_;
    QValueAxis *x_; // places the points; drawn by points_
    QValueAxis *y_;
    GraphPointAxis *points_;
    std::array<QLineSeries *, MaxSets> series_{};
    std::array<QList<QPointF>, MaxSets> shown_; // the points each series holds
    int sets_ = 0;
    QPoint pressedAt_;
};

} // namespace korvalen
