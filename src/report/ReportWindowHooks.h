// What the report window asks of the rest of the program: the recording's flush and the main
// window's recording state. The graph, the channel selector, the record search, printing and
// the CSV export are the report's own.
#pragma once

#include "recording/RecordingState.h"

#include <functional>

namespace korvalen::report {

struct ReportWindowHooks
{
    // Appends the temporary record file to the measurement file being recorded. It shows its
    // own message when it fails, and then returns false: the waiting records are not shown.
    std::function<bool()> FlushRecording;
    std::function<RecordingStatus()> Recording;
};

} // namespace korvalen::report
