// A measurement file as a CSV table for spreadsheets: one row per record, one column per
// quantity of every channel in use. The layout follows RFC 4180 (comma-separated, CR LF line
// ends, quoted fields where needed) in UTF-8 with a byte-order mark, so that spreadsheets
// detect the encoding.
#pragma once

#include "measurefile/LineReader.h"
#include "measurefile/MeasureFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

#include <array>
#include <vector>

namespace korvalen::measure {

struct CsvExportResult
{
    bool Ok = false;
    QString Error;      // one line, for a message box or standard error; empty when Ok
    qint64 Records = 0; // rows written below the header row
};

// Converts the measurement file `inPath` into the CSV file `outPath`, which is replaced whole
// or not at all. The channel count is the file's own ("Channel :" row), whatever the variant.
CsvExportResult ExportCsv(const QString &inPath, const QString &outPath);

// The table read from a measurement file, not yet written.
struct CsvTable
{
    QString InPath;
    QByteArray Bytes;
    qint64 Records = 0;
    QString Error; // why there is no table; empty when there is one
};

// Writes a table read by CsvExporter to `outPath` through a sibling, a sync and a rename
// (never over the measurement file itself). Touches nothing but its arguments and the disk,
// so it may run on a worker thread.
CsvExportResult WriteCsvTable(const CsvTable &table, const QString &outPath);

// The reading in steps, for callers that must return to the event loop between slices.
class CsvExporter
{
public:
    explicit CsvExporter(const QString &inPath);
    CsvExporter(const CsvExporter &) = delete;
    CsvExporter &operator=(const CsvExporter &) = delete;

    // Reads lines until the file ends, it fails or `deadline` passes; true while there is more.
    bool Step(const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // The table, taken once: runs the steps that are left first.
    CsvTable TakeTable();
    // Bytes of the measurement file read so far, and its size (for a progress text).
    qint64 BytesRead() const;
    qint64 Size() const;

private:
    // One quantity of one channel: the value line it comes from and the field in it.
    struct Column
    {
        ValueKind Kind;
        int Channel;
    };
    enum class Phase { Start, Head, Records, Done };

    void Feed(QByteArrayView line);
    void FeedHead(QByteArrayView line);
    bool EndHead();
    void FeedRecord(QByteArrayView line);
    ValueKind KindOfLine(QByteArrayView line);
    void WriteRecord();
    void Fail(const QString &error);

    QString inPath_;
    LineReader reader_;
    Phase phase_ = Phase::Start;
    QString error_;

    // The head as the readers take it.
    bool hasAnalyst_ = false;
    int channelCount_ = 0;
    std::vector<QString> channelLines_; // electrode and sensor rows, applied at the head's end
    std::vector<Column> columns_;

    // The record being read.
    bool inRecord_ = false;
    bool commentSeen_ = false;
    bool valuesSeen_ = false;
    QByteArray number_;
    QByteArray time_;
    QByteArray comment_;               // already a CSV field
    std::array<QByteArray, 5> values_; // value lines' fields part by kind; empty when missing
    std::array<bool, 5> valueSeen_{};

    struct KnownLabel
    {
        QByteArray Bytes;
        ValueKind Kind = ValueKind::None;
    };
    std::array<KnownLabel, 16> labels_;
    std::size_t labelCount_ = 0;

    QByteArray out_;
    qint64 records_ = 0;
};

} // namespace korvalen::measure
