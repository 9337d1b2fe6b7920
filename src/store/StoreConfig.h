// Where the lab's store is: one connection string in libpq's own form ("host=... dbname=...
// user=..."), read from the machine's /etc/korvalen/store.conf or, over it, the user's
// ~/.config/Korvalen/store.conf. Without either file there is no store and nothing of it runs.
// The password never goes into the file: libpq finds it in ~/.pgpass or the file PGPASSFILE
// names.
#pragma once

#include <QByteArray>
#include <QString>

namespace korvalen::store {

struct StoreConfig
{
    QString Path;        // the file read; empty when no store is set up
    QByteArray ConnInfo; // its connection string, comment lines left out
    QString Error;       // why the file cannot be used; empty when it can
    bool Present() const { return !Path.isEmpty(); }
    bool Usable() const { return Present() && Error.isEmpty(); }
};

// "/etc/korvalen/store.conf" and the user's "<config folder>/Korvalen/store.conf".
QString SystemConfigPath();
QString UserConfigPath();

// The user's file when it exists, else the machine's. Lines that begin with "#" and blank lines
// are left out, the others joined with blanks. A file that cannot be read, holds no connection
// string, one libpq cannot parse, or one with a password gives an Error.
StoreConfig ReadStoreConfig(const QString &systemPath, const QString &userPath);
StoreConfig ReadStoreConfig();

// The connection string's settings as "key=value" pairs, without any password: what messages
// show of it.
QString DescribeConnInfo(const QByteArray &connInfo);
// `text` with every password the connection string holds, in any of libpq's forms, written as
// "***": libpq's own messages about a string quote parts of it.
QString Redacted(QString text, const QByteArray &connInfo);

} // namespace korvalen::store
