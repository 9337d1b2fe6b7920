#include "report/GraphPanel.h"

#include "report/GraphChart.h"
#include "report/SelectDialog.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace korvalen {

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

    report::GraphOutput out;
    out.Draw = [this] { chart_->Draw(graph_.Model()); };
    out.ScrollChanged = [this] { ApplyScroll(); };
    out.SelectPageTab = [this](int page) {
        if (hooks_.SelectPageTab)
            hooks_.SelectPageTab(page);
    };
    out.CreateNewPage = [this] {
        if (hooks_.CreateNewPage)
            hooks_.CreateNewPage();
        else
            state_.Pages.AddPage();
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
    const report::GraphScroll &s = graph_.Scroll();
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
    graph_.DynUpdate(report::LiveValuesOfBlock(block, state_, channelCount_), n);
}

bool GraphPanel::FullViewRefused() const
{
    return report::FullViewRefused(graph_.NumSets(), state_.GraphRecords);
}

void GraphPanel::UpdateScrollBarVisible()
{
    scroll_->setVisible(state_.ViewMode == 1 && !state_.ReportAutoUpdate);
}

void GraphPanel::OpenSelector()
{
    SelectFrame::Context context{state_, channelCount_,
                                 [this] { return graph_.Model().NumPoints(); },
                                 [this] { graph_.RedrawGraph(); }, messages_};
    SelectDialog dialog(context, window());
    dialog.exec();
}

} // namespace korvalen
