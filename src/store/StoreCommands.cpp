/*
 * Runs the store's administrator commands: a connection check, and an import that streams
 * measurement files to PostgreSQL in batches. Both go through Prepare first, which connects and
 * upgrades the schema. An import gathers head lines until the first record line, then sends the
 * recording row and after it batches of records, spread in turn over the open connections. A
 * batch's answer is collected when its connection's turn comes again or the import ends. Errors
 * come back as text in ImportResult, and StoreImport redacts them before printing.
 */
#include "store/StoreCommands.h"

#include "measurefile/LineReader.h"
#include "measurefile/MeasureFormat.h"
#include "store/RecordRows.h"
#include "store/RowSender.h"
#include "store/Schema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace korvalen::store {

namespace {

constexpr int ConnectTimeoutMs = 15000;
// A whole batch of a large file: generous, the server may be busy.
constexpr int CommandTimeoutMs = 300000;
// Ends the head, whether its number reads or not: a record must not pass for a head line.
constexpr QByteArrayView RecordPrefix("Record ");

void PrintLine(std::FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
    std::fflush(to);
}

void Fail(std::FILE *err, const QString &text)
{
    PrintLine(err, QStringLiteral("korvalen: ") + text);
}

// Connects and brings the schema up to date; false with the reason told on `err`.
bool Prepare(const StoreConfig &config, PgConnection &connection, SchemaResult &schema,
             std::FILE *err)
{
    // NoStoreText already begins with "korvalen: ", so it goes through PrintLine; Fail would put
    // the prefix there twice.
    if (!config.Present()) {
        PrintLine(err, NoStoreText());
        return false;
    }
    if (!config.Usable()) {
        Fail(err, config.Error);
        return false;
    }
    const QString where = DescribeConnInfo(config.ConnInfo);
    if (!connection.Open(config.ConnInfo, ConnectTimeoutMs)) {
        Fail(err, QStringLiteral("store at %1: %2")
                      .arg(where, Redacted(connection.Error(), config.ConnInfo)));
        return false;
    }
    schema = UpgradeSchema(connection, CommandTimeoutMs);
    if (!schema.Ok) {
        Fail(err, QStringLiteral("store at %1: the schema cannot be set up: %2")
                      .arg(where, Redacted(schema.Error, config.ConnInfo)));
        return false;
    }
    return true;
}

// The name of the effective user from the password database, which works even where USER is unset,
// as it may be under cron; USER serves only when the lookup gives no entry. getpwuid returns
// static storage, so the name is copied at once.
QString LoginName()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

QString NoStoreText()
{
    return QStringLiteral("korvalen: no store is set up: neither %1 nor %2 exists")
        .arg(SystemConfigPath(), UserConfigPath());
}

int StoreCheck(const StoreConfig &config, std::FILE *out, std::FILE *err)
{
    PgConnection connection;
    SchemaResult schema;
    if (!Prepare(config, connection, schema, err))
        return 1;
    PrintLine(out, QStringLiteral("Store: PostgreSQL %1 at %2, schema version %3")
                       .arg(connection.ServerVersion(), DescribeConnInfo(config.ConnInfo))
                       .arg(schema.Version));
    return 0;
}

ImportResult ImportFile(PgConnection &connection, const QString &path, const QString &host,
                        const QString &user, int batchRecords,
                        const std::function<void(int)> &progress)
{
    // A single lane: the next batch is still read while the server inserts the last one, but it is
    // sent only after that one's answer.
    PgConnection *const one[] = {&connection};
    return ImportFile(one, path, host, user, batchRecords, progress);
}

ImportResult ImportFile(std::span<PgConnection *const> connections, const QString &path,
                        const QString &host, const QString &user, int batchRecords,
                        const std::function<void(int)> &progress)
{
    ImportResult result;
    const QString name = QDir::toNativeSeparators(path);
    measure::LineReader reader(path);
    if (!reader.Open()) {
        result.Error = QStringLiteral("Cannot read %1: %2").arg(name, reader.Error());
        return result;
    }
    HeadReader head;
    RecordingRow recording;
    std::unique_ptr<WholeRecords> assembler;
    std::vector<RecordRow> rows;
    rows.reserve(batchRecords + 1);
    bool recordingSent = false;
    // Each connection has a batch under way while the next one is read; the server takes them
    // side by side.
    struct Lane
    {
        PgConnection *Connection;
        bool InFlight = false;
        QDeadlineTimer Deadline;
    };
    std::vector<Lane> lanes;
    for (PgConnection *c : connections)
        lanes.push_back({c, false, QDeadlineTimer()});
    size_t next = 0;
    int lastPercent = -1;

    const auto collect = [&](Lane &lane) {
        if (!lane.InFlight)
            return true;
        // Cleared before the wait, so that `settle` does not collect the same batch a second time
        // when this one fails.
        lane.InFlight = false;
        const PgResult done = lane.Connection->Collect(lane.Deadline);
        if (!done.Ok) {
            result.Error = QStringLiteral("%1: the store refused it: %2").arg(name, done.Error);
            return false;
        }
        result.Added += done.Affected;
        return true;
    };
    const auto collectAll = [&]() {
        bool ok = true;
        // `collect` stands on the left of &&, so that each lane is waited for even after another
        // has failed.
        for (Lane &lane : lanes)
            ok = collect(lane) && ok;
        return ok;
    };
    const auto send = [&]() {
        if (!recordingSent) {
            // The recording first and on its own, so that every batch after it, on whichever
            // connection, has its home.
            const SendResult sent =
                SendRows(*lanes.front().Connection, {&recording, 1}, {}, CommandTimeoutMs);
            if (!sent.Ok) {
                result.Error = QStringLiteral("%1: the store refused it: %2").arg(name, sent.Error);
                return false;
            }
            recordingSent = true;
        }
        // Nothing left over is no error: a file with a head and no records ends here, with its
        // recording row stored.
        if (rows.empty())
            return true;
        const std::vector<QByteArray> params = RecordParams(rows);
        // Counted when handed over, not when inserted: for a file the server already holds,
        // Records is the full count and Added stays 0.
        result.Records += static_cast<qint64>(rows.size());
        rows.clear();
        // Lanes take turns: of three batches on two lanes, the first and third go over lane 0 and
        // the second over lane 1, so the third waits for the first one's answer.
        Lane &lane = lanes[next++ % lanes.size()];
        if (!collect(lane))
            return false;
        // The clock starts with the send and runs on while the next batch is read, so the later
        // Collect gets what is left of it.
        lane.Deadline = QDeadlineTimer(CommandTimeoutMs);
        PgResult failure;
        if (!lane.Connection->Send(RecordsInsertSql(), params, lane.Deadline, nullptr, failure)) {
            result.Error = QStringLiteral("%1: the store refused it: %2").arg(name, failure.Error);
            return false;
        }
        lane.InFlight = true;
        if (progress && reader.Size() > 0) {
            // With 730 of 1000 bytes read this gives 73, and a second 73 is not told. 100 is held
            // back until the last answers are in, as the file is read to its end before the server
            // has confirmed it.
            const int percent = static_cast<int>(reader.BytesRead() * 100 / reader.Size());
            if (percent != lastPercent && percent < 100)
                progress(lastPercent = percent);
        }
        return true;
    };
    // Batches still under way when the reading fails are waited for: the connections serve
    // the next file.
    const auto settle = qScopeGuard([&] {
        for (Lane &lane : lanes) {
            if (lane.InFlight)
                lane.Connection->Collect(lane.Deadline);
        }
    });
    const auto startRecords = [&]() {
        QString error;
        if (!head.Finish(recording, error)) {
            result.Error = QStringLiteral("%1 is not a measurement file: %2").arg(name, error);
            return false;
        }
        recording.Id = RecordingId(head.Bytes(), path);
        recording.Host = host;
        recording.User = user;
        recording.FilePath = QFileInfo(path).absoluteFilePath();
        assembler = std::make_unique<WholeRecords>(recording.Id);
        return true;
    };

    QByteArrayView line;
    while (reader.Next(line)) {
        if (!assembler) {
            if (!line.startsWith(RecordPrefix)) {
                head.Feed(line);
                continue;
            }
            // The line that ends the head is itself the first record line, so it goes on to the
            // assembler below.
            if (!startRecords())
                return result;
        }
        assembler->Feed(line, rows);
        if (static_cast<int>(rows.size()) >= batchRecords && !send())
            return result;
    }
    // Next also returns false on a read error; without this check a file cut short by one would
    // pass for complete.
    if (!reader.Error().isEmpty()) {
        result.Error = QStringLiteral("Cannot read %1: %2").arg(name, reader.Error());
        return result;
    }
    // A file that ended within its head still needs its recording row; this also makes the
    // assembler that Gaps is read from.
    if (!assembler && !startRecords())
        return result;
    if (!send() || !collectAll())
        return result;
    result.Gaps = assembler->Gaps();
    if (progress)
        progress(100);
    result.Ok = true;
    return result;
}

// A failure outweighs gaps, and neither is taken back by a later good file: gaps, then a failure,
// then a whole file give 3, 1, 1.
int ImportExitCode(int code, const ImportResult &file)
{
    if (!file.Ok)
        return 1;
    return code == 0 && !file.Gaps.isEmpty() ? 3 : code;
}

int StoreImport(const StoreConfig &config, const QStringList &files, std::FILE *out, std::FILE *err)
{
    PgConnection connection;
    SchemaResult schema;
    if (!Prepare(config, connection, schema, err))
        return 1;
    // A second connection lets the server insert two batches at once; without it, one does.
    PgConnection second;
    second.Open(config.ConnInfo, ConnectTimeoutMs);
    const QString host = QSysInfo::machineHostName();
    const QString user = LoginName();
    const bool terminal = isatty(fileno(err));
    int code = 0;
    for (const QString &file : files) {
        const QString name = QDir::toNativeSeparators(file);
        int tenth = -1;
        const auto progress = [&](int percent) {
            // A terminal sees one line that counts up; a log gets a line per tenth.
            if (terminal) {
                std::fprintf(err, "\r%s: %d%%", name.toLocal8Bit().constData(), percent);
            } else if (percent / 10 != tenth) {
                tenth = percent / 10;
                std::fprintf(err, "%s: %d%%\n", name.toLocal8Bit().constData(), percent);
            }
            std::fflush(err);
        };
        std::vector<PgConnection *> connections = {&connection};
        if (second.IsOpen())
            connections.push_back(&second);
        const ImportResult result = ImportFile(connections, file, host, user, 5000, progress);
        // Back to the line's start and erase it, so that the counter leaves no rest under the next
        // message.
        if (terminal)
            std::fputs("\r\033[K", err);
        code = ImportExitCode(code, result);
        if (!result.Ok) {
            Fail(err, Redacted(result.Error, config.ConnInfo));
            // The failure may have cost the connection. It is opened again for the files that
            // follow, not to retry this one; where that fails too, the rest are not tried.
            if (!connection.IsOpen() && !Prepare(config, connection, schema, err))
                return 1;
            continue;
        }
        PrintLine(out, QStringLiteral("%1: %2 records, %3 new")
                           .arg(name)
                           .arg(result.Records)
                           .arg(result.Added));
        // As --export-csv tells what its table lacks.
        for (const QString &gap : result.Gaps)
            Fail(err, name + QStringLiteral(": ") + gap);
    }
    return code;
}

} // namespace korvalen::store
