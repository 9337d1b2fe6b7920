// Finding one record of the shown file by its number, and the texts the record search window
// shows for it: the signal list, the units of a signal and its value in each unit. Plain data
// over the report's list pages; nothing here touches a widget.
#pragma once

#include "report/ReportState.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvalen::report {

// How many characters of a value line hold its unit (the label column and a little more).
constexpr int UnitSearchWidth = 30;

// The value lines' texts of the found record, as they stand in the file (not trimmed).
struct RecordValues
{
    // Per channel 0..7: row 0 mV, row 1 pH (pH electrode) or ppm (ion-selective), row 2 mol/l.
    std::array<std::array<QString, 3>, MaxChannels> Rows{};
    // Per sensor 1..4, at index 0..3: the degrees C text.
    std::array<QString, 4> Degrees{};
};

struct SearchResult
{
    bool Found = false;
    QString TimeAndDate; // "Not valid" when the record line has no "At" + TAB
    QString Comment;
    RecordValues Values;
};

// The record number of the entry's text: digits only, at most the 32-bit range; none for an
// empty text or one that does not fit.
std::optional<int32_t> RecordNumberFromEntry(const QString &text);

// Looks for the record in the first page whose last record is not below `number`. Its lines
// run from its record line to its separator (or the next record line, or the page end).
SearchResult SearchRecord(const ReportState &report, int channelCount, int32_t number);

// One entry of the signal list and its signal slot (0..7 channel, 8..11 sensor 1..4).
struct SignalEntry
{
    QString Caption; // "Chan. 3", "Temp. 1"
    int Slot = 0;
};
// The channels in use in channel order, then the sensors they name in sensor order.
std::vector<SignalEntry> SignalList(const ReportState &report, int channelCount);

// What choosing a signal shows: its units, first one selected, and the value in that unit.
struct SignalView
{
    QStringList Units;
    QString Value;
};
// With `found` false (no record found yet) the value stays empty.
SignalView ShowSignalValue(const ReportState &report, const RecordValues &values, bool found,
                           int slot);

// The value shown after choosing a unit: a text that reads as 0 without beginning with "0"
// ("NA", "N/A", "Error", nothing, a number beyond the single-float range such as "1E39") as
// it stands, else the formatted number.
QString UnitValueText(const RecordValues &values, int slot, int unitRow, const QString &unit);

} // namespace korvalen::report
