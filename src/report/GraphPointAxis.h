// The graph's horizontal axis below the plot area: a tick at every point (long where the
// point has a label, short where it has none, and only the long ones where short ticks would
// merge), the points' labels turned upright, and the axis title. Qt's own axes lay rich text out
// for every label on every change, which costs more than the rest of a refill; this item draws
// plain text at paint time.
#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QStringList>

class QChart;

namespace korvalen::report {

class GraphPointAxis : public QGraphicsItem
{
public:
    explicit GraphPointAxis(QChart *chart);

    // The labels of points 1..n (empty for a point without one); measured only when they change.
    void SetLabels(const QStringList &labels);
    const QStringList &Labels() const { return labels_; }
    void SetTitle(const QString &title) { title_ = title; }
    const QString &Title() const { return title_; }
    // The height below the plot area that the ticks, labels and title take.
    int BandHeight() const;
    // The plot area moved or changed its size.
    void PlotChanged();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    int LabelBand() const;

    QChart *chart_;
    QStringList labels_;
    QString title_;
    QFont labelFont_;
    QFont titleFont_;
    int labelWidth_ = 0; // the widest label, for the band
};

} // namespace korvalen::report
