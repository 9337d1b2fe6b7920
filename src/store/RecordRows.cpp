/*
 * Turns the text of a measurement file into store rows. ParseHead feeds the lines before the first
 * record line to a HeadReader, whose Finish fills the title and channel fields. A RecordAssembler
 * opens a row at a record line, fills it line by line and pushes it to the caller's vector when
 * the record ends. WholeRecords sits in front of it and passes on only the lines that RecordGaps
 * places in a record. RecordingId derives the key that ties records to their recording.
 */
#include "store/RecordRows.h"

#include "common/Cp1252.h"
#include "common/Model.h"
#include "measurefile/CsvCells.h"
#include "measurefile/MeasureFormat.h"

#include <QDateTime>
#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace korvalen::store {

using namespace measure;

namespace {

// Names recordings: RecordingId is a name-based (version 5) UUID in this space.
const QUuid RecordingSpace(QStringLiteral("{6b1c7e0a-3f55-4c1e-9a8d-2b7f4e9d0c31}"));

QString TextOf(QByteArrayView bytes)
{
    QString text = FromCp1252(bytes.toByteArray());
    // The server's text cannot hold NUL.
    text.remove(QChar(0));
    return text;
}

bool LabelHas(const QString &line, QLatin1String label)
{
    // Looks at the label column alone, so the same words in a channel's field do not match.
    return QStringView(line).left(LabelWidth).contains(label);
}

QString FieldAt(const QStringList &fields, int i)
{
    return i < fields.size() ? fields.at(i) : QString();
}

} // namespace

std::optional<double> CellValue(QByteArrayView cell)
{
    if (!csv::IsNumber(cell))
        return std::nullopt;
    // from_chars takes no leading plus, so "+1.5" goes in as "1.5".
    if (cell.startsWith('+'))
        cell = cell.sliced(1);
    double value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    // The whole cell must be used up, and a number outside double's range counts as no value.
    if (error != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QByteArray StampInstant(QByteArrayView stamp)
{
    const QByteArray local = csv::IsoTime(csv::Trimmed(stamp));
    if (local.isEmpty())
        return {};
    // "yyyy-mm-ddThh:mm:ss"; the zone's offset is looked up once per local hour, since the
    // zone's rules change on the hour.
    const auto digits = [&](int at, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n = n * 10 + (local[at + i] - '0');
        return n;
    };
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
    thread_local QDate cachedDate;
    thread_local int cachedHour = -1;
    thread_local int cachedOffset = 0;
    if (date != cachedDate || time.hour() != cachedHour) {
        cachedDate = date;
        cachedHour = time.hour();
        cachedOffset = QDateTime(date, time).offsetFromUtc();
    }
    // 2440588 is the Julian day of 1970-01-01, so this counts UTC seconds from there. With an
    // offset of 7200, local 1970-01-01 01:00:00 gives 3600 - 7200 = -3600.
    const qint64 seconds =
        (date.toJulianDay() - 2440588) * 86400 + time.msecsSinceStartOfDay() / 1000 - cachedOffset;
    // Rounds down before 1970 too, where plain division would round towards zero: -3600 gives
    // (-3600 - 86399) / 86400 = -1, hence 1969-12-31, and ofDay becomes 82800, that is 23:00:00.
    const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const QDate utcDate = QDate::fromJulianDay(days + 2440588);
    const int ofDay = static_cast<int>(seconds - days * 86400);
    char text[21];
    // Writes exactly `count` digits from the right, padded with zeros: 7 in two places gives "07".
    const auto put = [&](int at, int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, utcDate.year(), 4);
    text[4] = '-';
    put(5, utcDate.month(), 2);
    text[7] = '-';
    put(8, utcDate.day(), 2);
    text[10] = 'T';
    put(11, ofDay / 3600, 2);
    text[13] = ':';
    put(14, ofDay / 60 % 60, 2);
    text[16] = ':';
    put(17, ofDay % 60, 2);
    text[19] = 'Z';
    return QByteArray(text, 20);
}

void HeadReader::Feed(QByteArrayView line)
{
    // RecordingId hashes these bytes, so joining them differently would give known recordings new
    // ids.
    bytes_.append(line);
    bytes_.append("\r\n");
    lines_.push_back(FromCp1252(line.toByteArray()));
}

// Title and channel row are each taken at their first match. Label lines count only after the
// channel row, whose field count says how many channels to fill. On failure `row` may already hold
// the title's fields.
bool HeadReader::Finish(RecordingRow &row, QString &error) const
{
    bool titled = false;
    int channelCount = 0;
    HeadChannels channels;
    for (const QString &line : lines_) {
        TitleLine title;
        if (!titled && ParseTitleLine(line, title)) {
            titled = true;
            row.Project = title.ProjectName;
            row.Analyst = title.Analyst;
            row.HeadCreated = StampInstant(title.Created.toLatin1());
            continue;
        }
        if (channelCount == 0) {
            // Capped because row.Channels has StoreChannels entries: a row of 10 fields gives 8
            // channels.
            channelCount = std::min(ChannelRowFields(line), StoreChannels);
            if (channelCount > 0)
                continue;
        }
        if (channelCount == 0)
            continue;
        const QStringList fields = LineFields(line);
        const auto each = [&](auto set) {
            for (int c = 0; c < channelCount; ++c)
                set(row.Channels[c], FieldAt(fields, c));
        };
        if (ApplyHeadLine(line, channelCount, channels)) {
            if (IsElectrodeLine(line))
                each([](ChannelRow &ch, const QString &f) { ch.Electrode = f; });
        } else if (LabelHas(line, QLatin1String("Serial No."))) {
            each([](ChannelRow &ch, const QString &f) { ch.Serial = f; });
        } else if (LabelHas(line, QLatin1String("Ref. Type"))) {
            each([](ChannelRow &ch, const QString &f) { ch.Reference = f; });
        } else if (LabelHas(line, QLatin1String("Ref. S/N"))) {
            each([](ChannelRow &ch, const QString &f) { ch.ReferenceSerial = f; });
        }
    }
    if (!titled) {
        error = QStringLiteral("it has no \"%1\" line").arg(AnalystWord);
        return false;
    }
    if (channelCount == 0) {
        error = QStringLiteral("it has no \"Channel :\" row");
        return false;
    }
    row.ChannelCount = channelCount;
    for (int c = 0; c < channelCount; ++c) {
        row.Channels[c].Kind = channels.Kind[c];
        row.Channels[c].Sensor = channels.TempSensor[c];
    }
    return true;
}

void RecordAssembler::Feed(QByteArrayView line, std::vector<RecordRow> &out)
{
    if (IsRecordLine(line)) {
        if (inRecord_)
            Complete(out); // its separator is missing: the new record ends it
        inRecord_ = true;
        commentSeen_ = false;
        valuesSeen_ = false;
        quantitySeen_.fill(false);
        // Starts from a blank row, because Drop only clears the flag and leaves the forgotten
        // record's values behind.
        row_ = RecordRow();
        row_.Recording = recording_;
        row_.Number = static_cast<int>(RecordNumberOf(line));
        row_.Time = StampInstant(csv::RecordStamp(line));
        return;
    }
    if (!inRecord_)
        return;
    if (IsSeparator(line)) {
        Complete(out);
        return;
    }
    QByteArrayView comment;
    if (csv::IsCommentLine(line, comment)) {
        // Only the line after the record's first line is its comment; a comment never counts
        // as a value line, whatever unit names it holds.
        if (!commentSeen_ && !valuesSeen_)
            row_.Comment = TextOf(comment);
        commentSeen_ = true;
        return;
    }
    const ValueKind kind = KindOf(line);
    // None must leave before the kind serves as an index. It does not set valuesSeen_ either, so a
    // comment after such a line is still taken.
    if (kind == ValueKind::None)
        return;
    const int q = static_cast<int>(kind);
    // The first line of a quantity stands; a repeated one is ignored.
    if (quantitySeen_[q])
        return;
    valuesSeen_ = true;
    quantitySeen_[q] = true;
    std::array<QByteArrayView, StoreChannels> cells{};
    csv::SplitFields(csv::AfterFirstTab(line), cells);
    for (int c = 0; c < StoreChannels; ++c)
        row_.Values[q][c] = CellValue(cells[c]);
}

ValueKind RecordAssembler::KindOf(QByteArrayView line)
{
    const QByteArrayView label = line.first(std::min(line.size(), qsizetype(LabelWidth)));
    for (const KnownLabel &known : labels_) {
        if (known.Bytes == label)
            return known.Kind;
    }
    const ValueKind kind = ValueLineKind(FromCp1252(label.toByteArray()));
    // The cap keeps the search short when a file holds many different labels. Later ones are still
    // recognised, but decoded each time.
    if (labels_.size() < 16)
        labels_.push_back({label.toByteArray(), kind});
    return kind;
}

void RecordAssembler::Finish(std::vector<RecordRow> &out)
{
    if (inRecord_)
        Complete(out);
}

void RecordAssembler::Complete(std::vector<RecordRow> &out)
{
    inRecord_ = false;
    out.push_back(std::move(row_));
    row_ = RecordRow();
}

void WholeRecords::Feed(QByteArrayView line, std::vector<RecordRow> &out)
{
    // Read before Take, which moves the tracker on to the state after this line.
    const bool open = gaps_.InRecord();
    switch (gaps_.Take(line)) {
    case RecordGaps::Line::RecordStart:
    case RecordGaps::Line::Unnumbered:
        // Must happen before the new record line reaches the assembler, which would otherwise
        // complete the torn record and push it.
        if (open)
            assembler_.Drop(); // torn: its end line is missing
        break;
    case RecordGaps::Line::RecordEnd:
        assembler_.Feed(line, out);
        return;
    case RecordGaps::Line::Separator:
    case RecordGaps::Line::Other:
        break;
    }
    // The assembler sees a record's lines only, so that it takes the same records.
    if (gaps_.InRecord())
        assembler_.Feed(line, out);
}

bool ParseHead(QByteArrayView head, RecordingRow &row, QString &error)
{
    HeadReader reader;
    for (const QByteArrayView line : LinesOf(head)) {
        if (IsRecordLine(line))
            break;
        reader.Feed(line);
    }
    return reader.Finish(row, error);
}

std::optional<RecordRow> ParseRecordBlock(QByteArrayView block, QUuid recording)
{
    RecordAssembler assembler(recording);
    std::vector<RecordRow> rows;
    for (const QByteArrayView line : LinesOf(block))
        assembler.Feed(line, rows);
    // Lets a block without a closing separator still give its record. Of several records only the
    // first is returned.
    assembler.Finish(rows);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

QUuid RecordingId(const QByteArray &headBytes, const QString &fileName)
{
    // The name goes in without its folder, so a moved file keeps its id and a renamed one gets
    // another.
    return QUuid::createUuidV5(RecordingSpace,
                               headBytes + '\n' + QFileInfo(fileName).fileName().toUtf8());
}

} // namespace korvalen::store
