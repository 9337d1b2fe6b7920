// What the report window works on: the model (the project's name and folders), its own state
// that outlives the window, and the recording it may show and follow.
#pragma once

#include "common/Model.h"
#include "common/RunContext.h"
#include "recording/RecordingState.h"
#include "report/ReportState.h"

namespace korvalen::report {

struct ReportParts : RunContext
{
    Model &Data;
    ReportState &Report;
    RecordingState &Recording;
};

} // namespace korvalen::report
