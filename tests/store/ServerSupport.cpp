#include "ServerSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cstdlib>

namespace korvalen::store::test {

namespace {

QByteArray Env(const char *name)
{
    return qgetenv(name);
}

// pg_virtualenv's password, moved into a password file before the first test.
class PasswordFile final : public testing::Environment
{
public:
    void SetUp() override
    {
        const QByteArray password = Env("PGPASSWORD");
        if (password.isEmpty() || Env("PGHOST").isEmpty())
            return;
        const QString path = QDir::temp().filePath(
            QStringLiteral("korvalen-pgpass-%1").arg(QCoreApplication::applicationPid()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write("*:*:*:" + Env("PGUSER") + ':' + password + '\n');
        file.write("*:*:*:" + IntruderRole + ':' + IntruderWrongPassword + '\n');
        file.close();
        path_ = path;
        qputenv("PGPASSFILE", QFile::encodeName(path));
        qunsetenv("PGPASSWORD");
    }
    void TearDown() override
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }

private:
    QString path_;
};

[[maybe_unused]] testing::Environment *const passwords =
    testing::AddGlobalTestEnvironment(new PasswordFile);

} // namespace

bool ServerAvailable()
{
    return !Env("PGHOST").isEmpty();
}

QByteArray ConnInfoFor(const QByteArray &database, const QByteArray &user)
{
    QByteArray info = "host=" + Env("PGHOST") + " dbname=" + database;
    if (const QByteArray port = Env("PGPORT"); !port.isEmpty())
        info += " port=" + port;
    info += " user=" + (user.isEmpty() ? Env("PGUSER") : user);
    return info;
}

PgResult TestDatabase::Admin(const char *sql)
{
    PgConnection admin;
    if (!admin.Open(ConnInfoFor("postgres"), 20000)) {
        PgResult failed;
        failed.Error = admin.Error();
        return failed;
    }
    return admin.Exec(sql);
}

TestDatabase::TestDatabase()
    : name_("korvalen_test_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36))
{
    const PgResult made = Admin(("CREATE DATABASE " + name_).constData());
    EXPECT_TRUE(made.Ok) << made.Error.toStdString();
    EXPECT_TRUE(connection_.Open(ConnInfo(), 20000)) << connection_.Error().toStdString();
}

TestDatabase::~TestDatabase()
{
    connection_.Close();
    const PgResult dropped =
        Admin(("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").constData());
    EXPECT_TRUE(dropped.Ok) << dropped.Error.toStdString();
}

std::vector<std::vector<QByteArray>> TestDatabase::Query(const char *sql,
                                                         std::span<const QByteArray> params)
{
    PgResult result = connection_.Exec(sql, params);
    if (result.Broken && connection_.Open(ConnInfo(), 20000))
        result = connection_.Exec(sql, params); // the server was restarted meanwhile
    EXPECT_TRUE(result.Ok) << sql << ": " << result.Error.toStdString();
    if (result.Rows.empty())
        result.Rows.push_back({QByteArray()});
    return result.Rows;
}

bool WaitUntil(const std::function<bool()> &done, int ms)
{
    return QTest::qWaitFor(done, ms);
}

} // namespace korvalen::store::test
