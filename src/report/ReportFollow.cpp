#include "report/ReportFollow.h"

#include "measurefile/MeasureFormat.h"

namespace korvalen::report {

namespace {

QList<QByteArrayView> BlockLines(const QByteArray &block)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < block.size()) {
        qsizetype end = block.indexOf('\n', from);
        const qsizetype next = end < 0 ? block.size() : end + 1;
        if (end < 0)
            end = block.size();
        if (end > from && block[end - 1] == '\r')
            --end;
        lines.append(QByteArrayView(block.constData() + from, end - from));
        from = next;
    }
    return lines;
}

} // namespace

bool AppendRecordBlock(PageSet &pages, const QByteArray &block)
{
    bool ends = false;
    for (const QByteArrayView line : BlockLines(block)) {
        if (pages.PageEnded())
            pages.AddPage();
        if (measure::IsSeparator(line)) {
            ends = pages.SeparatorEndsPage();
            pages.Last().AppendSeparator();
        } else {
            pages.Last().Append(line);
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
