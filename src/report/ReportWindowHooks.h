// What the report window asks of the rest of the program: the recording's flush and state,
// and the graph, the channel selector, the record search and printing, which other parts of
// the program fill in. A hook left empty is skipped; the menu entries whose window it opens
// then say that the window is not available yet.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace korvalen {

// What the main window shows about its recording when the report opens.
struct RecordingStatus
{
    bool ReadingActive = false;
    bool RecordsStored = false; // the stored-record count shown is not 0
    bool AutoRecording = false; // automatic mode, the record button reads "&Stop"
};

struct ReportWindowHooks
{
    // Appends the temporary record file to the measurement file being recorded. It shows its
    // own message when it fails, and then returns false: the waiting records are not shown.
    std::function<bool()> FlushRecording;
    std::function<RecordingStatus()> Recording;

    // The graph. The report keeps GraphPage, TextPage, GraphOffset, GraphRecords and
    // PageRecordCount, selects the page tabs and shows the panels; these draw.
    // The first drawing after a load (title, "mV", point count, scroll range, first 50
    // records); called after record 51 of an ordinary file and at the end of a load.
    std::function<void()> InitGraphDraw;
    // Title and point count after an update.
    std::function<void()> SetGraphHead;
    // Refills the chart: `end` is the position in the graph page of the last record shown.
    std::function<void(int end, int points, bool print)> UpdateGraph;
    // Refills the chart for the current view mode ("&Full", "&Normal", the selector's Apply).
    std::function<void()> RedrawGraph;
    std::function<void(bool withValue)> SetScrollRange;
    std::function<void(bool visible)> SetScrollVisible;
    // A record arrived while following: its values by channel (degrees C: by sensor - 1). The
    // report has already put its lines on the last page, and begins a new page after this
    // call when the page rule says so.
    std::function<void(const std::array<float, 8> &values, int32_t record)> DynUpdate;
    // The user chose page `page` in graph mode: the graph changes to it (GraphPage and the
    // rest of the graph page's state, the scroll range, the drawing).
    std::function<void(int page)> GraphPageChanged;

    // The windows opened from the report: the selector and the print dialog modally, the
    // record search without blocking (the report closes it when it closes).
    std::function<void()> OpenSelector;
    std::function<QWidget *()> OpenSearch;
    std::function<void()> OpenPrint;
};

} // namespace korvalen
