/*
 * Brings the database schema up to the newest migration the program has. Run reads the current
 * version, making the version table if needed, then applies each newer migration through Step,
 * which wraps the work in a transaction under an advisory lock. That lock ends with each
 * transaction, so another program may get in between two steps, and Apply reads the version again
 * before it acts. Migrations() must give ascending versions.
 */
#include "store/Schema.h"

#include "store/Migrations.h"

#include <QByteArray>

#include <array>

namespace korvalen::store {

namespace {

// "Korv": the advisory lock every program takes around its look at the schema.
constexpr const char *LockSchema = "SELECT pg_advisory_xact_lock(1265594998)";

constexpr const char *CreateVersionTable = "CREATE TABLE schema_version ("
                                           " version integer PRIMARY KEY,"
                                           " name text NOT NULL,"
                                           " applied_at timestamptz NOT NULL DEFAULT now())";

class Upgrade
{
public:
    Upgrade(PgConnection &connection, int timeoutMs, const Waker *stop)
        : connection_(connection)
        , timeoutMs_(timeoutMs)
        , stop_(stop)
    {
    }

    SchemaResult Run()
    {
        // Every step in a transaction of its own: a version table made by the first step and
        // a migration that fails leave the versions before it in place.
        int version = 0;
        if (!Step([&] { return ReadVersion(version, true); }))
            return result_;
        for (const Migration &migration : Migrations()) {
            if (migration.Version <= version)
                continue;
            if (!Step([&] { return Apply(migration, version); }))
                return result_;
        }
        result_.Ok = true;
        result_.Version = version;
        return result_;
    }

private:
    // COMMIT or ROLLBACK releases the lock, so `work` must do both its reading and its writing
    // within this one call.
    template <typename Work> bool Step(Work work)
    {
        if (!Exec("BEGIN") || !Exec(LockSchema) || !work() || !Exec("COMMIT")) {
            // Goes round the member Exec, so that a failing ROLLBACK does not replace the error
            // already kept.
            if (connection_.IsOpen())
                connection_.Exec("ROLLBACK", {}, timeoutMs_, stop_);
            return false;
        }
        return true;
    }

    bool Exec(const char *sql, std::span<const QByteArray> params = {}, PgResult *out = nullptr)
    {
        PgResult result = connection_.Exec(sql, params, timeoutMs_, stop_);
        if (!result.Ok) {
            result_.Error = result.Error;
            result_.Broken = result.Broken;
            return false;
        }
        if (out)
            *out = std::move(result);
        return true;
    }

    // Read under the lock, so that a migration another program has just applied counts.
    bool ReadVersion(int &version, bool create)
    {
        PgResult exists;
        // to_regclass() gives NULL for a missing table, where a plain query would fail and abort
        // the transaction.
        if (!Exec("SELECT to_regclass('schema_version') IS NOT NULL", {}, &exists))
            return false;
        if (exists.Rows.at(0).at(0) != "t") {
            version = 0;
            return !create || Exec(CreateVersionTable);
        }
        PgResult max;
        // max() is NULL on a table without rows; coalesce makes that version 0.
        if (!Exec("SELECT coalesce(max(version), 0) FROM schema_version", {}, &max))
            return false;
        version = max.Rows.at(0).at(0).toInt();
        return true;
    }

    bool Apply(const Migration &migration, int &version)
    {
        int now = 0;
        if (!ReadVersion(now, false))
            return false;
        // Another program was quicker. If this one had read 2 and the server now stands at 4,
        // migration 3 sets `version` to 4 and Run skips migration 4 as well.
        if (now >= migration.Version) {
            version = now;
            return true;
        }
        if (!Exec(migration.Sql.toByteArray().constData())) {
            result_.Error = QStringLiteral("migration %1: %2")
                                .arg(QString::fromLatin1(migration.Name), result_.Error);
            return false;
        }
        const std::array<QByteArray, 2> params = {QByteArray::number(migration.Version),
                                                  QByteArray(migration.Name)};
        // Shares the migration's transaction, so both are committed or undone together and no
        // migration stays applied but unlisted.
        if (!Exec("INSERT INTO schema_version (version, name) VALUES ($1, $2)", params))
            return false;
        version = migration.Version;
        return true;
    }

    PgConnection &connection_;
    int timeoutMs_;
    const Waker *stop_;
    SchemaResult result_;
};

} // namespace

SchemaResult UpgradeSchema(PgConnection &connection, int timeoutMs, const Waker *stop)
{
    return Upgrade(connection, timeoutMs, stop).Run();
}

} // namespace korvalen::store
