// The common settings folder, which every lab user may write: nothing another user plants there
// makes the program read or write a file outside it, and the user is told.
#include "settings/SettingsStore.h"

#include "OtherUser.h"
#include "common/Helpers.h"
#include "support/TestDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace korvalen {
namespace {

using test::Nobody;
using test::RunAsNobody;
using test::TestDir;

const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));

QByteArray Name(const QString &path)
{
    return QFile::encodeName(path);
}

// Every file below `folder` with its bytes, links as their targets.
QMap<QString, QByteArray> Contents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        contents.insert(info.filePath(), info.isSymLink() ? info.symLinkTarget().toUtf8()
                                         : info.isFile()  ? TestDir::ReadBytes(info.filePath())
                                                          : QByteArray("<other>"));
    }
    return contents;
}

// A lab machine: the victim's home with a notes file, the common folder, the user's own folder.
class SharedFolder : public testing::Test
{
protected:
    void MakeCommon(mode_t mode)
    {
        QDir().mkpath(common);
        ASSERT_EQ(::chmod(Name(common).constData(), mode), 0);
    }

    TestDir dir;
    const QString home = dir.File(QStringLiteral("home"));
    const QString notes = dir.File(QStringLiteral("home/notes.txt"));
    const QString common = dir.File(QStringLiteral("common"));
    const QString user = dir.File(QStringLiteral("user"));
    const QString file = dir.File(QStringLiteral("common/FourCh.ini"));
    void SetUp() override
    {
        QDir().mkpath(home);
        TestDir::WriteBytes(notes, "my notes\n");
        // Others must be able to reach the folders below the test's own.
        ::chmod(Name(dir.Path()).constData(), 0755);
    }
};

struct Plant
{
    const char *Name;
    mode_t FolderMode;
    bool (*Make)(const QString &file, const QString &notes); // false: could not be planted
    const char *Why;
    bool ByAnotherUser = false; // planted by nobody: needs root
};

void PrintTo(const Plant &p, std::ostream *os)
{
    *os << p.Name;
}

bool LinkToNotes(const QString &file, const QString &notes)
{
    return ::symlink(Name(notes).constData(), Name(file).constData()) == 0;
}
bool LinkToNothing(const QString &file, const QString &notes)
{
    return ::symlink(Name(notes + QStringLiteral(".new")).constData(), Name(file).constData()) == 0;
}
bool Folder(const QString &file, const QString &)
{
    return QDir().mkdir(file);
}
bool Pipe(const QString &file, const QString &)
{
    return ::mkfifo(Name(file).constData(), 0666) == 0;
}
// Another user's file under a second name: a save rewriting it in place would change theirs.
bool HardLinkToTheirNotes(const QString &file, const QString &notes)
{
    return ::chown(Name(notes).constData(), Nobody, Nobody) == 0 &&
           RunAsNobody(QStringLiteral("ln '%1' '%2'").arg(notes, file));
}
// Just above the bound, and sparse, as a far larger one would be.
bool OversizedFile(const QString &file, const QString &)
{
    return RunAsNobody(QStringLiteral("truncate -s 16777217 '%1' && chmod 666 '%1'").arg(file));
}

class Planted : public SharedFolder, public testing::WithParamInterface<Plant>
{
};

TEST_P(Planted, IsNeitherReadNorWrittenAndTheUserIsTold)
{
    const Plant &p = GetParam();
    MakeCommon(p.FolderMode);
    const bool planted = p.Make(file, notes);
    if (!planted && p.ByAnotherUser)
        GTEST_SKIP() << "acting as another user needs root and setpriv";
    ASSERT_TRUE(planted);
    const auto homeBefore = Contents(home);
    const auto commonBefore = Contents(common);

    // At start-up the user's own folder takes over, and the message says why.
    QString notice, warning;
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, user, &notice, &warning), user);
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_TRUE(warning.startsWith(QStringLiteral("The settings file ") + file + ' ' + p.Why))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(user + QStringLiteral("/FourCh.ini")));

    // Planted after the start: every read and every save refuses it, and says so.
    SettingsStore store(file);
    Model model;
    model.Calibrations[0].CalibPointCount = 2;
    const QString loaded = store.LoadSettings(model, 4, QStringLiteral("/d"), Now);
    EXPECT_TRUE(loaded.contains(file + ' ' + p.Why)) << loaded.toStdString();
    EXPECT_FALSE(store.SaveSettings(model, 4).isEmpty());
    const QString archived = store.ArchiveChannel(model, 0);
    EXPECT_TRUE(archived.startsWith(QStringLiteral("The settings could not be saved in ") + file))
        << archived.toStdString();
    EXPECT_TRUE(archived.contains(p.Why));

    EXPECT_EQ(Contents(home), homeBefore);
    EXPECT_EQ(Contents(common), commonBefore); // no sibling left behind either
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Planted,
    testing::Values(Plant{"LinkToTheNotes", 01777, LinkToNotes, "is a symbolic link"},
                    Plant{"LinkToAFileToBe", 01777, LinkToNothing, "is a symbolic link"},
                    Plant{"Folder", 01777, Folder, "is not a regular file"},
                    Plant{"Pipe", 01777, Pipe, "is not a regular file"},
                    Plant{"LinkInAFolderWithoutStickyBit", 0777, LinkToNotes, "is a symbolic link"},
                    Plant{"LinkInAGroupFolder", 02775, LinkToNotes, "is a symbolic link"},
                    Plant{"HardLinkToAnotherUsersFile", 01777, HardLinkToTheirNotes,
                          "is a hard link (one file under 2 names)", true},
                    Plant{"FileAboveTheSizeBound", 01777, OversizedFile,
                          "is 16.0 MiB (16777217 bytes), larger than the 16 MiB", true}),
    [](const testing::TestParamInfo<Plant> &info) { return info.param.Name; });

// The name is looked at again before every save, not only at start-up.
TEST_F(SharedFolder, ALinkPlantedDuringTheRunIsRefusedAtTheSave)
{
    MakeCommon(01777);
    SettingsStore store(file);
    Model model;
    EXPECT_TRUE(store.LoadSettings(model, 4, QStringLiteral("/d"), Now).isEmpty());
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(LinkToNotes(file, notes));
    const QString saved = store.SaveSettings(model, 4);
    EXPECT_TRUE(saved.contains(QStringLiteral("is a symbolic link"))) << saved.toStdString();
    EXPECT_EQ(TestDir::ReadBytes(notes), QByteArray("my notes\n"));
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), notes);
}

// In the user's own folder a link the user made is followed; once it leads into the common
// folder, that folder's rules hold there.
TEST_F(SharedFolder, AUsersOwnLinkIsFollowedButNeverIntoAPlantedOne)
{
    MakeCommon(01777);
    QDir().mkpath(user);
    ASSERT_EQ(::chmod(Name(user).constData(), 0700), 0);
    const QString mine = QDir(user).filePath(QStringLiteral("FourCh.ini"));
    const QString kept = QDir(user).filePath(QStringLiteral("kept.ini"));
    ASSERT_EQ(::symlink(Name(kept).constData(), Name(mine).constData()), 0);
    ASSERT_TRUE(ProfileFile(mine).Write("Hardware", "Port Number", "4"));
    EXPECT_EQ(TestDir::ReadBytes(kept), QByteArray("[Hardware]\r\nPort Number=4\r\n"));
    EXPECT_EQ(QFileInfo(mine).symLinkTarget(), kept);

    ASSERT_TRUE(QFile::remove(mine));
    ASSERT_EQ(::symlink(Name(file).constData(), Name(mine).constData()), 0);
    ASSERT_TRUE(LinkToNotes(file, notes));
    QString failure;
    EXPECT_FALSE(ProfileFile(mine).Snapshot(&failure).Read("x", "y"));
    EXPECT_TRUE(failure.contains(file + QStringLiteral(" is a symbolic link")))
        << failure.toStdString();
    EXPECT_FALSE(ProfileFile(mine).Write("Hardware", "Port Number", "5", &failure));
    EXPECT_TRUE(failure.contains(file + QStringLiteral(" is a symbolic link")))
        << failure.toStdString();
    EXPECT_EQ(TestDir::ReadBytes(notes), QByteArray("my notes\n"));
}

// A regular file of another user stays shared and stays theirs: the sticky bit forbids
// replacing it, so it is rewritten in place (root could replace it, which is why it must not).
TEST_F(SharedFolder, AnotherUsersFileIsWrittenInPlace)
{
    MakeCommon(01777);
    if (!RunAsNobody(QStringLiteral("printf '[Project Info]\\r\\nProject Name=Theirs and long\\r\\n"
                                    "' > '%1' && chmod 666 '%1' && ln -s '%2' '%3/link'")
                         .arg(file, notes, common)))
        GTEST_SKIP() << "acting as another user needs root and setpriv";
    struct stat before;
    ASSERT_EQ(::lstat(Name(file).constData(), &before), 0);
    ASSERT_EQ(before.st_uid, Nobody);

    QString notice, warning;
    EXPECT_EQ(ResolveSettingsFolder(QString(), common, user, &notice, &warning), common);
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    ProfileFile profile(file);
    QString failure;
    ASSERT_TRUE(profile.Write("Project Info", "Project Name", "Ours", &failure))
        << failure.toStdString();
    ASSERT_TRUE(profile.Write("Hardware", "Port Number", "3", &failure)) << failure.toStdString();

    struct stat after;
    ASSERT_EQ(::lstat(Name(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, Nobody);
    EXPECT_EQ(TestDir::ReadBytes(file),
              QByteArray("[Project Info]\r\nProject Name=Ours\r\n[Hardware]\r\nPort Number=3\r\n"));
    EXPECT_EQ(TestDir::EntryNames(common, QDir::AllEntries),
              QStringList({QStringLiteral("FourCh.ini"), QStringLiteral("link")}));
    EXPECT_EQ(TestDir::ReadBytes(notes), QByteArray("my notes\n"));
}

// The other way round: a lab user who does not own the file saves into it.
TEST_F(SharedFolder, AUserWhoDoesNotOwnTheFileSavesIntoIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    MakeCommon(01777);
    ProfileFile profile(file);
    ASSERT_TRUE(profile.Write("Project Info", "Project Name", "Root's"));
    EXPECT_EQ(QFile::permissions(file) & QFileDevice::WriteOther, QFileDevice::WriteOther);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
            ::setresuid(Nobody, Nobody, Nobody) != 0)
            ::_exit(2);
        ::_exit(ProfileFile(file).Write("Project Info", "Project Name", "Nobody's") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(profile.Read("Project Info", "Project Name"), QByteArray("Nobody's"));
    EXPECT_EQ(QFileInfo(file).ownerId(), 0u);
}

// A file of another user that this user may not read would leave every save of the run
// refused: this user's own folder keeps the settings instead, and the user is told.
TEST_F(SharedFolder, AnotherUsersUnreadableFileGivesWayToTheUsersOwnFolder)
{
    MakeCommon(01777);
    const QByteArray theirs = "[Project Info]\r\nProject Name=Root's\r\n";
    TestDir::WriteBytes(file, theirs);
    ASSERT_EQ(::chmod(Name(file).constData(), 0600), 0);
    const QString nobodyHome = dir.File(QStringLiteral("nobody"));
    QDir().mkpath(nobodyHome);
    ::chown(Name(nobodyHome).constData(), Nobody, Nobody);
    const QString own = JoinPath(nobodyHome, QStringLiteral(".config/Korvalen"));

    const auto told = test::AsNobody([&] {
        QString notice, warning;
        const QString chosen = ResolveSettingsFolder(QString(), common, own, &notice, &warning);
        SettingsStore store(JoinPath(chosen, SettingsFileName));
        Model model;
        const QString loaded = store.LoadSettings(model, 4, QStringLiteral("/d"), Now);
        model.Project.ProjectName = QStringLiteral("Nobody's");
        return QStringList{chosen, warning, loaded, store.SaveSettings(model, 4)}.join('\n');
    });
    if (!told)
        GTEST_SKIP() << "acting as another user needs root";
    const QStringList lines = told->split('\n');
    ASSERT_EQ(lines.size(), 4) << told->toStdString();
    EXPECT_EQ(lines[0].toStdString(), own.toStdString());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("The settings file ") + file +
                                    QStringLiteral(" cannot be read (")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(JoinPath(own, SettingsFileName)));
    EXPECT_EQ(lines[2].toStdString(), ""); // loaded from the user's own file...
    EXPECT_EQ(lines[3].toStdString(), ""); // ...and saved there
    EXPECT_EQ(ProfileFile(JoinPath(own, SettingsFileName)).Read("Project Info", "Project Name"),
              QByteArray("Nobody's"));
    EXPECT_EQ(TestDir::ReadBytes(file), theirs);
}

} // namespace
} // namespace korvalen
