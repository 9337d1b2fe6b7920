// The readings grid of the acquisition page as plain data: every label text and colour of every
// channel column, computed from the model, the set-up page's type positions and the averaged
// and converted signals. The page only copies these into its labels, so the read tick's rules
// are reachable without a window.
#pragma once

#include "common/Model.h"
#include "measurefile/MeasureWriter.h"

#include <QColor>
#include <QString>

#include <array>

namespace korvalen {

using TypePositions = std::array<int, MaxChannels>;

// Text colours of the grid: the pH, ppm and mol/l labels are dark blue (RGB 0, 0, 192), and
// dark red (RGB 192, 0, 0) for a failed conversion; every other label is black.
enum class TextColour { Black, Blue, Red };
QColor ToQColor(TextColour colour);

// Rows of the grid. The value is the lblEntry index of channel 1; channel c adds c.
enum class EntryRow {
    Type = 0,
    Serial = 8,
    MilliVolts = 16,
    PH = 24,
    Ppm = 32,
    Sensor = 40,
    Temperature = 56,
    MolPerLitre = 64,
    RefType = 72,
    RefSerial = 80,
};
inline constexpr std::array<EntryRow, 10> AllEntryRows{
    EntryRow::Type,    EntryRow::Serial,      EntryRow::MilliVolts, EntryRow::PH,
    EntryRow::Ppm,     EntryRow::MolPerLitre, EntryRow::Sensor,     EntryRow::Temperature,
    EntryRow::RefType, EntryRow::RefSerial};
// The rows a read tick rewrites; the others are fixed while the page shows.
inline constexpr std::array<EntryRow, 5> ValueRows{EntryRow::MilliVolts, EntryRow::PH,
                                                   EntryRow::Ppm, EntryRow::MolPerLitre,
                                                   EntryRow::Temperature};
constexpr int EntryCount = 88; // indexes 0..87; 48..55 are unused
constexpr int EntryIndex(EntryRow row, int channel)
{
    return static_cast<int>(row) + channel;
}

struct ChannelColumn
{
    QString Type;
    QString Serial;
    QString MilliVolts;
    QString PH;
    QString Ppm;
    QString MolPerLitre;
    QString Sensor;
    QString Temperature;
    QString RefType;
    QString RefSerial;
    TextColour PHColour = TextColour::Blue;
    TextColour ConcColour = TextColour::Blue; // ppm and mol/l always share their colour

    QString &Text(EntryRow row);
    const QString &Text(EntryRow row) const;
    TextColour Colour(EntryRow row) const;
};

struct ReadingTable
{
    std::array<ChannelColumn, MaxChannels> Columns{};
    ActiveSlots Active{}; // slot c for a channel with a type, slot s + 7 for its sensor s
};

// The grid as the page shows it on entry, before the first averages.
ReadingTable EntryTable(const Model &model, int channelCount, const TypePositions &positions);

// Everything a channel's value rows are computed from. A tick whose inputs equal the last
// shown ones would compute the same texts and colours, so the column is left as it is.
struct ChannelInputs
{
    float MilliVolts = 0.0f;
    float Converted = 0.0f;
    float Temperature = 0.0f;
    float MolarMass = 0.0f;
    float CalibUnit = 0.0f;
    int16_t TempSensor = 0;
    int TypePosition = 0;
    bool operator==(const ChannelInputs &) const = default;
};
ChannelInputs InputsOf(const Model &model, int channel, int typePosition,
                       const SlotValues &averaged, const SlotValues &converted);
// The read tick's update of one channel column, from nothing but its inputs; the caller skips
// inactive channels.
void ShowChannelReading(ChannelColumn &column, const ChannelInputs &in);

// A pH value as the grid shows it: two decimals, negative zero without its sign.
QString FormatPh(float value);

// The texts a record is built from.
measure::ReadingGrid GridTexts(const ReadingTable &table);

} // namespace korvalen
