#include "settings/SettingsStore.h"

#include "support/TestDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

using test::TestDir;

TEST(SettingsFolder, AnOverrideWinsAndIsCreated)
{
    TestDir dir;
    QString notice = QStringLiteral("stale");
    const QString chosen = dir.File(QStringLiteral("mine/deeper"));
    EXPECT_EQ(ResolveSettingsFolder(chosen, dir.File(QStringLiteral("common")),
                                    dir.File(QStringLiteral("user")), &notice),
              chosen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("common"))));
    EXPECT_TRUE(notice.isEmpty());
}

TEST(SettingsFolder, TheCommonFolderIsUsedWhenItCanBeWritten)
{
    TestDir dir;
    QString notice;
    const QString common = dir.File(QStringLiteral("var/lib/korvalen"));
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, dir.File(QStringLiteral("user")), &notice),
              common);
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_TRUE(QDir(common).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "the write probe was left behind";
    EXPECT_TRUE(QFileInfo(common).permissions().testFlag(QFileDevice::WriteOther));
}

TEST(SettingsFolder, FallsBackToTheUsersFolderWithANotice)
{
    TestDir dir;
    TestDir::WriteBytes(dir.File(QStringLiteral("file")), "x");
    const QString common = dir.File(QStringLiteral("file/korvalen")); // can never be created
    const QString user = dir.File(QStringLiteral("home/.config/Korvalen"));
    QString notice;
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, user, &notice), user);
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_EQ(notice, QStringLiteral("korvalen: cannot write the common settings folder ") +
                          common + QStringLiteral("; using ") + user + QStringLiteral(" instead."));
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, user, nullptr), user);
}

} // namespace
} // namespace korvalen
