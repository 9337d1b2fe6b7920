/*
 * Finds, reads and checks the store's connection file, and makes text about it fit to show.
 * ReadStoreConfig picks one file, joins its lines into a connection string and lets libpq judge
 * it; trouble ends up in the Error field rather than in a return code. Parse is the shared step
 * into libpq, used for the check, for DescribeConnInfo and for finding passwords. Redacted works
 * on a string even where libpq cannot parse it, as an error message may quote just such a string.
 */
#include "store/StoreConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

namespace korvalen::store {

namespace {

struct OptionsDeleter
{
    void operator()(PQconninfoOption *options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

// The parsed settings, or null with libpq's message in `error`.
Options Parse(const QByteArray &connInfo, QString &error)
{
    // libpq allocates the message, so it is freed with PQfreemem once copied; it stays null when
    // memory ran out.
    char *message = nullptr;
    Options options(PQconninfoParse(connInfo.constData(), &message));
    if (!options) {
        error = message ? QString::fromUtf8(message).trimmed()
                        : QStringLiteral("out of memory reading the connection string");
        PQfreemem(message);
    }
    return options;
}

QString OneLine(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// The password values that `connInfo` may hold: parsed where libpq can parse it, and found by
// their keyword or a URI's user part where it cannot.
QStringList PasswordsIn(const QByteArray &connInfo)
{
    QStringList found;
    const QString text = QString::fromUtf8(connInfo);
    static const QRegularExpression keyword(
        QStringLiteral("password\\s*=?\\s*('(?:[^'\\\\]|\\\\.)*'?|\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = keyword.globalMatch(text); it.hasNext();) {
        QString value = it.next().captured(1);
        found.append(value);
        // An opening quote alone is enough, as the string may be broken. A quoted 'a b' is kept
        // with its quotes and without them, since a message may show either form.
        if (value.startsWith(QLatin1Char('\'')))
            found.append(value.mid(1).chopped(value.endsWith(QLatin1Char('\'')) ? 1 : 0));
    }
    static const QRegularExpression uriUser(
        QStringLiteral("^\\s*postgres(?:ql)?://[^:@/]*:([^@/]*)@"));
    if (const auto match = uriUser.match(text); match.hasMatch()) {
        // Both spellings are kept, as written and decoded: a user part of u:p%40s gives p%40s and
        // p@s.
        found.append(match.captured(1));
        found.append(QUrl::fromPercentEncoding(match.captured(1).toUtf8()));
    }
    QString ignored;
    if (const Options options = Parse(connInfo, ignored)) {
        for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
            if (qstrcmp(o->keyword, "password") == 0 && o->val)
                found.append(QString::fromUtf8(o->val));
        }
    }
    // Replacing an empty text would put *** between all the characters of a message.
    found.removeAll(QString());
    // Longer first, so that a value that holds a shorter one goes whole.
    std::ranges::sort(found,
                      [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return found;
}

bool HasPassword(const PQconninfoOption *options)
{
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        // An empty value does not count: "password=" with nothing after it passes.
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            return true;
    }
    return false;
}

} // namespace

QString SystemConfigPath()
{
    return QStringLiteral("/etc/korvalen/store.conf");
}

QString UserConfigPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Korvalen/store.conf"));
}

StoreConfig ReadStoreConfig(const QString &systemPath, const QString &userPath)
{
    StoreConfig config;
    // The user's file comes first and existence alone decides: one that exists but cannot be used
    // gives an Error, and the machine's file is not tried in its place.
    for (const QString &path : {userPath, systemPath}) {
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            config.Path = path;
            break;
        }
    }
    if (!config.Present())
        return config;
    const QString where = QDir::toNativeSeparators(config.Path);
    QFile file(config.Path);
    if (!file.open(QIODevice::ReadOnly)) {
        config.Error = QStringLiteral("Cannot read %1: %2").arg(where, file.errorString());
        return config;
    }
    QByteArrayList parts;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#'))
            parts.append(trimmed);
    }
    // The lines "host=db", "# lab" and "dbname=x" give "host=db dbname=x". A # further into a line
    // is part of its setting.
    config.ConnInfo = parts.join(' ');
    if (config.ConnInfo.isEmpty()) {
        config.Error = QStringLiteral("%1 holds no connection string").arg(where);
        return config;
    }
    QString error;
    const Options options = Parse(config.ConnInfo, error);
    if (!options) {
        // Redacted before OneLine: a password with two blanks in a row would no longer match once
        // they were folded into one.
        config.Error = QStringLiteral("%1 is not a connection string libpq can read: %2")
                           .arg(where, OneLine(Redacted(error, config.ConnInfo)));
    } else if (HasPassword(options.get())) {
        // ConnInfo stays filled in although the file is turned away, so callers must ask Usable()
        // before they connect.
        config.Error = QStringLiteral("%1 holds a password: it belongs in ~/.pgpass or the file "
                                      "PGPASSFILE names, never in the connection file")
                           .arg(where);
    }
    return config;
}

StoreConfig ReadStoreConfig()
{
    return ReadStoreConfig(SystemConfigPath(), UserConfigPath());
}

QString DescribeConnInfo(const QByteArray &connInfo)
{
    QString error;
    const Options options = Parse(connInfo, error);
    if (!options)
        return QStringLiteral("(a connection string libpq cannot read)");
    QStringList pairs;
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o) {
        if (!o->val || qstrcmp(o->keyword, "password") == 0)
            continue;
        QString value = QString::fromUtf8(o->val);
        if (value.isEmpty() || value.contains(QLatin1Char(' ')) ||
            value.contains(QLatin1Char('\''))) {
            // Backslashes first: done second, this would double those just put before the quotes.
            // The value it's becomes 'it\'s'.
            value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            value.replace(QLatin1Char('\''), QLatin1String("\\'"));
            value = QLatin1Char('\'') + value + QLatin1Char('\'');
        }
        pairs.append(QString::fromUtf8(o->keyword) + QLatin1Char('=') + value);
    }
    return pairs.join(QLatin1Char(' '));
}

QString Redacted(QString text, const QByteArray &connInfo)
{
    for (const QString &password : PasswordsIn(connInfo))
        text.replace(password, QStringLiteral("***"));
    return text;
}

} // namespace korvalen::store
