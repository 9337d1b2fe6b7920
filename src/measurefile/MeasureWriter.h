// The writers of the measurement file: the head (CreateHeadLines) and one record block per
// record (SaveMeasure). A failure to create, open or write throws RunError, and the file is
// then cut back to what it held before (no torn record); every record is on the disk (fsync)
// before SaveMeasure returns.
#pragma once

#include "common/Model.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace korvalen::measure {

// Which value lines every record of a file carries; set by the last head written.
struct HeadFlags
{
    bool HeadHasPH = false;
    bool HeadHasConc = false;
};

// The texts of one channel's column in the readings grid of the acquisition page.
struct ChannelReadings
{
    QString MilliVolts;
    QString PH;
    QString Ppm;
    QString MolPerLitre;
    QString Temperature;
};
using ReadingGrid = std::array<ChannelReadings, MaxChannels>;

// The head's bytes, and the flags it sets.
QByteArray HeadLines(const Model &model, int channelCount, const QDateTime &now, HeadFlags &flags);
// One record block's bytes.
QByteArray RecordBlock(int recordNumber, const QString &comment, const ReadingGrid &grid,
                       int channelCount, const HeadFlags &flags, const QDateTime &now);

// Creates or empties `path` and writes the head; the flags are set even when writing fails.
void CreateHeadLines(const QString &path, const Model &model, int channelCount,
                     const QDateTime &now, HeadFlags &flags);
// Appends one record block to `path` (creating it), flushes it to the disk and closes it.
// Returns the block's bytes (the report window shows them while it follows the recording).
QByteArray SaveMeasure(const QString &path, int recordNumber, const QString &comment,
                       const ReadingGrid &grid, int channelCount, const HeadFlags &flags,
                       const QDateTime &now);

} // namespace korvalen::measure
