/*
 * Checks which folder ResolveSettingsFolder picks: an explicit override first, then the common
 * folder, then the user's own. Each test builds its candidates below its own TestDir and compares
 * the returned path with what exists on disk and with the message handed back. A fallback is
 * reported through the notice, a risky but usable common folder through the warning.
 */
#include "settings/SettingsStore.h"

#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace korvalen {
namespace {

using test::TestDir;

TEST(SettingsFolder, AnOverrideWinsAndIsCreated)
{
    TestDir dir;
    // Starts non-empty, so the last check shows that the call clears an old notice and doesn't
    // just leave it alone.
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
    // Hidden entries count too, otherwise a leftover probe with a dot name would go unnoticed.
    EXPECT_TRUE(QDir(common).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "the write probe was left behind";
    // Every user may add the file, none may replace another one's files or links.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(common).constData(), &st), 0);
    // The mask drops the file type bits and keeps the sticky bit (01000) with the permissions
    // (0777).
    EXPECT_EQ(st.st_mode & 07777, 01777u);
}

TEST(SettingsFolder, AFolderEverybodyMayWriteWithoutTheStickyBitIsUsedWithAWarning)
{
    TestDir dir;
    const QString common = dir.File(QStringLiteral("common"));
    QDir().mkpath(common);
    // The mode mkpath gives depends on the umask, so it is set explicitly here.
    ASSERT_EQ(::chmod(QFile::encodeName(common).constData(), 0777), 0);
    TestDir::WriteBytes(QDir(common).filePath(SettingsFileName), "[Hardware]\r\n");
    QString notice, warning;
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, dir.File(QStringLiteral("user")), &notice,
                                    &warning),
              common);
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(warning, QStringLiteral("The settings folder ") + common +
                           QStringLiteral(" lets every user replace the files of the others, "
                                          "FourCh.ini among them. Ask the administrator to give it "
                                          "the sticky bit (chmod 1777 ") +
                           common + QStringLiteral(")."));
}

TEST(SettingsFolder, FallsBackToTheUsersFolderWithANotice)
{
    TestDir dir;
    TestDir::WriteBytes(dir.File(QStringLiteral("file")), "x");
    // A regular file as parent stops even root, which permission bits would not.
    const QString common = dir.File(QStringLiteral("file/korvalen")); // can never be created
    const QString user = dir.File(QStringLiteral("home/.config/Korvalen"));
    QString notice;
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, user, &notice), user);
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_EQ(notice, QStringLiteral("korvalen: cannot write the common settings folder ") +
                          common + QStringLiteral("; using ") + user + QStringLiteral(" instead."));
    // The notice pointer is optional.
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, user, nullptr), user);
}

} // namespace
} // namespace korvalen
