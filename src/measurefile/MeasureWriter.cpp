// The record blocks, and the two writers that put the head and the blocks on the disk.
#include "measurefile/MeasureWriter.h"

#include "common/Cp1252.h"
#include "common/DurableFile.h"
#include "common/Helpers.h"
#include "measurefile/MeasureFormat.h"

#include <algorithm>

namespace korvalen::measure {

QByteArray RecordBlock(int recordNumber, const QString &comment, const ReadingGrid &grid,
                       int channelCount, const HeadFlags &flags, const QDateTime &now)
{
    // Keeps grid[c] inside the array and gives every value line at least one field.
    const int channels = std::clamp(channelCount, 1, MaxChannels);
    QStringList mv, ph, ppm, mol, temp;
    for (int c = 0; c < channels; ++c) {
        const ChannelReadings &r = grid[c];
        // The millivolt text alone decides; the channel's other texts are then ignored. All five
        // lists grow by one per channel either way, so a field's position stays its channel's
        // number.
        if (TrimControlChars(r.MilliVolts).isEmpty()) {
            // A channel without electrode: "NA" (not the grid's "N/A") in every line.
            for (QStringList *line : {&mv, &ph, &ppm, &mol, &temp})
                *line << NoElectrode;
            continue;
        }
        mv << r.MilliVolts;
        ph << r.PH;
        ppm << r.Ppm;
        mol << r.MolPerLitre;
        temp << r.Temperature;
    }

    QByteArray bytes;
    const auto line = [&bytes](const QString &text) {
        bytes += ToCp1252(text);
        bytes += LineEnd;
    };
    // ParseRecordStart relies on this order: the number up to the first TAB, then "At", a TAB and
    // the stamp.
    line(RecordWord + QString::number(recordNumber) + QLatin1Char('\t') + AtWord +
         QLatin1Char('\t') + FormatStamp(now));
    line(CommentWord + QLatin1Char('\t') + comment);
    line(ColumnLine(units::MilliVolt, mv));
    // The flags come from the head, so each block has the same value lines: four lines in all
    // besides the comment and the dashes at most when only pH is set.
    if (flags.HeadHasPH)
        line(ColumnLine(units::PH, ph));
    if (flags.HeadHasConc) {
        line(ColumnLine(units::Ppm, ppm));
        line(ColumnLine(units::MolPerLitre, mol));
    }
    line(ColumnLine(units::DegreeCelsius, temp));
    // Comes last because it marks the block as whole: a record without its end line is reported as
    // torn.
    line(DashesLine());
    return bytes;
}

void CreateHeadLines(const QString &path, const Model &model, int channelCount,
                     const QDateTime &now, HeadFlags &flags)
{
    // Runs before the file is opened, so the flags are already set if opening throws.
    const QByteArray head = HeadLines(model, channelCount, now, flags);
    DurableFile file(path, DurableFile::Mode::Replace);
    file.Write(head);
    file.Commit();
}

QByteArray SaveMeasure(const QString &path, int recordNumber, const QString &comment,
                       const ReadingGrid &grid, int channelCount, const HeadFlags &flags,
                       const QDateTime &now)
{
    // Built once, so the caller gets the very bytes that were written.
    const QByteArray block = RecordBlock(recordNumber, comment, grid, channelCount, flags, now);
    DurableFile file(path, DurableFile::Mode::Append);
    file.Write(block);
    file.Commit();
    return block;
}

} // namespace korvalen::measure
