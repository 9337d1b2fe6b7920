// The throwaway PostgreSQL server of the store's tests: scripts/extra-checks.sh starts one
// with pg_virtualenv, which leaves PGHOST, PGPORT, PGUSER and PGPASSWORD in the environment.
// The password moves into a password file before any test runs, as a lab's ~/.pgpass holds it,
// with a wrong one for the role "intruder". Each test gets a database of its own.
#pragma once

#include "store/PgConnection.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace korvalen::store::test {

// Without a server the tests skip, unless KORVALEN_STORE_TESTS=required (as in the extra
// checks), when they fail.
bool ServerAvailable();
#define KORVALEN_REQUIRE_SERVER()                                                                  \
    do {                                                                                           \
        if (!::korvalen::store::test::ServerAvailable()) {                                         \
            if (qEnvironmentVariable("KORVALEN_STORE_TESTS") == QLatin1String("required"))         \
                FAIL() << "no PostgreSQL server: run the store tests inside pg_virtualenv";        \
            GTEST_SKIP() << "no PostgreSQL server (PGHOST is not set)";                            \
        }                                                                                          \
    } while (false)

inline const QByteArray IntruderRole = "intruder";
inline const QByteArray IntruderWrongPassword = "Wr0ng-Pw-Xq7";

// "host=... port=... user=... dbname=..."
QByteArray ConnInfoFor(const QByteArray &database, const QByteArray &user = {});

class TestDatabase
{
public:
    TestDatabase();
    // Drops the database, closing whatever is still connected to it.
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QByteArray &Name() const { return name_; }
    QByteArray ConnInfo(const QByteArray &user = {}) const { return ConnInfoFor(name_, user); }
    // Rows of a query in this database (an assertion fails when it does).
    std::vector<std::vector<QByteArray>> Query(const char *sql,
                                               std::span<const QByteArray> params = {});
    QByteArray Scalar(const char *sql) { return Query(sql).at(0).at(0); }
    // Runs a command on the cluster's own database.
    static PgResult Admin(const char *sql);

private:
    QByteArray name_;
    PgConnection connection_;
};

// Serves events until `done` holds or `ms` pass; the result of `done`.
bool WaitUntil(const std::function<bool()> &done, int ms);

} // namespace korvalen::store::test
