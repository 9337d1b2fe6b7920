// The schema's migrations: plain SQL files in src/store/sql/, numbered from 1, compiled into
// the program. Each runs in a transaction of its own and is recorded in schema_version.
#pragma once

#include <QByteArrayView>

#include <span>

namespace korvalen::store {

struct Migration
{
    int Version;
    const char *Name; // the file's name, "001_initial.sql"
    QByteArrayView Sql;
};

// In the order of their versions.
std::span<const Migration> Migrations();
// The version the last migration brings the schema to.
int LatestSchemaVersion();

} // namespace korvalen::store
