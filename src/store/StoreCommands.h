// The two commands for the lab's administrator: --store-check connects, creates or upgrades the
// schema and says in one line what it found; --store-import sends existing measurement files
// through the same reader as the report and the CSV export. Both run without a window and
// return the exit code: 0 done, 1 failed (with one line per failure on standard error), and
// for --store-import 3 as --export-csv: a file lacked records, which standard error names.
#pragma once

#include "store/PgConnection.h"
#include "store/StoreConfig.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <span>

namespace korvalen::store {

// "korvalen: no store is set up: neither <system path> nor <user path> exists"
QString NoStoreText();

// Prints "Store: PostgreSQL 15.18 at host=... dbname=..., schema version 1" on `out`.
int StoreCheck(const StoreConfig &config, std::FILE *out, std::FILE *err);

struct ImportResult
{
    bool Ok = false;
    QString Error; // one line
    qint64 Records = 0;
    qint64 Added = 0; // records the server did not have
    // The records not sent, as WholeRecords::Gaps; every whole record was sent.
    QStringList Gaps;
};

// Sends one measurement file over an open connection whose schema is current, in
// transactions of `batchRecords` records. `progress` hears the share of the file read, 0..100.
ImportResult ImportFile(PgConnection &connection, const QString &path, const QString &host,
                        const QString &user, int batchRecords = 5000,
                        const std::function<void(int percent)> &progress = {});
// The same over several connections, whose batches the server inserts side by side.
ImportResult ImportFile(std::span<PgConnection *const> connections, const QString &path,
                        const QString &host, const QString &user, int batchRecords = 5000,
                        const std::function<void(int percent)> &progress = {});

// The command's exit code after one more file: 1 once a file failed, else 3 once a file
// lacked records, else 0.
int ImportExitCode(int code, const ImportResult &file);

// Each file in turn; one line per file on `out` ("run1.4ch: 1000 records, 1000 new"), the
// progress and the records left out on `err`.
int StoreImport(const StoreConfig &config, const QStringList &files, std::FILE *out,
                std::FILE *err);

} // namespace korvalen::store
