#include "measurefile/CsvExport.h"

#include "app/common/Cp1252.h"
#include "app/common/Model.h"
#include "app/common/RunError.h"
#include "measurefile/CsvCells.h"
#include "measurefile/DurableFile.h"
#include "measurefile/MeasureHead.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace korvalen::measure {

using namespace csv;

namespace {

constexpr int KindCount = 5;
constexpr int LinesPerDeadlineCheck = 256;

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

CsvExporter::CsvExporter(const QString &inPath)
    : inPath_(inPath)
    , reader_(inPath)
{
}

qint64 CsvExporter::BytesRead() const
{
    return reader_.BytesRead();
}

qint64 CsvExporter::Size() const
{
    return reader_.Size();
}

void CsvExporter::Fail(const QString &error)
{
    if (error_.isEmpty())
        error_ = error;
    phase_ = Phase::Done;
}

bool CsvExporter::Step(const QDeadlineTimer &deadline)
{
    if (phase_ == Phase::Start) {
        if (!reader_.Open()) {
            Fail(QStringLiteral("Cannot read %1: %2").arg(Native(inPath_), reader_.Error()));
            return false;
        }
        phase_ = Phase::Head;
    }
    QByteArrayView line;
    int sinceCheck = 0;
    while (phase_ != Phase::Done) {
        if (++sinceCheck == LinesPerDeadlineCheck) {
            sinceCheck = 0;
            if (deadline.hasExpired())
                return true;
        }
        if (!reader_.Next(line)) {
            if (reader_.Paused())
                continue; // inside a line without an end
            if (!reader_.Error().isEmpty()) {
                Fail(QStringLiteral("Cannot read %1: %2").arg(Native(inPath_), reader_.Error()));
                return false;
            }
            // A file that ends inside its head still has a table: the header row alone.
            if (phase_ == Phase::Head && !EndHead())
                return false;
            if (inRecord_)
                WriteRecord();
            phase_ = Phase::Done;
            return false;
        }
        Feed(line);
    }
    return false;
}

void CsvExporter::Feed(QByteArrayView line)
{
    if (phase_ == Phase::Head) {
        if (!IsRecordLine(line)) {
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
    for (const QString &text : channelLines_)
        ApplyHeadLine(text, channelCount_, channels);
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
    QByteArray header = "Record,Time,Comment";
    for (const Column &column : columns_)
        header +=
            ',' +
            QStringLiteral("Ch%1 %2").arg(column.Channel + 1).arg(UnitOf(column.Kind)).toUtf8();
    // One column per sensor, fed by the first channel in use that names it.
    for (int sensor = 1; sensor <= TempSensorCount; ++sensor) {
        for (int c = 0; c < channelCount_; ++c) {
            if (inUse(c) && channels.TempSensor[c] == sensor) {
                columns_.push_back({ValueKind::Temperature, c});
                header +=
                    ',' +
                    QStringLiteral("Temp%1 %2").arg(sensor).arg(units::DegreeCelsius).toUtf8();
                break;
            }
        }
    }
    out_ = ByteOrderMark + header + RowEnd;
    return true;
}

void CsvExporter::FeedRecord(QByteArrayView line)
{
    if (IsRecordLine(line)) {
        if (inRecord_)
            WriteRecord(); // its separator is missing: the new record ends it
        inRecord_ = true;
        commentSeen_ = false;
        valuesSeen_ = false;
        valueSeen_.fill(false);
        number_ = RecordDigits(line).toByteArray();
        time_ = IsoTime(RecordStamp(line));
        comment_.clear();
        return;
    }
    if (!inRecord_)
        return;
    if (IsSeparator(line)) {
        WriteRecord();
        return;
    }
    QByteArrayView comment;
    if (IsCommentLine(line, comment)) {
        // Only the line after the record's first line is its comment; a comment never
        // counts as a value line, whatever unit names it holds.
        if (!commentSeen_ && !valuesSeen_)
            comment_ = QuotedField(FromCp1252(comment.toByteArray()).toUtf8());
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
    inRecord_ = false;
    ++records_;
    std::array<std::array<QByteArrayView, MaxChannels>, KindCount> cells{};
    for (int k = 0; k < KindCount; ++k) {
        if (valueSeen_[k])
            SplitFields(values_[k], cells[k]);
    }
    out_ += number_;
    out_ += ',';
    out_ += time_;
    out_ += ',';
    out_ += comment_;
    for (const Column &column : columns_) {
        out_ += ',';
        const QByteArrayView cell = cells[Index(column.Kind)][column.Channel];
        if (IsNumber(cell))
            out_ += cell;
    }
    out_ += RowEnd;
}

CsvTable CsvExporter::TakeTable()
{
    while (Step()) {
    }
    CsvTable table;
    table.InPath = inPath_;
    table.Error = error_;
    if (error_.isEmpty()) {
        table.Bytes = std::move(out_);
        table.Records = records_;
    }
    out_.clear();
    return table;
}

CsvExportResult WriteCsvTable(const CsvTable &table, const QString &outPath)
{
    CsvExportResult result;
    result.Error = table.Error;
    if (result.Error.isEmpty()) {
        const QString in = QFileInfo(table.InPath).canonicalFilePath();
        if (!in.isEmpty() && in == QFileInfo(outPath).canonicalFilePath())
            result.Error = QStringLiteral("Cannot write %1: it is the measurement file itself")
                               .arg(Native(outPath));
    }
    if (result.Error.isEmpty()) {
        try {
            WriteAtomically(outPath, table.Bytes);
        } catch (const RunError &e) {
            result.Error = e.Text();
        }
    }
    result.Ok = result.Error.isEmpty();
    result.Records = result.Ok ? table.Records : 0;
    return result;
}

CsvExportResult ExportCsv(const QString &inPath, const QString &outPath)
{
    CsvExporter exporter(inPath);
    return WriteCsvTable(exporter.TakeTable(), outPath);
}

} // namespace korvalen::measure
