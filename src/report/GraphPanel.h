// The report's graph panel: the chart and the scroll bar `HScroll` under it, driven by the
// widget-free graph. The report window calls the functions below and gives the panel the few
// things only the window can do (its caption, its page tabs, its view menu).
#pragma once

#include "common/Seams.h"
#include "report/GraphDriver.h"
#include "report/ReportState.h"
#include "report/SelectFrame.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;
class QScrollBar;

namespace korvalen::report {

class GraphChart;

class GraphPanel : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(const QString &caption)> SetCaption;
        // The selected tab comes back as GraphPageChanged in graph mode.
        std::function<void(int page)> SelectPageTab;
        // A page change in Full view went back to Normal view ("&Normal" checked, the scroll
        // bar is shown by the panel).
        std::function<void()> ViewForcedNormal;
    };

    GraphPanel(ReportState &state, int channelCount, MessageSeam &messages,
               QWidget *parent = nullptr);

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The report window's graph calls.
    void InitGraphDraw(const QString &projectName) { graph_.InitGraphDraw(projectName); }
    void SetGraphHead(const QString &projectName) { graph_.SetGraphHead(projectName); }
    void UpdateGraph(int end, int points, bool print = false)
    {
        graph_.UpdateGraph(end, points, print);
    }
    void RedrawGraph() { graph_.RedrawGraph(); }
    void SetScrollRange(bool withValue) { graph_.SetScrollRange(withValue); }
    // A record block went into the file while the report follows it (its lines are already
    // on the last page): its values in the report's data type go to the graph's DynUpdate.
    void RecordAppended(const QByteArray &block, int32_t n);
    void GraphPageChanged(int page) { graph_.GraphPageChanged(page); }
    // What the channel selector works on: the report state, the points the view's redraw
    // plots for the point limit, and the redraw after "&Apply".
    SelectFrame::Context SelectorContext();
    // Draws the grid as it stands into `target` of the painter's device (the printer's page),
    // through a chart of the target's shape: the chart on the screen is not touched.
    void RenderForPrint(QPainter &painter, const QRect &target);
    // "&Full" is refused when every record of the graph page would plot too many points.
    bool FullViewRefused() const;
    // The scroll bar shows in Normal view while the report does not follow the recording.
    void UpdateScrollBarVisible();

    GraphDriver &Graph() { return graph_; }
    GraphChart *Chart() const { return chart_; }
    QScrollBar *HScroll() const { return scroll_; }

private:
    void ApplyScroll();
    void ScrollValueChanged(int value);
    void Caption(const QString &text);

    ReportState &state_;
    int channelCount_;
    MessageSeam &messages_;
    GraphDriver graph_;
    Hooks hooks_;
    GraphChart *chart_;
    QScrollBar *scroll_;
};

} // namespace korvalen::report
