// The rows the store keeps, read from the same texts the measurement file holds: the head of a
// recording and its record blocks, through the format's recognisers and cells that the report
// and the CSV export use too, so that the store's values always equal the file's. A value the
// file writes as NA, N/A or Error (anything that is not a number) has no value here.
#pragma once

#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureHead.h"
#include "measurefile/RecordGaps.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace korvalen::store {

constexpr int StoreChannels = 8;
constexpr int Quantities = 5; // mV, pH, ppm, mol/l, °C, numbered as measure::ValueKind

struct ChannelRow
{
    QString Electrode;
    QString Serial;
    QString Reference;
    QString ReferenceSerial;
    int Sensor = 0; // 1..4; 0 without sensor
    ChannelKind Kind = ChannelKind::None;
};

struct RecordingRow
{
    QUuid Id;
    QString Host;
    QString User;
    QString FilePath;
    QString Project;
    QString Analyst;
    QByteArray HeadCreated; // an instant, "yyyy-mm-ddThh:mm:ssZ"; empty when unreadable
    int ChannelCount = 0;
    std::array<ChannelRow, StoreChannels> Channels{};
};

struct RecordRow
{
    QUuid Recording;
    int Number = 0;
    QByteArray Time; // an instant, "yyyy-mm-ddThh:mm:ssZ"; empty when unreadable
    QString Comment;
    std::array<std::array<std::optional<double>, StoreChannels>, Quantities> Values{};
};

// The head's lines, fed one at a time (without their line ends) up to the first record line.
class HeadReader
{
public:
    void Feed(QByteArrayView line);
    // Fills the head's part of `row`; false with `error` when the lines are no measurement
    // file's head (no "Analyst" title line, no "Channel :" row).
    bool Finish(RecordingRow &row, QString &error) const;
    // The head's bytes, each line ending in CR LF whatever the file had.
    const QByteArray &Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    std::vector<QString> lines_;
};

// The lines after the head, one at a time: each completed record goes to `out`.
class RecordAssembler
{
public:
    explicit RecordAssembler(QUuid recording)
        : recording_(recording)
    {
    }
    void Feed(QByteArrayView line, std::vector<RecordRow> &out);
    // The file or the block has ended: a record still open counts as complete.
    void Finish(std::vector<RecordRow> &out);
    // The record still open is forgotten: it gives no row.
    void Drop() { inRecord_ = false; }

private:
    void Complete(std::vector<RecordRow> &out);

    measure::ValueKind KindOf(QByteArrayView line);

    QUuid recording_;
    // Every record repeats the same few labels: each is decoded and recognised once.
    struct KnownLabel
    {
        QByteArray Bytes;
        measure::ValueKind Kind;
    };
    std::vector<KnownLabel> labels_;
    bool inRecord_ = false;
    bool commentSeen_ = false;
    bool valuesSeen_ = false;
    std::array<bool, Quantities> quantitySeen_{};
    RecordRow row_;
};

// The lines after a measurement file's head as --store-import reads them, with the same
// RecordGaps as the CSV export: each whole record goes to `out`; a torn record and one headed
// by a number that does not read give no row, and Gaps names them as the export does. (A
// record block the program wrote itself goes through ParseRecordBlock instead.)
class WholeRecords
{
public:
    explicit WholeRecords(QUuid recording)
        : assembler_(recording)
    {
    }
    void Feed(QByteArrayView line, std::vector<RecordRow> &out);
    // After the file's last line: what of it gives no row, one line each; empty when every
    // record is whole.
    QStringList Gaps() const { return gaps_.LeftOutTexts(true); }

private:
    measure::RecordGaps gaps_;
    RecordAssembler assembler_;
};

// Parses a whole head; false with `error` as HeadReader::Finish.
bool ParseHead(QByteArrayView head, RecordingRow &row, QString &error);
// The one record of a record block; nullopt when the block holds none.
std::optional<RecordRow> ParseRecordBlock(QByteArrayView block, QUuid recording);

// The recording's identity: the same head of the same file gives the same id, whether the
// program sent it while recording or --store-import reads the file later, so that neither adds
// it twice.
QUuid RecordingId(const QByteArray &headBytes, const QString &fileName);

// A value cell as the store keeps it: a number as the writers put it, else nothing.
std::optional<double> CellValue(QByteArrayView cell);
// A record's or head's "hh:mm:ss dd.mmm.yyyy" local stamp as an instant; empty when it is no
// such stamp.
QByteArray StampInstant(QByteArrayView stamp);

} // namespace korvalen::store
