// Creates or upgrades the store's schema: the migrations this program knows that the server's
// schema_version table does not list yet are applied in order, each in a transaction of its
// own. An advisory lock keeps several programs that meet an empty database at once from
// applying the same migration twice.
#pragma once

#include "store/PgConnection.h"

#include <QString>

namespace korvalen::store {

struct SchemaResult
{
    bool Ok = false;
    int Version = 0; // the schema's version on the server afterwards
    QString Error;
    bool Broken = false; // the connection went meanwhile
};

SchemaResult UpgradeSchema(PgConnection &connection, int timeoutMs = 60000,
                           const Waker *stop = nullptr);

} // namespace korvalen::store
