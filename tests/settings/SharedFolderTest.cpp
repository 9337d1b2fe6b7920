// The common settings folder, which every lab user may write: nothing another user plants there
// makes the program read or write a file outside it, and the user is told.
#include "settings/SettingsStore.h"

#include "support/TestDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvalen {
namespace {

using test::TestDir;

const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));
constexpr uid_t Nobody = 65534;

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

// Runs `script` with sh as the user nobody. Only root can act as another user.
bool RunAsNobody(const QString &script)
{
    if (::geteuid() != 0)
        return false;
    QProcess sh;
    sh.start(QStringLiteral("setpriv"),
             {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
              QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
              script});
    return sh.waitForFinished() && sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0;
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
    void (*Make)(const QString &file, const QString &notes);
    const char *Why;
};

void PrintTo(const Plant &p, std::ostream *os)
{
    *os << p.Name;
}

void LinkToNotes(const QString &file, const QString &notes)
{
    ASSERT_EQ(::symlink(Name(notes).constData(), Name(file).constData()), 0);
}
void LinkToNothing(const QString &file, const QString &notes)
{
    ASSERT_EQ(::symlink(Name(notes + QStringLiteral(".new")).constData(), Name(file).constData()),
              0);
}
void Folder(const QString &file, const QString &)
{
    ASSERT_TRUE(QDir().mkdir(file));
}
void Pipe(const QString &file, const QString &)
{
    ASSERT_EQ(::mkfifo(Name(file).constData(), 0666), 0);
}

class Planted : public SharedFolder, public testing::WithParamInterface<Plant>
{
};

TEST_P(Planted, IsNeitherReadNorWrittenAndTheUserIsTold)
{
    const Plant &p = GetParam();
    MakeCommon(p.FolderMode);
    p.Make(file, notes);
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
                    Plant{"LinkInAGroupFolder", 02775, LinkToNotes, "is a symbolic link"}),
    [](const testing::TestParamInfo<Plant> &info) { return info.param.Name; });

// The name is looked at again before every save, not only at start-up.
TEST_F(SharedFolder, ALinkPlantedDuringTheRunIsRefusedAtTheSave)
{
    MakeCommon(01777);
    SettingsStore store(file);
    Model model;
    EXPECT_TRUE(store.LoadSettings(model, 4, QStringLiteral("/d"), Now).isEmpty());
    ASSERT_TRUE(QFile::remove(file));
    LinkToNotes(file, notes);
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
    LinkToNotes(file, notes);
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

} // namespace
} // namespace korvalen
