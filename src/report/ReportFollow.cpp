#include "report/ReportFollow.h"

#include "measurefile/MeasureFormat.h"

namespace korvalen::report {

bool AppendRecordBlock(PageSet &pages, const QByteArray &block)
{
    bool ends = false;
    for (const QByteArrayView line : measure::LinesOf(block)) {
        if (pages.PageEnded())
            pages.AddPage();
        if (measure::IsSeparator(line)) {
            ends = pages.SeparatorEndsPage();
            pages.Last().AppendSeparator();
        } else {
            pages.Last().AppendText(line);
        }
    }
    return ends;
}

UpdateAction ChooseUpdate(bool onDataFile, bool unflushedRecords, bool loadIdle)
{
    if (onDataFile && !unflushedRecords)
        return UpdateAction::AlreadyUpdated;
    if (!loadIdle)
        return UpdateAction::RefuseWhileLoad;
    return onDataFile ? UpdateAction::AppendNew : UpdateAction::SwitchToDataFile;
}

} // namespace korvalen::report
