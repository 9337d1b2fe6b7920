// A shown measurement file for the report harnesses, loaded as the report window does: the
// head's electrode and sensor rows give each channel's kind, sensor and selection, and every
// line goes onto the list pages, a new page beginning after every `separatorsPerPage`-th
// record separator (0: one page) in place of the list's limit of 32,691 lines.
#pragma once

#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureHead.h"
#include "report/ReportState.h"

#include "FuzzSupport.h"

#include "common/Cp1252.h"

namespace korvalen::fuzz {

inline void LoadReport(QByteArrayView bytes, int channelCount, int separatorsPerPage,
                       ReportState &state)
{
    measure::HeadChannels head;
    bool inHead = true;
    int separators = 0;
    state.Pages.Reset();
    for (const QByteArrayView line : SplitLines(bytes)) {
        if (inHead) {
            const QString text = FromCp1252(line.toByteArray());
            inHead = !measure::EndsHead(text);
            if (inHead)
                measure::ApplyHeadLine(text, channelCount, head);
        }
        state.Pages.Last().Append(line);
        if (separatorsPerPage > 0 && measure::IsSeparator(line) &&
            ++separators % separatorsPerPage == 0)
            state.Pages.AddPage();
    }
    for (int i = 0; i < 8; ++i) {
        state.ChanKind[i] = head.Kind[i];
        state.ChanTempSensor[i] = head.TempSensor[i];
        state.ChanSelected[i + 1] = head.Selected[i];
    }
}

} // namespace korvalen::fuzz
