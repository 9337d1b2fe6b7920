#include "report/GraphPanel.h"

#include "report/GraphChart.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvalen::report {

GraphPanel::GraphPanel(ReportState &state, int channelCount, MessageSeam &messages, QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , channelCount_(channelCount)
    , messages_(messages)
    , graph_(state, channelCount, messages)
    , chart_(new GraphChart(this))
    , scroll_(new QScrollBar(Qt::Horizontal, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chart_, 1);
    layout->addWidget(scroll_);

    scroll_->setObjectName(QStringLiteral("HScroll"));
    scroll_->setAccessibleName(QStringLiteral("Last record shown"));
    scroll_->setSingleStep(1);
    scroll_->setPageStep(10);
    // The chart follows the thumb when it is let go; while it moves only the caption does.
    scroll_->setTracking(false);
    connect(scroll_, &QScrollBar::sliderMoved, this,
            [this](int value) { Caption(graph_.DragCaption(value)); });
    connect(scroll_, &QScrollBar::sliderReleased, this, [this] {
        if (scroll_->value() == scroll_->sliderPosition())
            Caption(graph_.Caption());
    });
    connect(scroll_, &QScrollBar::valueChanged, this, &GraphPanel::ScrollValueChanged);
    connect(chart_, &GraphChart::pointClicked, this,
            [this](int set, int point) { graph_.PointClicked(set, point); });

    GraphOutput out;
    out.Draw = [this] { chart_->Draw(graph_.Model()); };
    out.ScrollChanged = [this] { ApplyScroll(); };
    out.SelectPageTab = [this](int page) {
        if (hooks_.SelectPageTab)
            hooks_.SelectPageTab(page);
    };
    out.ViewForcedNormal = [this] {
        UpdateScrollBarVisible();
        if (hooks_.ViewForcedNormal)
            hooks_.ViewForcedNormal();
    };
    graph_.SetOutput(std::move(out));
    chart_->Draw(graph_.Model());
}

void GraphPanel::Caption(const QString &text)
{
    if (hooks_.SetCaption)
        hooks_.SetCaption(text);
}

void GraphPanel::ApplyScroll()
{
    // Runs while the driver holds ScrollBusy: the value change this causes refills nothing.
    const GraphScroll &s = graph_.Scroll();
    scroll_->setRange(s.Minimum, s.Maximum);
    scroll_->setValue(s.Value);
}

void GraphPanel::ScrollValueChanged(int value)
{
    if (state_.ScrollBusy)
        return;
    Caption(graph_.Caption());
    graph_.ScrollTo(value);
}

void GraphPanel::RecordAppended(const QByteArray &block, int32_t n)
{
    graph_.DynUpdate(LiveValuesOfBlock(block, state_, channelCount_), n);
}

bool GraphPanel::FullViewRefused() const
{
    return report::FullViewRefused(graph_.NumSets(), state_.GraphRecords);
}

void GraphPanel::UpdateScrollBarVisible()
{
    scroll_->setVisible(state_.ViewMode == 1 && !state_.ReportAutoUpdate);
}

SelectFrame::Context GraphPanel::SelectorContext()
{
    return SelectFrame::Context{state_, channelCount_, [this] { return graph_.ViewPoints(); },
                                [this] { graph_.RedrawGraph(); }, messages_};
}

void GraphPanel::RenderForPrint(QPainter &painter, const QRect &target)
{
    // A page is larger and of another shape than the screen's chart: a chart of the page's
    // shape, about as many pixels wide as the screen's, is laid out and drawn scaled to the
    // page. Its fonts are sized in pixels, so that they scale with it.
    constexpr int Width = 1000;
    GraphChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.resize(Width, std::max(1, Width * target.height() / std::max(1, target.width())));
    chart.show();
    chart.Draw(graph_.Model());
    // The chart lays its items out on posted requests: those alone are served, no other event.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    chart.render(&painter, QRectF(target), QRect(), Qt::KeepAspectRatio);
}

} // namespace korvalen::report
