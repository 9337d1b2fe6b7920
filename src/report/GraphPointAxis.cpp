#include "report/GraphPointAxis.h"

#include "report/GraphModel.h"

#include <QChart>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace korvalen::report {

namespace {

constexpr int MajorTick = 5;
constexpr int MinorTick = 2;
constexpr int Gap = 3;

} // namespace

GraphPointAxis::GraphPointAxis(QChart *chart)
    : QGraphicsItem(chart)
    , chart_(chart)
{
    // In pixels, as the chart's other texts, so that a print scales them with the chart.
    labelFont_.setFamily(QStringLiteral("Liberation Sans"));
    labelFont_.setPixelSize(11);
    titleFont_.setFamily(QStringLiteral("Liberation Sans"));
    titleFont_.setPixelSize(12);
    setZValue(10);
    setAcceptedMouseButtons(Qt::NoButton);
}

void GraphPointAxis::PlotChanged()
{
    prepareGeometryChange();
    update();
}

void GraphPointAxis::SetLabels(const QStringList &labels)
{
    // Most draws keep the labels. Their widths depend on the labels alone (the label font is
    // fixed at construction), and a change of the plot comes through PlotChanged.
    if (labels == labels_)
        return;
    prepareGeometryChange();
    labels_ = labels;
    const QFontMetrics metrics(labelFont_);
    labelWidth_ = 0;
    for (const QString &label : labels_)
        labelWidth_ = std::max(labelWidth_, metrics.horizontalAdvance(label));
    update();
}

int GraphPointAxis::LabelBand() const
{
    // At least room for four digits, so that the plot does not jump while scrolling.
    const int digits = QFontMetrics(labelFont_).horizontalAdvance(QStringLiteral("0000"));
    return std::max(labelWidth_, digits);
}

int GraphPointAxis::BandHeight() const
{
    return MajorTick + Gap + LabelBand() + Gap + QFontMetrics(titleFont_).height() + Gap;
}

QRectF GraphPointAxis::boundingRect() const
{
    const QRectF plot = chart_->plotArea();
    return QRectF(plot.left() - 20, plot.bottom(), plot.width() + 40, BandHeight());
}

void GraphPointAxis::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF plot = chart_->plotArea();
    if (plot.isEmpty())
        return;
    painter->save();
    painter->setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    painter->setFont(labelFont_);
    const int lineHeight = QFontMetrics(labelFont_).height();
    const int band = LabelBand();
    const qreal top = plot.bottom();
    painter->drawLine(QPointF(plot.left(), top), QPointF(plot.right(), top));
    for (const PointTick &tick : PointAxisTicks(labels_, plot.left(), plot.width())) {
        const qreal x = tick.X;
        painter->drawLine(QPointF(x, top),
                          QPointF(x, top + (tick.Labelled ? MajorTick : MinorTick)));
        if (!tick.Labelled)
            continue;
        const QString &label = labels_[tick.Point - 1];
        painter->save();
        painter->translate(x, top + MajorTick + Gap);
        painter->rotate(-90);
        painter->drawText(QRectF(-band, -lineHeight / 2.0, band, lineHeight),
                          Qt::AlignRight | Qt::AlignVCenter, label);
        painter->restore();
    }
    painter->setFont(titleFont_);
    const qreal titleTop = top + MajorTick + Gap + band + Gap;
    painter->drawText(
        QRectF(plot.left(), titleTop, plot.width(), QFontMetrics(titleFont_).height()),
        Qt::AlignHCenter | Qt::AlignTop, title_);
    painter->restore();
}

} // namespace korvalen::report
