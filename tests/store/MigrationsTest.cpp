// The migrations compiled into the program: numbered 1, 2, ... without a gap, named after
// their numbers, and free of transaction commands (each runs inside a transaction of its own).
#include "store/Migrations.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace korvalen::store {
namespace {

TEST(Migrations, NumberedWithoutGapsAndFreeOfTransactionCommands)
{
    const auto migrations = Migrations();
    ASSERT_FALSE(migrations.empty());
    static const QRegularExpression transaction(
        QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|START\\s+TRANSACTION)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    int expected = 1;
    for (const Migration &m : migrations) {
        EXPECT_EQ(m.Version, expected);
        EXPECT_TRUE(QString::fromLatin1(m.Name).startsWith(
            QStringLiteral("%1_").arg(expected, 3, 10, QLatin1Char('0'))))
            << m.Name;
        const QString sql = QString::fromUtf8(m.Sql.toByteArray());
        EXPECT_FALSE(sql.trimmed().isEmpty()) << m.Name;
        EXPECT_FALSE(transaction.match(sql).hasMatch()) << m.Name;
        ++expected;
    }
    EXPECT_EQ(LatestSchemaVersion(), expected - 1);
}

} // namespace
} // namespace korvalen::store
