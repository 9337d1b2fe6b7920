// The recording the store's server tests and their helper program make: four channels of
// four kinds and record grids that vary from record to record.
#pragma once

#include "common/Model.h"
#include "measurefile/MeasureWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace korvalen::store::test {

// A model with an ion-selective electrode (sensor 1), a pH electrode, a Redox electrode (sensor
// 2) and an empty fourth channel, and a record grid for it that varies with `n`.
Model FourKindsModel();
measure::ReadingGrid GridFor(int n);

// A measurement file's bytes: its head and `records` blocks a second apart.
QByteArray MeasurementFile(int records, const QDateTime &start,
                           const std::function<QString(int)> &comment = {});

// The same file of six records that are not all whole: the first is headed "Record 1E400" (no
// number that reads), record 3 lacks its dashes line, and the file ends before record 6's. Its
// whole records are 2, 4 and 5.
QByteArray DamagedMeasurementFile(const QDateTime &start);

} // namespace korvalen::store::test
