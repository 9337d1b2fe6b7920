/*
 * Sends recordings and records to PostgreSQL as column arrays. SendRows drives a Batch, which runs
 * the statements on one connection and keeps the error and the count of added records. When there
 * are recordings, they go in before the records, between BEGIN and COMMIT. RecordParams turns rows
 * into one ArrayText per column, in the order in which RecordsSql numbers its parameters, so the
 * two must be changed together.
 */
#include "store/RowSender.h"

#include <array>
#include <charconv>

namespace korvalen::store {

namespace {

// Follows the first index of RecordRow::Values; another order would put one quantity's values in
// another's columns.
constexpr const char *QuantityColumns[Quantities] = {"mv", "ph", "ppm", "mol_l", "temp"};

// Builds names and parameters in step: after four fixed columns, mv_1 is $5, mv_8 is $12, ph_1 is
// $13 and temp_8 is $44. `SELECT *` matches the column list by position alone.
QByteArray RecordsSql()
{
    QByteArray columns = "recording, record, recorded_at, comment";
    QByteArray arrays = "$1::uuid[], $2::integer[], $3::timestamptz[], $4::text[]";
    int param = 5;
    for (const char *quantity : QuantityColumns) {
        for (int c = 1; c <= StoreChannels; ++c, ++param) {
            columns += ", " + QByteArray(quantity) + '_' + QByteArray::number(c);
            arrays += ", $" + QByteArray::number(param) + "::float8[]";
        }
    }
    return "INSERT INTO records (" + columns + ") SELECT * FROM unnest(" + arrays +
           ") ON CONFLICT DO NOTHING";
}

constexpr const char *RecordingSql =
    "INSERT INTO recordings (id, host, user_name, file_path, project, analyst, head_created, "
    "channel_count) VALUES ($1::uuid, $2, $3, $4, $5, $6, $7::timestamptz, $8::smallint) "
    "ON CONFLICT DO NOTHING";

// $1 is a single value, repeated for each channel row that unnest() gives.
constexpr const char *ChannelsSql =
    "INSERT INTO recording_channels (recording, channel, electrode, serial_number, reference, "
    "reference_serial, sensor, kind) SELECT $1::uuid, * FROM unnest($2::smallint[], $3::text[], "
    "$4::text[], $5::text[], $6::text[], $7::smallint[], $8::text[]) ON CONFLICT DO NOTHING";

const char *KindName(ChannelKind kind)
{
    switch (kind) {
    case ChannelKind::Redox:
        return "redox";
    case ChannelKind::PH:
        return "ph";
    case ChannelKind::Ion:
        return "ion";
    case ChannelKind::None:
        return "none";
    }
    return "none";
}

QByteArray IdText(const QUuid &id)
{
    return id.toByteArray(QUuid::WithoutBraces);
}

// An empty string does not cast to timestamptz, so an unreadable stamp becomes a null QByteArray.
QByteArray NullIfEmpty(const QByteArray &text)
{
    return text.isEmpty() ? QByteArray() : text;
}

// Runs the statements of one SendRows call. After a false inside a transaction the caller must
// stop, as PostgreSQL refuses further statements until ROLLBACK.
class Batch
{
public:
    Batch(PgConnection &connection, int timeoutMs, const Waker *stop)
        : connection_(connection)
        , timeoutMs_(timeoutMs)
        , stop_(stop)
    {
    }

    bool Exec(const char *sql, std::span<const QByteArray> params = {}, qint64 *affected = nullptr)
    {
        PgResult r = connection_.Exec(sql, params, timeoutMs_, stop_);
        if (!r.Ok) {
            result.Error = r.Error;
            result.SqlState = r.SqlState;
            result.Broken = r.Broken;
            return false;
        }
        if (affected)
            *affected = r.Affected;
        return true;
    }

    bool Recording(const RecordingRow &row)
    {
        const std::array<QByteArray, 8> params = {IdText(row.Id),
                                                  row.Host.toUtf8(),
                                                  row.User.toUtf8(),
                                                  row.FilePath.toUtf8(),
                                                  row.Project.toUtf8(),
                                                  row.Analyst.toUtf8(),
                                                  NullIfEmpty(row.HeadCreated),
                                                  QByteArray::number(row.ChannelCount)};
        if (!Exec(RecordingSql, params))
            return false;
        // The seven arrays become $2 to $8. Each gets one element per channel, so they stay
        // equally long; channels count from 1 in the database.
        std::array<ArrayText, 7> arrays;
        for (int c = 0; c < row.ChannelCount; ++c) {
            const ChannelRow &ch = row.Channels[c];
            arrays[0].AddPlain(QByteArray::number(c + 1));
            arrays[1].AddQuoted(ch.Electrode.toUtf8());
            arrays[2].AddQuoted(ch.Serial.toUtf8());
            arrays[3].AddQuoted(ch.Reference.toUtf8());
            arrays[4].AddQuoted(ch.ReferenceSerial.toUtf8());
            if (ch.Sensor >= 1 && ch.Sensor <= 4)
                arrays[5].AddPlain(QByteArray::number(ch.Sensor));
            else
                arrays[5].AddNull();
            arrays[6].AddPlain(KindName(ch.Kind));
        }
        std::array<QByteArray, 8> channelParams;
        channelParams[0] = IdText(row.Id);
        for (int i = 0; i < 7; ++i)
            channelParams[i + 1] = arrays[i].Take();
        return Exec(ChannelsSql, channelParams);
    }

    bool Records(std::span<const RecordRow> rows)
    {
        const std::vector<QByteArray> params = RecordParams(rows);
        return Exec(RecordsInsertSql(), params, &result.RecordsAdded);
    }

    SendResult result;

private:
    PgConnection &connection_;
    int timeoutMs_;
    const Waker *stop_;
};

} // namespace

const char *RecordsInsertSql()
{
    static const QByteArray sql = RecordsSql();
    return sql.constData();
}

// Turns rows into columns: each record adds exactly one element to every array, NULL where it has
// no value, because unnest() pairs the arrays by position.
std::vector<QByteArray> RecordParams(std::span<const RecordRow> rows)
{
    std::array<ArrayText, RecordParamCount> arrays;
    char number[32];
    QUuid lastId;
    QByteArray idText;
    for (const RecordRow &row : rows) {
        // The id's text is made again only when the recording changes. The empty check covers a
        // first row whose id equals the default lastId.
        if (row.Recording != lastId || idText.isEmpty()) {
            lastId = row.Recording;
            idText = IdText(lastId);
        }
        arrays[0].AddPlain(idText);
        arrays[1].AddPlain(QByteArray::number(row.Number));
        if (row.Time.isEmpty())
            arrays[2].AddNull();
        else
            arrays[2].AddPlain(row.Time);
        arrays[3].AddQuoted(row.Comment.toUtf8());
        // Arrays 0 to 3 hold the fixed columns. The third channel's pH is Values[1][2], so it goes
        // to array 4 + 8 + 2 = 14, bound to $15, which RecordsSql names ph_3.
        int i = 4;
        for (const auto &quantity : row.Values) {
            for (const std::optional<double> &value : quantity) {
                if (!value) {
                    arrays[i++].AddNull();
                    continue;
                }
                // Without a precision, to_chars writes the shortest text that reads back as the
                // same double, which fits in 32 bytes.
                const auto end = std::to_chars(number, number + sizeof number, *value).ptr;
                arrays[i++].AddPlain(QByteArrayView(number, end - number));
            }
        }
    }
    std::vector<QByteArray> params(RecordParamCount);
    for (int i = 0; i < RecordParamCount; ++i)
        params[i] = arrays[i].Take();
    return params;
}

// Inside quotes a comma, a brace or the word NULL is plain text; only quote and backslash need
// escaping. Going byte by byte suits UTF-8, whose multi-byte characters contain no ASCII bytes.
void ArrayText::AddQuoted(QByteArrayView text)
{
    if (!first_)
        text_ += ',';
    first_ = false;
    text_ += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            text_ += '\\';
        text_ += c;
    }
    text_ += '"';
}

void ArrayText::AddPlain(QByteArrayView text)
{
    if (!first_)
        text_ += ',';
    first_ = false;
    text_ += text;
}

void ArrayText::AddNull()
{
    // Unquoted, this is the array syntax's null; in quotes it would be a four-letter text.
    AddPlain("NULL");
}

QByteArray ArrayText::Take()
{
    QByteArray text = std::move(text_);
    text += '}';
    text_ = "{";
    first_ = true;
    return text;
}

SendResult SendRows(PgConnection &connection, std::span<const RecordingRow> recordings,
                    std::span<const RecordRow> records, int timeoutMs, const Waker *stop)
{
    Batch batch(connection, timeoutMs, stop);
    if (recordings.empty()) {
        batch.result.Ok = records.empty() || batch.Records(records);
        if (!batch.result.Ok)
            batch.result.RecordsAdded = 0;
        return batch.result;
    }
    bool ok = batch.Exec("BEGIN");
    for (const RecordingRow &row : recordings) {
        if (!ok)
            break;
        ok = batch.Recording(row);
    }
    if (ok && !records.empty())
        ok = batch.Records(records);
    if (ok)
        ok = batch.Exec("COMMIT");
    if (!ok && connection.IsOpen()) {
        // Kept aside because a failing ROLLBACK would overwrite the error that ended the batch.
        const SendResult failed = batch.result;
        batch.Exec("ROLLBACK");
        batch.result = failed;
    }
    batch.result.Ok = ok;
    // The count is set before COMMIT, so it is taken back when the batch fails there.
    if (!ok)
        batch.result.RecordsAdded = 0;
    return batch.result;
}

} // namespace korvalen::store
