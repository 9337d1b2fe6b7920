// The connection file: which one counts, what makes it unusable, and that no password it might
// hold ever reaches a message.
#include "store/StoreConfig.h"
#include "support/TestDir.h"

#include <gtest/gtest.h>

namespace korvalen::store {
namespace {

using test::TestDir;

TEST(StoreConfig, TheUserFileOverTheMachineFileAndNoFileNoStore)
{
    TestDir dir;
    const QString system = dir.File("etc.conf");
    const QString user = dir.File("user.conf");
    EXPECT_FALSE(ReadStoreConfig(system, user).Present());

    TestDir::WriteBytes(system, "host=lab-db dbname=lab\n");
    StoreConfig config = ReadStoreConfig(system, user);
    EXPECT_TRUE(config.Usable());
    EXPECT_EQ(config.Path, system);

    TestDir::WriteBytes(user, "# this desk's own\n\nhost=other\n  dbname=mine user=ana  \n");
    config = ReadStoreConfig(system, user);
    EXPECT_EQ(config.Path, user);
    EXPECT_EQ(config.ConnInfo, QByteArray("host=other dbname=mine user=ana"));
    EXPECT_TRUE(config.Usable()) << config.Error.toStdString();
}

TEST(StoreConfig, UnusableFilesSayWhy)
{
    const struct
    {
        QByteArray contents;
        const char *says;
    } cases[] = {
        {"", "holds no connection string"},
        {"# only a comment\n", "holds no connection string"},
        {"host=lab-db nonsense_key=1", "not a connection string libpq can read"},
        {"host='unterminated", "not a connection string libpq can read"},
        {"host=lab-db password=Sekr3t-pw", "holds a password"},
        {"postgresql://ana:Sekr3t-pw@lab-db/lab", "holds a password"},
    };
    for (const auto &c : cases) {
        TestDir dir;
        TestDir::WriteBytes(dir.File("store.conf"), c.contents);
        const StoreConfig config = ReadStoreConfig(dir.File("store.conf"), QString());
        EXPECT_TRUE(config.Present());
        EXPECT_FALSE(config.Usable()) << c.contents.constData();
        EXPECT_TRUE(config.Error.contains(QLatin1String(c.says)))
            << c.contents.constData() << " -> " << config.Error.toStdString();
        EXPECT_FALSE(config.Error.contains(QLatin1String("Sekr3t"))) << config.Error.toStdString();
    }
}

// libpq quotes the part of a string it cannot read; whatever the form, the password must not
// come out in the file's error, the description or a message made from the string.
TEST(StoreConfig, NoPasswordInAnyMessage)
{
    const QByteArray strings[] = {
        "host=lab-db password=Sekr3t-pw dbname=lab",
        "host=lab-db password = 'Sekr3t pw' dbname=lab",
        "host=lab-db password Sekr3t-pw",
        "host=lab-db password='Sekr3t-pw",
        "postgresql://ana:Sekr3t-pw@lab-db/lab",
        "postgresql://ana:Sekr3t%2Dpw@lab-db/lab",
    };
    for (const QByteArray &s : strings) {
        TestDir dir;
        TestDir::WriteBytes(dir.File("store.conf"), s);
        const QString error = ReadStoreConfig(dir.File("store.conf"), QString()).Error;
        const QString described = DescribeConnInfo(s);
        const QString echoed =
            Redacted(QStringLiteral("missing \"=\" after \"%1\"").arg(QString::fromUtf8(s)), s);
        for (const QString &shown : {error, described, echoed}) {
            EXPECT_FALSE(shown.contains(QLatin1String("Sekr3t")))
                << s.constData() << " -> " << shown.toStdString();
        }
    }
    EXPECT_EQ(DescribeConnInfo("host=lab-db dbname='lab one' sslmode=verify-full"),
              QStringLiteral("dbname='lab one' host=lab-db sslmode=verify-full"));
}

} // namespace
} // namespace korvalen::store
