#include "report/ReportFollow.h"

#include "app/common/Cp1252.h"
#include "app/common/Helpers.h"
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

std::array<float, 8> DynValues(const QByteArray &block, const ReportState &report, int channelCount)
{
    std::array<float, 8> values{};
    const auto wanted = static_cast<measure::ValueKind>(report.DataType);
    // The value lines follow the record line and the comment line (a comment may well hold a
    // unit's name).
    const QList<QByteArrayView> lines = BlockLines(block);
    for (qsizetype k = 2; k < lines.size(); ++k) {
        const QString line = FromCp1252(QByteArray::fromRawData(lines[k].data(), lines[k].size()));
        if (measure::ValueLineKind(line) != wanted)
            continue;
        const QStringList fields = measure::LineFields(line);
        for (int i = 0; i < channelCount && i < 8 && i < fields.size(); ++i) {
            if (report.ChanKind[i] == KindNone)
                continue;
            const auto v = static_cast<float>(LeadingNumber(fields[i]));
            if (report.DataType == TypeTemperature) {
                const int sensor = report.ChanTempSensor[i];
                if (sensor >= 1 && sensor <= 4)
                    values[static_cast<size_t>(sensor - 1)] = v;
            } else {
                values[static_cast<size_t>(i)] = v;
            }
        }
        break;
    }
    return values;
}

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
