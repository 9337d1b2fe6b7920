#include "measurefile/CsvExport.h"

#include "common/Cp1252.h"
#include "common/DurableFile.h"
#include "common/FileOps.h"
#include "common/Model.h"
#include "common/RunError.h"
#include "measurefile/MeasureHead.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace korvalen::measure {

using namespace csv;

namespace {

constexpr int KindCount = 5;
constexpr int LinesPerDeadlineCheck = 256;
constexpr QByteArrayView RecordPrefix("Record ");

int Index(ValueKind kind)
{
    return static_cast<int>(kind);
}

QString UnitOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::MilliVolts:
        return units::MilliVolt;
    case ValueKind::PH:
        return units::PH;
    case ValueKind::Ppm:
        return units::Ppm;
    case ValueKind::MolPerLitre:
        return units::MolPerLitre;
    default:
        return units::DegreeCelsius;
    }
}

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

CsvExporter::CsvExporter(const QString &inPath, CsvLayout layout)
    : inPath_(inPath)
    , layout_(layout)
    , separator_(SeparatorOf(layout))
    , reader_(inPath)
{
}

void CsvExporter::Fail(const QString &error)
{
    if (error_.isEmpty())
        error_ = error;
    phase_ = Phase::Done;
}

bool CsvExporter::Open()
{
    if (phase_ != Phase::Start)
        return error_.isEmpty();
    if (!reader_.Open()) {
        Fail(reader_.NotRegularFile()
                 ? QStringLiteral("%1 is not a measurement file: %2")
                       .arg(Native(inPath_), reader_.Error())
                 : QStringLiteral("Cannot read %1: %2").arg(Native(inPath_), reader_.Error()));
        return false;
    }
    phase_ = Phase::Head;
    out_.reserve(FlushSize + FlushSize / 4);
    return true;
}

bool CsvExporter::Step(CsvSink &sink, const QDeadlineTimer &deadline)
{
    if (!Open())
        return false;
    QByteArrayView line;
    int sinceCheck = 0;
    while (phase_ != Phase::Done) {
        if (out_.size() >= FlushSize) {
            sink.Write(out_);
            out_.resize(0);
        }
        if (++sinceCheck == LinesPerDeadlineCheck) {
            sinceCheck = 0;
            if (deadline.hasExpired())
                return true;
        }
        if (reader_.Next(line)) {
            Feed(line);
            continue;
        }
        if (reader_.Paused()) {
            if (deadline.hasExpired())
                return true;
            continue;
        }
        if (!reader_.Error().isEmpty()) {
            Fail(QStringLiteral("Cannot read %1: %2").arg(Native(inPath_), reader_.Error()));
            return false;
        }
        EndReading();
    }
    if (error_.isEmpty() && !out_.isEmpty()) {
        sink.Write(out_);
        out_.resize(0);
    }
    return false;
}

void CsvExporter::EndReading()
{
    // A file that ends inside its head still has a table: the header row alone.
    if (phase_ == Phase::Head && !EndHead())
        return;
    shrank_ = reader_.BytesRead() < reader_.Size();
    phase_ = Phase::Done;
}

void CsvExporter::Feed(QByteArrayView line)
{
    if (phase_ == Phase::Head) {
        // A record whose number cannot be read ends the head as well: it must not pass for a
        // head line and vanish.
        if (!line.startsWith(RecordPrefix)) {
            FeedHead(line);
            return;
        }
        if (!EndHead())
            return;
        phase_ = Phase::Records;
    }
    FeedRecord(line);
}

void CsvExporter::FeedHead(QByteArrayView line)
{
    const QString text = FromCp1252(line.toByteArray());
    if (text.contains(AnalystWord))
        hasAnalyst_ = true;
    if (channelCount_ == 0)
        channelCount_ = std::min(ChannelRowFields(text), MaxChannels);
    if (IsElectrodeLine(text) || IsTempSensorLine(text))
        channelLines_.push_back(text);
}

bool CsvExporter::EndHead()
{
    if (!hasAnalyst_) {
        Fail(QStringLiteral("%1 is not a measurement file: it has no \"%2\" line")
                 .arg(Native(inPath_), AnalystWord));
        return false;
    }
    if (channelCount_ == 0) {
        Fail(QStringLiteral("%1 is not a measurement file: it has no \"Channel :\" row")
                 .arg(Native(inPath_)));
        return false;
    }
    HeadChannels channels;
    QStringList electrodes; // the electrode row's names, as the head writes them
    for (const QString &text : channelLines_) {
        ApplyHeadLine(text, channelCount_, channels);
        if (IsElectrodeLine(text))
            electrodes = LineFields(text);
    }
    channelLines_.clear();

    const auto inUse = [&](int c) { return channels.Kind[c] != ChannelKind::None; };
    for (int c = 0; c < channelCount_; ++c) {
        if (!inUse(c))
            continue;
        columns_.push_back({ValueKind::MilliVolts, c});
        if (channels.Kind[c] == ChannelKind::PH) {
            columns_.push_back({ValueKind::PH, c});
        } else if (channels.Kind[c] == ChannelKind::Ion) {
            columns_.push_back({ValueKind::Ppm, c});
            columns_.push_back({ValueKind::MolPerLitre, c});
        }
    }
    // Gnumeric takes the separator from the first quoted field it finds, and records begin
    // with their number: a quoted header row tells it the comma. In the semicolon layout the
    // quoted number fields of the records tell it the semicolon, and a quoted header row would
    // tell it the comma, so the header is quoted only where its texts ask for it.
    const bool quoteHeader = layout_ == CsvLayout::Comma;
    QByteArray header = ByteOrderMark;
    const auto addName = [&](const QString &name, bool first = false) {
        if (!first)
            header += separator_;
        header += QuotedField(name.toUtf8(), quoteHeader);
    };
    addName(QStringLiteral("Record"), true);
    addName(QStringLiteral("Time"));
    addName(QStringLiteral("Comment"));
    for (const Column &column : columns_) {
        // Named as the head names the electrode ("Ch1 Ca ppm"), so that two channels of one
        // unit can be told apart.
        QString electrode = column.Channel < electrodes.size()
                                ? electrodes.at(column.Channel).simplified()
                                : QString();
        electrode.replace(QChar(0), QChar(0xFFFD)); // as in the comments: no NUL in the table
        addName(QStringLiteral("Ch%1 ").arg(column.Channel + 1) +
                (electrode.isEmpty() ? QString() : electrode + QLatin1Char(' ')) +
                UnitOf(column.Kind));
    }
    // One column per sensor, fed by the first channel in use that names it.
    for (int sensor = 1; sensor <= TempSensorCount; ++sensor) {
        for (int c = 0; c < channelCount_; ++c) {
            if (inUse(c) && channels.TempSensor[c] == sensor) {
                columns_.push_back({ValueKind::Temperature, c});
                addName(QStringLiteral("Temp%1 %2").arg(sensor).arg(units::DegreeCelsius));
                break;
            }
        }
    }
    out_ += header;
    out_ += RowEnd;
    return true;
}

void CsvExporter::FeedRecord(QByteArrayView line)
{
    switch (gaps_.Take(line)) {
    case RecordGaps::Line::RecordStart:
        commentSeen_ = false;
        valuesSeen_ = false;
        valueSeen_.fill(false);
        time_ = IsoTime(RecordStamp(line));
        comment_.clear();
        return;
    case RecordGaps::Line::RecordEnd:
        WriteRecord();
        return;
    case RecordGaps::Line::Unnumbered: // no record number, so no row
    case RecordGaps::Line::Separator:
        return;
    case RecordGaps::Line::Other:
        break;
    }
    if (!gaps_.InRecord())
        return;
    QByteArrayView comment;
    if (IsCommentLine(line, comment)) {
        // Only the line after the record's first line is its comment; a comment never
        // counts as a value line, whatever unit names it holds.
        if (!commentSeen_ && !valuesSeen_) {
            QByteArray utf8;
            AppendUtf8(utf8, comment);
            comment_ = QuotedField(utf8);
        }
        commentSeen_ = true;
        return;
    }
    const ValueKind kind = KindOfLine(line);
    if (kind == ValueKind::None || valueSeen_[Index(kind)])
        return;
    valuesSeen_ = true;
    valueSeen_[Index(kind)] = true;
    QByteArray &fields = values_[Index(kind)];
    fields.resize(0);
    fields.append(AfterFirstTab(line));
}

ValueKind CsvExporter::KindOfLine(QByteArrayView line)
{
    // Every record repeats the same few labels: decode and test each of them only once.
    const QByteArrayView label = line.first(std::min(line.size(), qsizetype(LabelWidth)));
    for (std::size_t i = 0; i < labelCount_; ++i) {
        if (labels_[i].Bytes == label)
            return labels_[i].Kind;
    }
    const ValueKind kind = ValueLineKind(FromCp1252(label.toByteArray()));
    if (labelCount_ < labels_.size())
        labels_[labelCount_++] = {label.toByteArray(), kind};
    return kind;
}

void CsvExporter::WriteRecord()
{
    ++records_;
    std::array<std::array<QByteArrayView, MaxChannels>, KindCount> cells{};
    for (int k = 0; k < KindCount; ++k) {
        if (valueSeen_[k])
            SplitFields(values_[k], cells[k]);
    }
    out_ += gaps_.Number();
    out_ += separator_;
    out_ += time_;
    out_ += separator_;
    out_ += comment_;
    for (const Column &column : columns_) {
        out_ += separator_;
        const QByteArrayView cell = cells[Index(column.Kind)][column.Channel];
        if (IsNumber(cell))
            AppendNumber(out_, cell, layout_);
    }
    out_ += RowEnd;
}

QStringList CsvExporter::Gaps() const
{
    QStringList gaps;
    if (shrank_) {
        const QString missing = records_ + gaps_.TornCount(true) > 0
                                    ? QStringLiteral("the records after record %1 are missing")
                                          .arg(QString::fromLatin1(gaps_.Number()))
                                    : QStringLiteral("its records are missing");
        gaps << QStringLiteral("the file became shorter while it was read (it ended at byte %1 of "
                               "%2): %3")
                    .arg(reader_.BytesRead())
                    .arg(reader_.Size())
                    .arg(missing);
    }
    // The table has no row for either.
    gaps << gaps_.LeftOutTexts(true);
    return gaps;
}

// The job's output: a CSV file through its sibling, or standard output.
class CsvExportJob::Output : public CsvSink
{
public:
    virtual void Commit() = 0;
};

namespace {

class FileOutput final : public CsvExportJob::Output
{
public:
    explicit FileOutput(const QString &path)
        : file_(path)
    {
    }
    void Write(QByteArrayView bytes) override { file_.Write(bytes); }
    void Commit() override { file_.Commit(); }

private:
    AtomicFileWriter file_;
};

// Standard output, written as it comes (a pipe has no sibling and no rename).
class StreamOutput final : public CsvExportJob::Output
{
public:
    void Write(QByteArrayView bytes) override
    {
        if (!fileops::WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()))
            throw RunError(
                QStringLiteral("Cannot write the standard output: %1").arg(fileops::Reason(errno)));
    }
    void Commit() override {}
};

} // namespace

CsvExportJob::CsvExportJob(const QString &inPath, const QString &outPath, CsvLayout layout)
    : inPath_(inPath)
    , outPath_(outPath)
    , exporter_(inPath, layout)
{
}

CsvExportJob::~CsvExportJob() = default;

bool CsvExportJob::Begin()
{
    begun_ = true;
    if (!exporter_.Open())
        return false;
    if (outPath_ == StandardOutputName) {
        output_ = std::make_unique<StreamOutput>();
        return true;
    }
    const QString in = QFileInfo(inPath_).canonicalFilePath();
    if (!in.isEmpty() && in == QFileInfo(outPath_).canonicalFilePath()) {
        error_ = QStringLiteral("Cannot write %1: it is the measurement file itself")
                     .arg(Native(outPath_));
        return false;
    }
    try {
        output_ = std::make_unique<FileOutput>(outPath_);
    } catch (const RunError &e) {
        error_ = e.Text();
        return false;
    }
    return true;
}

bool CsvExportJob::Step(const QDeadlineTimer &deadline)
{
    if (done_)
        return false;
    if (!begun_ && !Begin()) {
        done_ = true;
        return false;
    }
    try {
        if (exporter_.Step(*output_, deadline))
            return true;
    } catch (const RunError &e) {
        error_ = e.Text();
    }
    done_ = true;
    return false;
}

CsvExportResult CsvExportJob::Finish()
{
    while (Step()) {
    }
    CsvExportResult result;
    result.Error = error_.isEmpty() ? exporter_.Error() : error_;
    if (result.Error.isEmpty() && output_) {
        try {
            output_->Commit();
        } catch (const RunError &e) {
            result.Error = e.Text();
        }
    }
    output_.reset(); // a file output not committed takes its sibling away
    result.Ok = result.Error.isEmpty();
    if (result.Ok) {
        result.Records = exporter_.Records();
        result.Gaps = exporter_.Gaps();
    }
    return result;
}

CsvExportResult ExportCsv(const QString &inPath, const QString &outPath, CsvLayout layout)
{
    return CsvExportJob(inPath, outPath, layout).Finish();
}

} // namespace korvalen::measure
