#include "store/StoreCommands.h"

#include "measurefile/LineReader.h"
#include "measurefile/MeasureFormat.h"
#include "store/RecordRows.h"
#include "store/RowSender.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace korvalen::store {

namespace {

constexpr int ConnectTimeoutMs = 15000;
// A whole batch of a large file: generous, the server may be busy.
constexpr int CommandTimeoutMs = 300000;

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
    ImportResult result;
    const QString name = QDir::toNativeSeparators(path);
    measure::LineReader reader(path);
    if (!reader.Open()) {
        result.Error = QStringLiteral("Cannot read %1: %2").arg(name, reader.Error());
        return result;
    }
    HeadReader head;
    RecordingRow recording;
    std::unique_ptr<RecordAssembler> assembler;
    std::vector<RecordRow> rows;
    rows.reserve(batchRecords + 1);
    bool recordingSent = false;
    int lastPercent = -1;

    const auto send = [&]() {
        const std::span<const RecordingRow> recordings(&recording, recordingSent ? 0 : 1);
        const SendResult sent = SendRows(connection, recordings, rows, CommandTimeoutMs);
        if (!sent.Ok) {
            result.Error = QStringLiteral("%1: the store refused it: %2").arg(name, sent.Error);
            return false;
        }
        recordingSent = true;
        result.Records += static_cast<qint64>(rows.size());
        result.Added += sent.RecordsAdded;
        rows.clear();
        if (progress && reader.Size() > 0) {
            const int percent = static_cast<int>(reader.BytesRead() * 100 / reader.Size());
            if (percent != lastPercent)
                progress(lastPercent = percent);
        }
        return true;
    };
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
        assembler = std::make_unique<RecordAssembler>(recording.Id);
        return true;
    };

    QByteArrayView line;
    while (reader.Next(line)) {
        if (!assembler) {
            if (!measure::IsRecordLine(line)) {
                head.Feed(line);
                continue;
            }
            if (!startRecords())
                return result;
        }
        assembler->Feed(line, rows);
        if (static_cast<int>(rows.size()) >= batchRecords && !send())
            return result;
    }
    if (!reader.Error().isEmpty()) {
        result.Error = QStringLiteral("Cannot read %1: %2").arg(name, reader.Error());
        return result;
    }
    if (!assembler && !startRecords())
        return result;
    assembler->Finish(rows);
    if ((!rows.empty() || !recordingSent) && !send())
        return result;
    result.Ok = true;
    return result;
}

int StoreImport(const StoreConfig &config, const QStringList &files, std::FILE *out, std::FILE *err)
{
    PgConnection connection;
    SchemaResult schema;
    if (!Prepare(config, connection, schema, err))
        return 1;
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
        const ImportResult result = ImportFile(connection, file, host, user, 5000, progress);
        if (terminal)
            std::fputs("\r\033[K", err);
        if (!result.Ok) {
            Fail(err, Redacted(result.Error, config.ConnInfo));
            code = 1;
            if (!connection.IsOpen() && !Prepare(config, connection, schema, err))
                return 1;
            continue;
        }
        PrintLine(out, QStringLiteral("%1: %2 records, %3 new")
                           .arg(name)
                           .arg(result.Records)
                           .arg(result.Added));
    }
    return code;
}

} // namespace korvalen::store
