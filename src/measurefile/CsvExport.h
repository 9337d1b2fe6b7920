// A measurement file as a CSV table for spreadsheets: one row per record, one column per
// quantity of every channel in use. The layout follows RFC 4180 (CR LF line ends, quoted fields
// where needed) in UTF-8 with a byte-order mark, so that spreadsheets detect the encoding; the
// fields are separated by commas, or by semicolons with a decimal comma in numbers
// (CsvLayout). The table is written as it is made, so that a file of any size costs a few
// megabytes of memory.
#pragma once

#include "measurefile/CsvCells.h"
#include "measurefile/LineReader.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/RecordGaps.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace korvalen::measure {

// The output name that stands for standard output.
inline const QString StandardOutputName = QStringLiteral("-");

struct CsvExportResult
{
    bool Ok = false;    // the table was written; Gaps tells whether it holds every record
    QString Error;      // one line, for a message box or standard error; empty when Ok
    qint64 Records = 0; // rows written below the header row
    // What of the measurement file the table lacks, one line each, with the record numbers:
    // torn records, records without a usable number, a file that became shorter while it was
    // read. The table holds every whole record that could be read.
    QStringList Gaps;
    bool Complete() const { return Ok && Gaps.isEmpty(); }
};

// Converts the measurement file `inPath` into the CSV file `outPath`, which is replaced whole
// or not at all, or writes the table to standard output when `outPath` is "-". The channel
// count is the file's own ("Channel :" row), whatever the variant. An existing `outPath` that
// is not a regular file (a device, a FIFO) is refused.
CsvExportResult ExportCsv(const QString &inPath, const QString &outPath,
                          CsvLayout layout = CsvLayout::Comma);

// Where the table's bytes go, in pieces of about a megabyte. Write throws RunError.
class CsvSink
{
public:
    virtual ~CsvSink() = default;
    virtual void Write(QByteArrayView bytes) = 0;
};

// The conversion in steps, for callers that must return to the event loop between slices.
class CsvExporter
{
public:
    static constexpr qsizetype FlushSize = 1 << 20;

    explicit CsvExporter(const QString &inPath, CsvLayout layout = CsvLayout::Comma);
    CsvExporter(const CsvExporter &) = delete;
    CsvExporter &operator=(const CsvExporter &) = delete;

    // Opens the measurement file; false with Error() set when it cannot be read.
    bool Open();
    // Reads lines until the file ends, it fails or `deadline` passes, and hands the rows made
    // so far to `sink` whenever they reach FlushSize, and all of them at the end; true while
    // there is more. Opens the file first when Open was not called.
    bool Step(CsvSink &sink,
              const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // Why there is no table; empty while there is one.
    const QString &Error() const { return error_; }
    qint64 Records() const { return records_; }
    // After the last step: see CsvExportResult::Gaps.
    QStringList Gaps() const;
    // Bytes of the measurement file read so far, and its size (for a progress text).
    qint64 BytesRead() const { return reader_.BytesRead(); }
    qint64 Size() const { return reader_.Size(); }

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
    void EndReading();
    void Fail(const QString &error);

    QString inPath_;
    CsvLayout layout_;
    char separator_;
    LineReader reader_;
    Phase phase_ = Phase::Start;
    QString error_;

    // The head as the readers take it.
    bool hasAnalyst_ = false;
    int channelCount_ = 0;
    std::vector<QString> channelLines_; // electrode and sensor rows, applied at the head's end
    std::vector<Column> columns_;

    // Where records begin and end, and what the table lacks of them.
    RecordGaps gaps_;
    // The record being read.
    bool commentSeen_ = false;
    bool valuesSeen_ = false;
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

    bool shrank_ = false;
};

// One export with its output: the reading in steps, the rows written as they come (into a
// sibling of the CSV file, or to standard output), then the sync and rename that put the CSV
// file in place. A job destroyed before Finish leaves no file.
class CsvExportJob
{
public:
    CsvExportJob(const QString &inPath, const QString &outPath, CsvLayout layout);
    ~CsvExportJob();
    CsvExportJob(const CsvExportJob &) = delete;
    CsvExportJob &operator=(const CsvExportJob &) = delete;

    // Reads, converts and writes until the file ends, something fails or `deadline` passes;
    // true while there is more.
    bool Step(const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Runs the steps that are left, then makes the output durable and puts it in place, or
    // takes it away after a failure. Touches nothing but its own files, so it may run on a
    // worker thread.
    CsvExportResult Finish();

    qint64 BytesRead() const { return exporter_.BytesRead(); }
    qint64 Size() const { return exporter_.Size(); }

    class Output;

private:
    bool Begin();

    QString inPath_;
    QString outPath_;
    CsvExporter exporter_;
    std::unique_ptr<Output> output_;
    bool begun_ = false;
    bool done_ = false;
    QString error_;
};

} // namespace korvalen::measure
